#pragma once
// Surface properties of a collider and the rule that merges the values of two
// touching surfaces. When the two combine modes differ, the stronger one wins,
// in the order average < minimum < multiply < maximum.

#include "platform/res/PhysicsMaterialData.h"

namespace rcsim::platform {

struct PhysicsMaterial {
    float dynamicFriction = 0.6f;  ///< friction coefficient while sliding, >= 0
    float staticFriction = 0.6f;   ///< friction coefficient while sticking, >= 0
    float bounciness = 0.0f;       ///< restitution, 0 (no bounce) .. 1 (no energy lost)
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

    /// The material of a .physmat resource; frictions below 0 become 0 and bounciness is clamped to
    /// 0..1, a non-finite value takes the default (with a log line).
    static PhysicsMaterial fromData(const PhysicsMaterialData& data);

    /// The value two surfaces use together, by the stronger of the two modes.
    static float combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);
};

}  // namespace rcsim::platform
