#pragma once
// A lifting surface of a model (section type "liftsurface"): lift and drag from
// the airflow over it, with prop wash, ground effect, and the surfaces that
// turn into floats, joints or wheels. Also the base of the drag sphere.

#include "aero/PhysicsPart.h"

namespace rcsim {

class PhysicsWing : public pf::Cloneable<PhysicsWing, PhysicsPart> {
public:
    /// Binds mctx and reads the surface's parameters; called once by the assembly, after all radio parts
    /// exist.
    virtual void Init() {}
    /// Takes as its prop-wash source the last propeller among props named as its "thrustWashName".
    void findPropWashProps(const ControlSources& /*props*/) {}
};

}  // namespace rcsim
