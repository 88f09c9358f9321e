#pragma once
// A gyro of a model (section type "gyro"): corrects its inputs from the
// model's angular velocity in its own axes (ModelControl::localAngularVelocity)
// and gives the result on channel 1.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimGyro : public SimPart {
public:
    SimGyro(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
