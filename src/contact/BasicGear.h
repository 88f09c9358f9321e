#pragma once
// A landing-gear leg of a model ("maingear1", "maingear2", "tailgear",
// "nosegear"): rolls on a raycast wheel with a small sphere collider; the tail
// and nose legs steer from a receiver channel. The model's gear builder adds
// it with pr (the model-wide section), radius and mctx; the leg builds its
// wheel when it starts.

#include "aero/PhysicsPart.h"

namespace rcsim {

class BasicGear : public pf::Cloneable<BasicGear, PhysicsPart> {
public:
    float radius = 0;  ///< m, wheel radius
};

}  // namespace rcsim
