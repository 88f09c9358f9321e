#pragma once
// A tail rotor of a model (section type "tailrotor"): a propeller whose pitch
// follows its own pitch input.

#include "aero/PhysicsProp.h"

namespace rcsim {

class PhysicsTailRotor : public pf::Cloneable<PhysicsTailRotor, PhysicsProp> {};

}  // namespace rcsim
