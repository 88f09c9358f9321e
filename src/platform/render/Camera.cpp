/*
 * Converts points between world, camera, viewport and screen space, and keeps the camera's
 * settings within usable limits. World points pass through worldToCameraMatrix() and are divided
 * by depth and halfExtents() to give viewport coordinates, which pixelRect() turns into pixels;
 * the way back undoes these steps in reverse. pixelRect() follows the target if there is one, else
 * the screen, so aspect and projection change with either. Matrices are computed on each call,
 * with nothing cached. Drawing itself is left to the RenderBackend.
 */
#include "platform/render/Camera.h"

#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim::platform {

namespace {

/// Camera-space depths closer to 0 than this divide as if they were this far (points on the camera plane).
constexpr float kMinDivisorDepth = 1e-6f;  // m

bool acceptFinite(float value, const char* what) {
    if (std::isfinite(value)) return true;
    Log::warning(std::string("Camera: ignored a non-finite ") + what);
    return false;
}

// An empty or NaN denominator gives 0 rather than an infinity.
float safeDivide(float numerator, float denominator) {
    return denominator > 0.0f ? numerator / denominator : 0.0f;
}

}  // namespace

void Camera::setFieldOfView(float degrees) {
    if (acceptFinite(degrees, "field of view")) fieldOfView_ = mathf::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::setNearClipPlane(float distance) {
    if (!acceptFinite(distance, "near clip plane")) return;
    // The near plane is settled first because the far plane's lower bound depends on it.
    near_ = std::max(distance, kMinNearClip);
    far_ = std::max(far_, near_ + kMinClipRange);
}

void Camera::setFarClipPlane(float distance) {
    // With near at 0.3 m, asking for 0.1 m gives 0.301 m.
    if (acceptFinite(distance, "far clip plane")) far_ = std::max(distance, near_ + kMinClipRange);
}

void Camera::setOrthographicSize(float halfHeight) {
    if (acceptFinite(halfHeight, "orthographic size")) orthographicSize_ = std::max(halfHeight, kMinOrthographicSize);
}

void Camera::setDepth(float depth) {
    if (acceptFinite(depth, "depth")) depth_ = depth;
}

void Camera::setRect(const Rect& rect) {
    // One test covers all four fields, since a NaN or infinity in any of them makes the sum
    // non-finite.
    if (!acceptFinite(rect.x + rect.y + rect.width + rect.height, "viewport rect")) return;
    const float x = mathf::clamp01(rect.x);
    const float y = mathf::clamp01(rect.y);
    // The size is limited by what the clamped corner leaves: x = 0.75 with width 0.5 becomes width
    // 0.25.
    rect_ = Rect(x, y, mathf::clamp(rect.width, 0.0f, 1.0f - x), mathf::clamp(rect.height, 0.0f, 1.0f - y));
}

Rect Camera::pixelRect() const {
    float width = 0.0f, height = 0.0f;
    if (target_) {
        width = static_cast<float>(target_->width());
        height = static_cast<float>(target_->height());
    } else {
        width = static_cast<float>(engine().screen().width);
        height = static_cast<float>(engine().screen().height);
    }
    return {rect_.x * width, rect_.y * height, rect_.width * width, rect_.height * height};
}

int Camera::pixelWidth() const {
    // Rounds to nearest instead of truncating: half of a 1281 pixel screen is 640.5, reported as
    // 641.
    return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    const Rect pixels = pixelRect();
    // The fallback keeps a zero-sized viewport from putting a division by zero into the projection
    // and halfExtents().
    if (!(pixels.width > 0.0f && pixels.height > 0.0f)) return 1.0f;
    return pixels.width / pixels.height;
}

Vec2 Camera::halfExtents() const {
    // A 60° field of view gives tan 30° ≈ 0.577 for y; at 16:9, x is about 1.026.
    const float halfHeight = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * 0.5f * mathf::kDeg2Rad);
    return {halfHeight * aspect(), halfHeight};
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic_) {
        const Vec2 half = halfExtents();
        return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, near_, far_);
    }
    return glm::perspectiveLH_NO(fieldOfView_ * mathf::kDeg2Rad, aspect(), near_, far_);
}

