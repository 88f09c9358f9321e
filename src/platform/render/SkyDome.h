#pragma once
// The day-night sky of a field: a colour gradient over the whole view (zenith
// down to the horizon, and a ground colour below it) and a sun that lights
// the scene. While it is active and enabled it stands in for the sky box and
// the scene's directional light: cameras that clear to the sky box show the
// gradient, the sun is the directional light, ambient light (in the render
// settings' sky mode) and reflections without a cube map come from the
// gradient. Switch it with its node's active flag or enabled(). It is drawn
// around each camera at its far plane, so the node's position and scale (the
// game camera keeps it at the camera) change nothing. Content puts it on the
// field's node "Sky Dome"; the first active one in the RenderWorld counts.
// Setters ignore non-finite values with a log line.

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

class SkyDome : public Cloneable<SkyDome> {
public:
    const Color& topColor() const { return topColor_; }  ///< at the zenith, linear RGB
    void setTopColor(const Color& color) { topColor_ = color; }
    const Color& horizonColor() const { return horizonColor_; }
    void setHorizonColor(const Color& color) { horizonColor_ = color; }
    const Color& groundColor() const { return groundColor_; }  ///< below the horizon
    void setGroundColor(const Color& color) { groundColor_ = color; }

    const Color& sunColor() const { return sunColor_; }
    void setSunColor(const Color& color) { sunColor_ = color; }
    float sunIntensity() const { return sunIntensity_; }
    /// Clamped to >= 0.
    void setSunIntensity(float intensity);
    float sunElevation() const { return sunElevation_; }  ///< degrees above the horizon
    /// Clamped to [-90, 90].
    void setSunElevation(float degrees);
    float sunAzimuth() const { return sunAzimuth_; }  ///< degrees, clockwise from +z seen from above
    void setSunAzimuth(float degrees);

    /// Unit vector towards the sun.
    Vec3 sunDirection() const;
    /// The sky's colour seen along direction (any length; zero looks at the horizon).
    Color colorAt(const Vec3& direction) const;
    /// The light the sky sends onto an up-facing and a down-facing surface, averaged: the ambient it gives.
    Color ambientColor() const;

    void awake() override;
    void onDestroy() override;

private:
    Color topColor_{0.25f, 0.45f, 0.85f, 1.0f};
    Color horizonColor_{0.75f, 0.85f, 0.95f, 1.0f};
    Color groundColor_{0.35f, 0.33f, 0.3f, 1.0f};
    Color sunColor_{1.0f, 0.96f, 0.88f, 1.0f};
    float sunIntensity_ = 1.0f;
    float sunElevation_ = 50.0f;
    float sunAzimuth_ = -30.0f;
};

}  // namespace rcsim::platform
