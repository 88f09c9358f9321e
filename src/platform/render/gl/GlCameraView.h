#pragma once
// One camera's view as the draw passes need it, computed once per camera.

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"

namespace rcsim::platform {

class Camera;

struct GlCameraView {
    Mat4 view;            ///< world → camera
    Mat4 projection;      ///< camera → GL clip space
    Mat4 viewProjection;  ///< world → clip
    Vec3 position;        ///< m, world
    Vec3 right;           ///< world direction of screen x
    Vec3 up;              ///< world direction of screen y
    Vec3 forward;         ///< world viewing direction
    bool orthographic = false;
    float tanHalfFov = 0.0f;        ///< tangent of half the vertical field of view (perspective)
    float orthographicSize = 0.0f;  ///< m, half the view height (orthographic)

    static GlCameraView of(const Camera& camera);

    /// Distance along forward, m.
    float depthOf(const Vec3& world) const { return Vec3::dot(world - position, forward); }
    /// Height the viewport covers at that depth, m (0 at or behind the camera in perspective).
    float visibleHeightAt(float depth) const;
};

}  // namespace rcsim::platform
