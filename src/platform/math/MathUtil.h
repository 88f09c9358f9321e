#pragma once
// Scalar helpers with the engine's conventions: angles in degrees, lerps
// clamped unless named "Unclamped", every division guarded.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rcsim::platform {

struct Vec3;
struct Quat;

namespace mathf {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;  ///< rad per degree
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;  ///< degrees per rad
/// Lengths below this count as zero (normalising, angles, projections).
inline constexpr float kEpsilon = 1e-5f;

inline float clamp(float value, float min, float max) {
    // Written out rather than std::clamp, which is undefined for min > max (here: min below it, else max).
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline int clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}

/// 1 for values >= 0 (zero included), -1 otherwise.
inline float sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

inline float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// a..b with t clamped to [0, 1].
inline float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

/// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return clamp01((value - a) / (b - a));
}

/// Steps current towards target by at most maxDelta, never past it (a negative maxDelta moves away).
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

/// Wraps t into [0, length); length <= 0 gives 0.
inline float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

/// Goes 0 → length → 0 as t grows; length <= 0 gives 0.
inline float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

/// Shortest signed difference target − current in degrees, in [-180, 180].
inline float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

/// Like moveTowards for angles in degrees, taking the short way round.
inline float moveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

/// Equal up to float rounding (relative 1e-6, or a few denormals near zero).
inline bool approximately(float a, float b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::min());
    return std::fabs(b - a) < tolerance;
}

/// Hermite interpolation from → to with t clamped to [0, 1] (ease in and out).
inline float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

inline bool isFinite(float value) {
    return std::isfinite(value);
}
bool isFinite(const Vec3& value);
bool isFinite(const Quat& value);

/// value, or fallback when value is not finite (a guard for numbers from files and the physics).
inline float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
/// Each component of value, or fallback where it is not finite.
Vec3 finiteOr(const Vec3& value, float fallback);

}  // namespace mathf
}  // namespace rcsim::platform
