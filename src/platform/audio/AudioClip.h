#pragma once
// A sound: PCM samples decoded from a WAV file (see WavReader.h), shared by
// the sources that play it.
//
// fromBytes decodes at once. loadFile returns at once with a clip that is
// Loading; a worker thread owned by the clip reads and decodes the file and
// then publishes Ready or Failed (release), which the main thread reads with
// state() (acquire). The samples and their description may be read only once
// the clip is Ready. A clip destroyed while loading waits for its worker.
// A bad or missing file gives a Failed clip and a log line.

#include "platform/audio/PcmData.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace rcsim::platform {

enum class AudioClipState : std::uint8_t { Loading, Ready, Failed };

class AudioClip {
    struct Key {};

public:
    /// Files larger than this are refused before they are read.
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;  ///< bytes

    /// Decoded now: Ready, or Failed with a log line.
    static std::shared_ptr<AudioClip> fromBytes(std::string name, std::span<const std::uint8_t> bytes);
    /// Loading; decoded on a worker thread. The name is the file's stem.
    static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file);

    AudioClip(Key, std::string name, AudioClipState state);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    AudioClipState state() const { return state_.load(std::memory_order_acquire); }
    bool isReady() const { return state() == AudioClipState::Ready; }
    bool isFailed() const { return state() == AudioClipState::Failed; }

    // Zero until the clip is Ready.
    double length() const { return isReady() ? pcm_.duration() : 0.0; }  ///< s
    int channels() const { return isReady() ? pcm_.channels : 0; }
    int frequency() const { return isReady() ? pcm_.sampleRate : 0; }  ///< Hz
    /// Sample frames (one sample per channel).
    std::size_t samples() const { return isReady() ? pcm_.frameCount() : 0; }
    /// The samples; only for a Ready clip (asserted).
    const PcmData& pcm() const;

private:
    void decode(std::span<const std::uint8_t> bytes);
    void loadFrom(const std::filesystem::path& file);

    std::string name_;
    PcmData pcm_;  ///< written before state_ turns Ready, never after
    std::atomic<AudioClipState> state_;
    std::jthread worker_;  ///< last: joined before the fields it writes go away
};

}  // namespace rcsim::platform
