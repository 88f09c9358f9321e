#pragma once
// A receiver of a model (section type "receiver"): passes its transmitter's
// channels on and runs the flight assists.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimReceiver : public SimPart {
public:
    SimReceiver(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
