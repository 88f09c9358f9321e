#pragma once
// A propeller or boat screw of a model (section type "propeller"): thrust and
// torque from its drive's speed and its blade pitch, acting on the model's
// body; the propeller with "controlSound" 1 gives the model its engine speed.
// Also the base of the tail and main rotors.

#include "aero/PhysicsPart.h"

namespace rcsim {

class PhysicsProp : public pf::Cloneable<PhysicsProp, PhysicsPart> {
public:
    /// Reads the part's parameters, finds its nodes and loads its airfoil; called once by the assembly,
    /// after all radio parts exist.
    virtual void Init() {}
    /// Binds the motors named by its "inputMotorName" (shaft 0) and "inputMotorName1" (shaft 1). None
    /// binds nothing.
    virtual void findGearBoxPart(const ControlSources& /*motors*/) {}
    /// Binds its control inputs by name and type among the candidates. None binds nothing.
    virtual void findControllingPart(const ControlSources& /*parts*/) {}
};

}  // namespace rcsim
