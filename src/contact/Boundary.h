#pragma once
// A rectangle on the ground plane, min and max corner (m).

#include "platform/math/Vec2.h"

namespace rcsim {

namespace pf = rcsim::platform;

struct Boundary {
    pf::Vec2 min;
    pf::Vec2 max;
};

}  // namespace rcsim
