#pragma once
// Turns its node about the world vertical at rotationsPerSecond, each frame.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Rotate : public pf::Cloneable<Rotate> {
public:
    float rotationsPerSecond = 0.1f;  ///< turns per second

    void update() override;
};

}  // namespace rcsim
