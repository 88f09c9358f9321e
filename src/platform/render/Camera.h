#pragma once
// A camera at its node, looking along the node's +z with its +y up (left-
// handed camera space: x right, y up, z forward). Renders into its viewport
// rect of the screen (engine.screen()) or of its target.
//
// Coordinates:
//   screen   — pixels from the bottom-left of the screen (or target); z = distance along forward, m
//   viewport — 0..1 across the camera's own rect, (0, 0) bottom-left; z as for screen
// projectionMatrix() maps camera space to GL clip space (x, y, z in −w..w, w = camera-space z; near → −1,
// far → +1), so clip = projectionMatrix() · worldToCameraMatrix() · world point.
//
// Setters ignore non-finite values with a log line and keep near > 0, far > near. Registers with the
// engine's RenderWorld (when there is one) while it exists.

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Ray.h"
#include "platform/math/Rect.h"
#include "platform/math/Vec3.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>

namespace rcsim::platform {

enum class CameraClearFlags {
    Skybox,      ///< the render settings' sky box (solid colour without one)
    SolidColor,  ///< backgroundColor
    Depth,       ///< depth only, colour kept (cameras drawn over others)
    Nothing,
};

class Camera : public Cloneable<Camera> {
public:
    static constexpr float kMinFieldOfView = 0.01f;       ///< degrees
    static constexpr float kMaxFieldOfView = 179.0f;      ///< degrees
    static constexpr float kMinNearClip = 1e-4f;          ///< m
    static constexpr float kMinClipRange = 1e-3f;         ///< m, least far − near
    static constexpr float kMinOrthographicSize = 1e-4f;  ///< m

    /// Vertical field of view, degrees.
    float fieldOfView() const { return fieldOfView_; }
    /// Clamped to [kMinFieldOfView, kMaxFieldOfView].
    void setFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }  ///< m
    /// Clamped to >= kMinNearClip; pushes the far plane out when it would no longer be beyond.
    void setNearClipPlane(float distance);
    float farClipPlane() const { return far_; }  ///< m
    /// Clamped to >= near + kMinClipRange.
    void setFarClipPlane(float distance);

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
    /// Half the view height in orthographic mode, m.
    float orthographicSize() const { return orthographicSize_; }
    /// Clamped to >= kMinOrthographicSize.
    void setOrthographicSize(float halfHeight);

    /// Draw order: lower depth first.
    float depth() const { return depth_; }
    void setDepth(float depth);
    /// Normalised viewport rect (0..1 of the screen or target; (0, 0) bottom-left).
    const Rect& rect() const { return rect_; }
    /// Clamped into the unit square.
    void setRect(const Rect& rect);
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
    /// Bit i set: nodes on layer i are drawn.
    std::uint32_t cullingMask() const { return cullingMask_; }
    void setCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
    const std::shared_ptr<RenderTarget>& targetTexture() const { return target_; }
    /// Renders into target instead of the screen (null: back to the screen).
    void setTargetTexture(std::shared_ptr<RenderTarget> target) { target_ = std::move(target); }

    /// Draws this camera into its target texture now (whether enabled or not) and reads the pixels back into
    /// the target; false with a log line without a target or a renderer (headless).
    bool render();

    /// The viewport in pixels of the screen or the target.
    Rect pixelRect() const;
    int pixelWidth() const;   ///< pixels
    int pixelHeight() const;  ///< pixels
    /// Viewport width / height; 1 for an empty viewport.
    float aspect() const;

    Mat4 projectionMatrix() const;
    /// World → camera space (the node's position and rotation; its scale is ignored).
    Mat4 worldToCameraMatrix() const;
    Mat4 cameraToWorldMatrix() const;

    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    /// Ray from the near plane through a screen point (its z is ignored).
    Ray screenPointToRay(const Vec3& screen) const;

    void awake() override;
    void onDestroy() override;

private:
    /// Half the view size at distance 1 (perspective) or in m (orthographic): x, y.
    Vec2 halfExtents() const;
    Vec3 screenToViewportPoint(const Vec3& screen) const;
    Vec3 viewportToScreenPoint(const Vec3& viewport) const;

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float depth_ = 0.0f;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.192f, 0.302f, 0.475f, 0.0f};
    std::uint32_t cullingMask_ = 0xffffffffu;
    std::shared_ptr<RenderTarget> target_;
};

}  // namespace rcsim::platform
