#pragma once
// A motor of a model (section type "motor"): computes its speed and torque
// each physics step and drives the propellers and rotors that name it.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimMotor : public SimPart {
public:
    SimMotor(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
