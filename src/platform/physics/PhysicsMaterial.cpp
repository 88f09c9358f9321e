/*
 * Turns loaded material data into usable surface values and merges the values of two touching
 * surfaces. Numbers are checked once, on conversion, while combine works on whatever it is given.
 */
#include "platform/physics/PhysicsMaterial.h"

#include "platform/io/Log.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

/// Which mode wins when two surfaces disagree.
int strength(PhysicsMaterialCombine mode) {
    // Only the order of these ranks matters. They are all different, so equal ranks mean equal
    // modes.
    switch (mode) {
        case PhysicsMaterialCombine::Average:
            return 0;
        case PhysicsMaterialCombine::Minimum:
            return 1;
        case PhysicsMaterialCombine::Multiply:
            return 2;
        case PhysicsMaterialCombine::Maximum:
            return 3;
    }
    return 0;
}

float checked(float value, float fallback, float min, float max, const std::string& name, const char* field) {
    // This test has to come first, since std::clamp would let a NaN through. An infinite friction
    // is replaced too, although the upper limit is INFINITY.
    if (!std::isfinite(value)) {
        Log::warning("PhysicsMaterial '" + name + "': non-finite " + field + " replaced by the default");
        return fallback;
    }
    return std::clamp(value, min, max);
}

}  // namespace

PhysicsMaterial PhysicsMaterial::fromData(const PhysicsMaterialData& data) {
    const PhysicsMaterial defaults;
    PhysicsMaterial material;
    material.dynamicFriction =
        checked(data.dynamicFriction, defaults.dynamicFriction, 0.0f, INFINITY, data.name, "dynamicFriction");
    material.staticFriction =
        checked(data.staticFriction, defaults.staticFriction, 0.0f, INFINITY, data.name, "staticFriction");
    // A value of 1.5 becomes 1 and -0.2 becomes 0.
    material.bounciness = checked(data.bounciness, defaults.bounciness, 0.0f, 1.0f, data.name, "bounciness");
    material.frictionCombine = data.frictionCombine;
    material.bounceCombine = data.bounceCombine;
    return material;
}

float PhysicsMaterial::combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
    // The result does not depend on the order of the surfaces. With 0.2 as Average and 0.8 as
    // Multiply, Multiply wins and gives 0.16 instead of 0.5.
    const PhysicsMaterialCombine mode = strength(modeA) >= strength(modeB) ? modeA : modeB;
    switch (mode) {
        case PhysicsMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicsMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicsMaterialCombine::Multiply:
            return a * b;
        case PhysicsMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

}  // namespace rcsim::platform
