#pragma once
// Marks a node of a template near water; it does nothing itself.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class WaterBlast : public pf::Cloneable<WaterBlast> {};

}  // namespace rcsim
