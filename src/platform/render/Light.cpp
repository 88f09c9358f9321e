/*
 * Guards a light's numeric settings and ties the light to the engine's RenderWorld: awake adds it
 * and onDestroy removes it, both doing nothing when the engine has no such module.
 */
#include "platform/render/Light.h"

#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

bool acceptFinite(float value, const char* what) {
    if (std::isfinite(value)) return true;
    Log::warning(std::string("Light: ignored a non-finite ") + what);
    return false;
}

}  // namespace

void Light::setIntensity(float intensity) {
    // The finite check has to precede the clamp: std::max(NaN, 0.0f) returns NaN. A refused value
    // leaves the previous one in place.
    if (acceptFinite(intensity, "intensity")) intensity_ = std::max(intensity, 0.0f);
}

void Light::setRange(float range) {
    if (acceptFinite(range, "range")) range_ = std::max(range, 0.0f);
}

void Light::setSpotAngle(float degrees) {
    if (acceptFinite(degrees, "spot angle")) spotAngle_ = mathf::clamp(degrees, kMinSpotAngle, kMaxSpotAngle);
}

void Light::awake() {
    if (auto* world = engine().module<RenderWorld>()) world->addLight(*this);
}

void Light::onDestroy() {
    if (auto* world = engine().module<RenderWorld>()) world->removeLight(*this);
}

}  // namespace rcsim::platform
