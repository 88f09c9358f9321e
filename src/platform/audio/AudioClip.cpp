/*
 * Turns WAV bytes into samples, on the calling thread for fromBytes and on the clip's own worker
 * for loadFile. Both routes meet in decode, and each way out of loadFrom stores one final state,
 * so a clip does not stay Loading once its worker returns.
 */
#include "platform/audio/AudioClip.h"

#include "platform/Assert.h"
#include "platform/audio/WavReader.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <utility>

namespace rcsim::platform {

AudioClip::AudioClip(Key, std::string name, AudioClipState state) : name_(std::move(name)), state_(state) {}

std::shared_ptr<AudioClip> AudioClip::fromBytes(std::string name, std::span<const std::uint8_t> bytes) {
    auto clip = std::make_shared<AudioClip>(Key{}, std::move(name), AudioClipState::Loading);
    clip->decode(bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file) {
    auto clip = std::make_shared<AudioClip>(Key{}, file.stem().string(), AudioClipState::Loading);
    // The worker gets the raw pointer, never an owner: the clip's destructor joins it, so the last
    // reference must not be dropped on the worker itself.
    AudioClip* target = clip.get();
    // Started only once the clip is fully built. The path is captured by value because the
    // caller's reference may be gone before the thread reads it.
    clip->worker_ = std::jthread([target, file] { target->loadFrom(file); });
    return clip;
}

const PcmData& AudioClip::pcm() const {
    RCSIM_ASSERT(isReady());
    return pcm_;
}

void AudioClip::decode(std::span<const std::uint8_t> bytes) {
    std::optional<PcmData> decoded = WavReader::read(bytes, name_);
    // The samples go in before the release store; in the other order, a thread that sees Ready
    // could read pcm_ while it is being written.
    if (decoded) pcm_ = std::move(*decoded);
    state_.store(decoded ? AudioClipState::Ready : AudioClipState::Failed, std::memory_order_release);
}

void AudioClip::loadFrom(const std::filesystem::path& file) {
    const std::optional<std::uintmax_t> size = FileIO::fileSize(file);
    // A file whose size can't be read passes this check, and readBytes decides.
    if (size && *size > kMaxFileBytes) {
        Log::warning("AudioClip: " + file.string() + " (" + std::to_string(*size) + " bytes) is larger than " +
                     std::to_string(kMaxFileBytes) + " bytes");
        state_.store(AudioClipState::Failed, std::memory_order_release);
        return;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = FileIO::readBytes(file);
    if (!bytes) {
        state_.store(AudioClipState::Failed, std::memory_order_release);
        return;
    }
    decode(*bytes);
}

}  // namespace rcsim::platform
