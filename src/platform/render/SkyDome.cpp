/*
 * Holds a sky gradient and a sun, and computes from them the sun's direction, the colour seen
 * along a direction and the ambient light. The dome enters the RenderWorld's list when it wakes
 * and leaves it when destroyed.
 */
#include "platform/render/SkyDome.h"

#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim::platform {

namespace {

bool acceptFinite(float value, const char* what) {
    if (std::isfinite(value)) return true;
    Log::warning(std::string("SkyDome: ignored a non-finite ") + what);
    return false;
}

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

// The finite check comes before the clamp; a refused value leaves the old one in place.
void SkyDome::setSunIntensity(float intensity) {
    if (acceptFinite(intensity, "sun intensity")) sunIntensity_ = std::max(intensity, 0.0f);
}

void SkyDome::setSunElevation(float degrees) {
    if (acceptFinite(degrees, "sun elevation")) sunElevation_ = mathf::clamp(degrees, -90.0f, 90.0f);
}

void SkyDome::setSunAzimuth(float degrees) {
    if (acceptFinite(degrees, "sun azimuth")) sunAzimuth_ = degrees;
}

// Elevation 50 and azimuth -30 give about (-0.32, 0.77, 0.56): cos 50° = 0.64 is the horizontal
// share that the azimuth splits between x and z.
Vec3 SkyDome::sunDirection() const {
    const float elevation = sunElevation_ * kDegreesToRadians;
    const float azimuth = sunAzimuth_ * kDegreesToRadians;
    const float across = std::cos(elevation);
    return Vec3(across * std::sin(azimuth), std::sin(elevation), across * std::cos(azimuth));
}

Color SkyDome::colorAt(const Vec3& direction) const {
    const float length = direction.magnitude();
    const float height = length > 0.0f ? direction.y / length : 0.0f;
    // The ground colour is reached in full at height -0.25, about 14.5° below the horizon. Above
    // it, the square root already gives half the zenith colour at height 0.25.
    if (height < 0.0f) return Color::lerp(horizonColor_, groundColor_, std::min(-height * 4.0f, 1.0f));
    // Most of the change happens near the horizon, as in a clear sky.
    return Color::lerp(horizonColor_, topColor_, std::sqrt(height));
}

// The 2/3 is the mean of colorAt()'s square root over heights 0 to 1, so the two must change
// together.
Color SkyDome::ambientColor() const {
    // Hemispheres: the sky above (its average over the dome leans to the horizon) and the ground below.
    const Color sky = Color::lerp(horizonColor_, topColor_, 2.0f / 3.0f);
    Color mean = Color::lerp(sky, groundColor_, 0.5f);
    mean.a = 1.0f;
    return mean;
}

void SkyDome::awake() {
    if (auto* world = engine().module<RenderWorld>()) world->addSkyDome(*this);
}

void SkyDome::onDestroy() {
    if (auto* world = engine().module<RenderWorld>()) world->removeSkyDome(*this);
}

}  // namespace rcsim::platform
