#pragma once
// A mixer of a model (section type "mixer"): combines its inputs into its
// output channels.

#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimMixer : public SimPart {
public:
    SimMixer(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
};

}  // namespace rcsim
