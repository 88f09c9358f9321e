#pragma once
// A switch of a model (section type "switch"): its signal turns 1 when
// channel 2 of its controlling part reaches its threshold; answers on
// channels 1 and 2.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimSwitch : public SimPart {
public:
    SimSwitch(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
