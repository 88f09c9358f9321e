#pragma once
// The audio engine module: picks a backend, and once per frame (preCull, after
// lateUpdate, so nodes have moved) runs every source's play clock, moves
// sources and the listener with their nodes, mixes each playing sound (see
// VoiceMix.h) and shares the backend's voices among them by priority (see
// AudioSource.h). Add it before creating sources and listeners:
//
//   auto& audio = engine.addModule<Audio>(AudioOptions{.forceNullBackend = headless});
//
// Backend: OpenAL when its device opens (options.deviceName, or the default
// device), else the null backend with a log line; forceNullBackend skips
// OpenAL altogether. Clips are uploaded to the backend the first time they
// play and released once no one holds the clip any more.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/VoiceMix.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Handle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class AudioClip;
class AudioListener;
class AudioSource;
struct AudioPlayback;

struct AudioOptions {
    bool forceNullBackend = false;  ///< never open a device (tests, headless runs)
    int maxVoices = 32;             ///< sounds heard at once, at most (OpenAL may give fewer)
    std::string deviceName = {};    ///< OpenAL device; empty: the default one
};

class Audio : public EngineModule {
public:
    explicit Audio(Engine& engine, AudioOptions options = {});
    ~Audio() override;
    std::string_view name() const override { return "Audio"; }

    AudioBackend& backend() { return *backend_; }
    /// True when the null backend plays (no device, or forced).
    bool isNullBackend() const { return nullBackend_; }

    /// Gain on everything, 0..1 (clamped; non-finite refused with a log line).
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);

    void preCull() override;

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Candidate {
        AudioPlayback* playback;
        VoiceParams params;
        int priority;
        std::size_t order;  ///< registration order of the source, for ties
    };
    struct CachedBuffer {
        std::weak_ptr<AudioClip> clip;
        AudioBufferId buffer;  ///< 0: the backend refused the clip (not retried)
    };

    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);

    ListenerPose trackListener(float dt);
    void collect(AudioSource& source, std::size_t order);
    void assignVoices();
    AudioBufferId bufferFor(const std::shared_ptr<AudioClip>& clip);
    void releaseUnusedBuffers();

    std::unique_ptr<AudioBackend> backend_;
    bool nullBackend_ = false;
    float masterVolume_ = 1.0f;

    std::vector<Handle<AudioSource>> sources_;  ///< registration order
    std::vector<Handle<AudioListener>> listeners_;
    Handle<AudioListener> trackedListener_;  ///< the one lastListenerPosition_ belongs to
    Vec3 lastListenerPosition_;

    std::vector<std::uint64_t> voiceOwners_;  ///< serial of the playback on each voice; 0 = free
    std::vector<char> claimed_;               ///< per voice, this frame
    std::vector<Candidate> candidates_;       ///< this frame's playing sounds, capacity kept
    std::vector<CachedBuffer> buffers_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace rcsim::platform