Mat4 Camera::cameraToWorldMatrix() const {
    return Mat4::trs(node().position(), node().rotation(), Vec3::one());
}

Mat4 Camera::worldToCameraMatrix() const {
    // Builds the inverse directly: R⁻¹(p − c) = R⁻¹p + R⁻¹(−c), where the last term is the
    // translation in column 3. An unrotated camera at z = −10 sees the world origin at z = 10.
    const Quat inverseRotation = node().rotation().inverse();
    Mat4 result = Mat4::trs(Vec3::zero(), inverseRotation, Vec3::one());
    const Vec3 origin = inverseRotation * Vec3(-node().position());
    result.setColumn(3, Vec4(origin, 1.0f));
    return result;
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    const Vec3 local = worldToCameraMatrix().transformPoint(world);
    float divisor = 1.0f;
    // Keeps the sign of z, so a point just behind the camera plane stays behind it. Points behind
    // the camera come out mirrored, and callers can tell them by the negative z returned.
    if (!orthographic_)
        divisor = std::fabs(local.z) < kMinDivisorDepth ? std::copysign(kMinDivisorDepth, local.z) : local.z;
    const Vec2 half = halfExtents();
    // For a 60° view, y = 2.887 at z = 10 gives 2.887 / 5.774 = 0.5, which maps from −1..1 to
    // 0.75.
    return {(local.x / (divisor * half.x) + 1.0f) * 0.5f, (local.y / (divisor * half.y) + 1.0f) * 0.5f, local.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
    // The view widens with depth only in perspective. At z = 0 every perspective viewport point
    // therefore falls on the camera's position.
    const float scale = orthographic_ ? 1.0f : viewport.z;
    const Vec2 half = halfExtents();
    const Vec3 local((viewport.x * 2.0f - 1.0f) * half.x * scale, (viewport.y * 2.0f - 1.0f) * half.y * scale,
                     viewport.z);
    return cameraToWorldMatrix().transformPoint(local);
}

Vec3 Camera::screenToViewportPoint(const Vec3& screen) const {
    const Rect pixels = pixelRect();
    // In an empty viewport x and y become 0, so later steps still get finite numbers.
    return {safeDivide(screen.x - pixels.x, pixels.width), safeDivide(screen.y - pixels.y, pixels.height), screen.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& viewport) const {
    const Rect pixels = pixelRect();
    // For a camera on the right half of a 1280 pixel wide screen, viewport x = 0.5 gives 640 + 320
    // = 960.
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Ray Camera::screenPointToRay(const Vec3& screen) const {
    // Converting one point on each clip plane serves both projections: perspective rays spread out
    // from the camera, orthographic ones run parallel.
    const Vec3 nearPoint = screenToWorldPoint(Vec3(screen.x, screen.y, near_));
    const Vec3 farPoint = screenToWorldPoint(Vec3(screen.x, screen.y, far_));
    return {nearPoint, farPoint - nearPoint};
}

bool Camera::render() {
    if (!target_) {
        Log::warning("Camera on '" + node().name() + "': render() needs a target texture; nothing drawn");
        return false;
    }
    auto* backend = engine().module<RenderBackend>();
    if (backend == nullptr) {
        Log::warning("Camera on '" + node().name() + "': no renderer (headless); nothing drawn");
        return false;
    }
    return backend->renderCameraNow(*this);
}

void Camera::awake() {
    // The RenderWorld may be absent; the camera then stays unregistered, but its coordinate
    // conversions still work.
    if (auto* world = engine().module<RenderWorld>()) world->addCamera(*this);
}

void Camera::onDestroy() {
    if (auto* world = engine().module<RenderWorld>()) world->removeCamera(*this);
}

}  // namespace rcsim::platform
