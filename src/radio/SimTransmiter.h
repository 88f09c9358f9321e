#pragma once
// The transmitter of a model (section type "transmiter"): samples the sticks
// and the model's switches each physics step and gives them as channels 1-8,
// 11-14, 56, 65, 78 and 87. Linked to nothing; receivers link to it.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimTransmiter : public SimPart {
public:
    SimTransmiter(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
