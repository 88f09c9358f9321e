#pragma once
// A main rotor of a model (section type "mainrotor"): a tail rotor whose disc
// also tilts with its aileron and elevator inputs.

#include "aero/PhysicsTailRotor.h"

namespace rcsim {

class PhysicsMainRotor : public pf::Cloneable<PhysicsMainRotor, PhysicsTailRotor> {};

}  // namespace rcsim
