/*
 * Takes a snapshot of a camera's matrices, pose and lens values; it doesn't follow the camera, so
 * a camera that moves needs a new of() call.
 */
#include "platform/render/gl/GlCameraView.h"

#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace rcsim::platform {

GlCameraView GlCameraView::of(const Camera& camera) {
    GlCameraView result;
    result.view = camera.worldToCameraMatrix();
    result.projection = camera.projectionMatrix();
    // The view applies first, then the projection; the factors can't be swapped.
    result.viewProjection = result.projection * result.view;
    const Node& node = camera.node();
    const Quat rotation = node.rotation();
    result.position = node.position();
    result.right = rotation * Vec3::right();
    result.up = rotation * Vec3::up();
    result.forward = rotation * Vec3::forward();
    result.orthographic = camera.orthographic();
    result.tanHalfFov = std::tan(camera.fieldOfView() * 0.5f * mathf::kDeg2Rad);
    result.orthographicSize = camera.orthographicSize();
    return result;
}

float GlCameraView::visibleHeightAt(float depth) const {
    // Orthographic height ignores depth. In perspective, a 90° field of view has tanHalfFov 1, so
    // depth 10 gives 20 m.
    if (orthographic) return 2.0f * orthographicSize;
    return depth > 0.0f ? 2.0f * depth * tanHalfFov : 0.0f;
}

}  // namespace rcsim::platform
