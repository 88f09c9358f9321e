#pragma once
// What the Audio module needs from a sound library: sample buffers and a fixed
// set of voices, each playing one buffer at a time with a gain, a pitch and a
// direction relative to the listener. Attenuation, Doppler, priorities and the
// play clock are decided by the module (see VoiceMix.h, Audio.h); a backend
// only makes it audible. Voice indices are 0..voiceCount()-1 (asserted).

#include "platform/math/Vec3.h"

#include <cstdint>
#include <string_view>

namespace rcsim::platform {

struct PcmData;

/// A backend's sample buffer; 0 is none.
using AudioBufferId = std::uint32_t;

struct VoiceParams {
    Vec3 direction;      ///< unit vector to the sound in listener space (x right, y up, z forward); zero = centred
    float gain = 1.0f;   ///< linear
    float pitch = 1.0f;  ///< playback-rate factor
    bool loop = false;   ///< wraps at the end of the buffer instead of stopping
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// For log lines and tests ("OpenAL", "null").
    virtual std::string_view name() const = 0;
    /// Sounds audible at once.
    virtual int voiceCount() const = 0;

    /// Copies the samples into a new buffer; 0 with a log line when the library refuses them.
    virtual AudioBufferId createBuffer(const PcmData& pcm) = 0;
    /// The buffer must not be playing on a voice.
    virtual void destroyBuffer(AudioBufferId buffer) = 0;

    /// Starts buffer on voice at offset (s into the buffer), replacing what the voice played.
    virtual void play(int voice, AudioBufferId buffer, double offset, const VoiceParams& params) = 0;
    /// New parameters for a playing voice.
    virtual void update(int voice, const VoiceParams& params) = 0;
    /// Silences the voice and detaches its buffer.
    virtual void stop(int voice) = 0;
    /// Gain applied after every voice, linear.
    virtual void setMasterGain(float gain) = 0;
};

}  // namespace rcsim::platform
