#pragma once
// A light source at its node: directional (shines along the node's +z),
// point or spot (cone around +z). Registers with the engine's RenderWorld
// (when there is one) while it exists. Setters ignore non-finite values with
// a log line.

#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

enum class LightType { Directional, Point, Spot };

class Light : public Cloneable<Light> {
public:
    static constexpr float kMinSpotAngle = 1.0f;    ///< degrees
    static constexpr float kMaxSpotAngle = 179.0f;  ///< degrees

    LightType type() const { return type_; }
    void setType(LightType type) { type_ = type; }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    float intensity() const { return intensity_; }
    /// Clamped to >= 0.
    void setIntensity(float intensity);
    float range() const { return range_; }  ///< m, reach of point and spot lights
    /// Clamped to >= 0.
    void setRange(float range);
    float spotAngle() const { return spotAngle_; }  ///< degrees, full cone angle
    /// Clamped to [kMinSpotAngle, kMaxSpotAngle].
    void setSpotAngle(float degrees);
    bool shadows() const { return shadows_; }
    void setShadows(bool cast) { shadows_ = cast; }

    void awake() override;
    void onDestroy() override;

private:
    LightType type_ = LightType::Directional;
    Color color_ = Color::white();
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
    bool shadows_ = false;
};

}  // namespace rcsim::platform
