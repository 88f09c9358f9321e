#pragma once
// A drag sphere of a model (section type "dragsphere"): a lifting surface with
// no lift and no prop wash, whose induced drag is 25 times its drag.

#include "aero/PhysicsWing.h"

namespace rcsim {

class PhysicsSphere : public pf::Cloneable<PhysicsSphere, PhysicsWing> {};

}  // namespace rcsim
