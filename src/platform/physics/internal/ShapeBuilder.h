#pragma once
// Makes a collider's Bullet shape from its settings and the node's world scale,
// and tells how the shape's volume is spread (for the mass properties).

#include "platform/physics/internal/ColliderState.h"

#include <LinearMath/btVector3.h>

namespace rcsim::platform {
class Collider;
}

namespace rcsim::platform::detail {

/// Margin of convex meshes (m): Bullet pads hulls by their margin, so keep it small.
inline constexpr float kConvexMargin = 0.005f;

class ShapeBuilder {
public:
    /// Replaces state.shape (and mesh data) for the given |world scale|; leaves it null when the settings
    /// give no shape. Only the shape's own frame is decided here: see shapeOrigin.
    static void build(const Collider& collider, ColliderState& state, const btVector3& scale);
    /// Origin of the shape's frame in the node's local space (the box or sphere centre, else zero).
    static Vec3 shapeOrigin(const Collider& collider);

    /// Volume (m³), centroid and per-unit-mass inertia (kg·m² / kg) of the built shape, in its frame.
    struct MassElement {
        float volume = 0.0f;
        btVector3 centroid{0, 0, 0};
        btVector3 unitInertia{0, 0, 0};
    };
    static MassElement massElement(const Collider& collider, const ColliderState& state);
};

}  // namespace rcsim::platform::detail
