#pragma once
// How a source is heard by the listener: our own attenuation, panning and
// Doppler laws, computed the same way for every backend (OpenAL only mixes and
// pans what it is given, with its distance model and Doppler switched off).
//
//   gain      = volume · lerp(1, linearRolloffGain(distance), spatialBlend)
//   pitch     = pitch · dopplerFactor(…, dopplerLevel · spatialBlend)
//   direction = the unit vector to the source in the listener's space (x right, y up, z forward),
//               bent towards straight ahead as spatialBlend falls (0: straight ahead, heard centred)

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace rcsim::platform {

struct ListenerPose {
    Vec3 position;  ///< m, world
    Quat rotation;  ///< world
    Vec3 velocity;  ///< m/s, world
};

struct VoiceInput {
    Vec3 position;               ///< m, world
    Vec3 velocity;               ///< m/s, world
    float volume = 1.0f;         ///< 0..1 (0 when muted)
    float pitch = 1.0f;          ///< playback-rate factor
    float spatialBlend = 0.0f;   ///< 0 = 2D (no distance, no direction) .. 1 = 3D
    float dopplerLevel = 1.0f;   ///< 0 = no Doppler shift, 1 = physical
    float minDistance = 1.0f;    ///< m; full volume up to here
    float maxDistance = 500.0f;  ///< m; silent from here on
};

struct VoiceMix {
    float gain = 1.0f;   ///< linear
    float pitch = 1.0f;  ///< playback-rate factor, Doppler included
    Vec3 direction;      ///< unit, listener space; zero when source and listener coincide
};

inline constexpr float kSpeedOfSound = 343.3f;  ///< m/s

/// 1 up to minDistance, falling linearly to 0 at maxDistance and beyond. A max not beyond min is a
/// hard edge at min; a non-finite or negative distance counts as 0.
float linearRolloffGain(float distance, float minDistance, float maxDistance);

/// Frequency factor (c + vl) / (c + vs), with vl the listener's speed towards the source and vs the source's
/// speed away from the listener, each scaled by level and limited to ±c/2 (so the factor stays within
/// [1/3, 3]). 1 when the two coincide.
float dopplerFactor(const Vec3& listenerPosition, const Vec3& listenerVelocity, const Vec3& sourcePosition,
                    const Vec3& sourceVelocity, float level);

VoiceMix mixVoice(const ListenerPose& listener, const VoiceInput& source);

}  // namespace rcsim::platform
