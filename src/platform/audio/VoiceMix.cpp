/*
 * Computes what the listener hears of a source from positions, velocities and settings, keeping no
 * state between calls; mixVoice() combines the rolloff and Doppler laws and fades both out as the
 * spatial blend falls.
 */
#include "platform/audio/VoiceMix.h"

#include "platform/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

float linearRolloffGain(float distance, float minDistance, float maxDistance) {
    // The test is negated so that NaN, which fails every comparison, also ends up as 0.
    if (!(std::isfinite(distance) && distance > 0.0f)) distance = 0.0f;
    if (distance <= minDistance) return 1.0f;
    if (!(maxDistance > minDistance) || distance >= maxDistance) return 0.0f;
    // With min 1 and max 5, a distance of 2 gives 1 - 1/4 = 0.75.
    return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

float dopplerFactor(const Vec3& listenerPosition, const Vec3& listenerVelocity, const Vec3& sourcePosition,
                    const Vec3& sourceVelocity, float level) {
    const Vec3 towardsSource = Vec3(sourcePosition - listenerPosition).normalized();
    if (towardsSource == Vec3::zero() || !(level > 0.0f)) return 1.0f;
    const float limit = 0.5f * kSpeedOfSound;
    const float listenerApproach = std::clamp(Vec3::dot(listenerVelocity, towardsSource) * level, -limit, limit);
    const float sourceRecession = std::clamp(Vec3::dot(sourceVelocity, towardsSource) * level, -limit, limit);
    // The clamps keep the divisor at c/2 or more. A listener approaching a still source at 34.33
    // m/s hears 377.63 / 343.3 = 1.1 times the pitch.
    return (kSpeedOfSound + listenerApproach) / (kSpeedOfSound + sourceRecession);
}

VoiceMix mixVoice(const ListenerPose& listener, const VoiceInput& source) {
    const float blend = mathf::clamp01(source.spatialBlend);
    const Vec3 offset = Vec3(source.position - listener.position);
    VoiceMix mix;
    mix.gain = source.volume *
               mathf::lerp(1.0f, linearRolloffGain(offset.magnitude(), source.minDistance, source.maxDistance), blend);
    mix.pitch = source.pitch * dopplerFactor(listener.position, listener.velocity, source.position, source.velocity,
                                             source.dopplerLevel * blend);
    // The inverse rotation turns the world offset into the listener's own axes.
    const Vec3 local = Vec3(listener.rotation.inverse() * offset).normalized();
    if (local != Vec3::zero()) mix.direction = Vec3::lerpUnclamped(Vec3::forward(), local, blend).normalized();
    return mix;
}

}  // namespace rcsim::platform
