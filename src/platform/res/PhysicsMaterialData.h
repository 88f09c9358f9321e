#pragma once
// Surface properties of a collider (.physmat resource), plain data for the
// physics module. Combine modes decide how the values of two touching
// surfaces are merged.

#include <string>

namespace rcsim::platform {

enum class PhysicsMaterialCombine { Average, Minimum, Maximum, Multiply };

struct PhysicsMaterialData {
    std::string name;
    float dynamicFriction = 0.6f;  ///< friction coefficient while sliding, >= 0
    float staticFriction = 0.6f;   ///< friction coefficient at rest, >= 0
    float bounciness = 0.0f;       ///< 0 = no bounce .. 1 = no energy lost
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;
};

}  // namespace rcsim::platform
