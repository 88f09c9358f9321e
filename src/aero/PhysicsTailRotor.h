#pragma once
// A tail rotor of a model (section type "tailrotor"): a propeller whose blade
// angle follows its own pitch input. Each physics step runs the propeller's
// whole step with the blade angle of the last step, then reads the pitch
// channel and sets the blade angle between "propPitchDegreeMin" (channel -1)
// and "propPitchDegreeMax" (channel +1) for the next step. It gets no
// stabilisation damping.
//
// Guards: a pitch value or a blade angle that is not finite becomes 0.

#include "aero/PhysicsProp.h"

#include <string>

namespace rcsim {

class PhysicsTailRotor : public pf::Cloneable<PhysicsTailRotor, PhysicsProp> {
public:
    PhysicsTailRotor();
    PhysicsTailRotor(std::string type, std::string name);

    /// The propeller's keys, then the pitch input's.
    void Init() override;
    /// The propeller's aileron and elevator binding, then the pitch input: the first part of the list whose
    /// name and type equal "inputPitchName" and "inputPitchType".
    void findControllingPart(const ControlSources& parts) override;

    /// The blade angle in degrees for a pitch value of -1..1.
    float pitchDegreeFor(float pitch) const;

    // --- parameters --------------------------------------------------------------------------
    float inputPitchChanel = 1;
    std::string inputPitchName = "none";
    std::string inputPitchType = "none";

    // --- links and state ---------------------------------------------------------------------
    PartLink<ControlDataInterface> controllingPartPitch;
    float pitchControl = 0;  ///< last pitch channel value, -1..1

protected:
    void physicsStep(float dt) override;

    /// Whether the propeller's step did its work this step (not a dummy, an owner, a usable length).
    bool propellerStepped(float dt) const;
};

}  // namespace rcsim
