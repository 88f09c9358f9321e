#pragma once
// A main rotor of a model (section type "mainrotor"): a tail rotor with
// cyclic control. After the tail rotor's step it reads the aileron and
// elevator inputs, steps its flybar with the head's rotation and the stick,
// and applies the cyclic as two force couples in the rotor node's axes: a
// positive elevator channel tips the disc about the node's z axis, lifting its
// +x side; a positive aileron channel about its x axis, lifting its +z side. The
// couples scale with the rotor's share of "propMaxRPM"; the flybar's angle
// feeds back a "flybarHillerCoef" share. The cyclic input also adds drag to
// the rotor torque of the next step, and the part keeps a visual disc-tilt
// vector. It gets the propeller's stabilisation damping.
//
// Guards: a "propMaxRPM" of 0 or less gives no cyclic force (logged once at
// set-up); the flybar never divides by its lag (see PhysicsFlyBar); a cyclic
// value that is not finite becomes 0.

#include "aero/PhysicsFlyBar.h"
#include "aero/PhysicsTailRotor.h"

#include <string>

namespace rcsim {

class PhysicsMainRotor : public pf::Cloneable<PhysicsMainRotor, PhysicsTailRotor> {
public:
    PhysicsMainRotor();

    /// The tail rotor's keys, then the main rotor's.
    void Init() override;
    /// The tail rotor's binding, which also binds the aileron and elevator inputs (the last match wins).
    void findControllingPart(const ControlSources& parts) override;

    const pf::Vec3& mainRotorTilt() const { return mainRotTilt_; }
    void setMainRotorTilt(const pf::Vec3& tilt) { mainRotTilt_ = tilt; }

    // --- parameters --------------------------------------------------------------------------
    float visualRotorDiskTiltCoef = 1;
    float visualRotorConningCoef = 1;
    float cyclicDragCoef = 1;
    float cyclicForceCoef = 1;
    float rotorFlexCoef = 0;  ///< sideways hub force per unit of cyclic force
    float flybarTiltAngle = 30;
    float flybarHillerCoef = 0.5f;  ///< share of the flybar angle fed back into the cyclic
    float flybarPaddleCoef = 1;     ///< the stick moves the flybar by paddle x 10 degrees
    float flybarWeightCoef = 1;     ///< flybar lag time constant = coef x 0.15 s
    float bladeFlapCoef = 0.8f;
    float bladeFlapDegree = 3;

    // --- state -------------------------------------------------------------------------------
    PhysicsFlyBar pFlyBar;
    float cyclicDragForce = 0;  ///< this step's factor on the next step's rotor torque, 0..0.5 cyclicDragCoef
    float mainRotorStep = 0;    ///< rad, rotor phase, 0..2π
    float rotXOld = 0;          ///< rad, the body's turn about world x in the last step
    float rotZOld = 0;          ///< rad, the body's turn about world z in the last step
    float rotFlexCoef = 0;
    float pi2 = 6.2831853f;

protected:
    void physicsStep(float dt) override;
    /// The rotor torque with this step's cyclic drag.
    float adjustPropTorque(float t) override { return (cyclicDragForce + 1) * t; }

private:
    /// The force of each cyclic couple, N.
    struct Cyclic {
        float elevForce = 0;
        float aelForce = 0;
    };
    /// The cyclic of this step's inputs at the rotor speed share, less twice the flybar's feedback fx
    /// (about x, against the aileron) and fz (about z, against the elevator).
    Cyclic cyclicFor(float speedShare, float fx, float fz) const;
    void calcMainRotorTilt();
    void stepFlyBar();
    /// The rotor speed as a share of its full speed; 0 without a usable full speed.
    float speedShare() const;
    void applyCyclicForces(float elevForce, float aelForce);
    void logInputs() const;

    pf::Vec3 mainRotTilt_;  ///< visual disc tilt (x, blade angle, z)
};

}  // namespace rcsim
