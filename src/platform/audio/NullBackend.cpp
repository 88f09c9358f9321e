/*
 * Makes no sound and only records what each voice was last told to play. No code here runs time
 * forward, so a voice keeps its buffer until stop or another play. A buffer has to be created
 * before play and be off every voice before it is destroyed; assertions check both.
 */
#include "platform/audio/NullBackend.h"

#include "platform/Assert.h"
#include "platform/audio/PcmData.h"

#include <algorithm>

namespace rcsim::platform {

// A negative count gives no voices; cast directly, it would become a huge size.
NullBackend::NullBackend(int voiceCount) : voices_(static_cast<std::size_t>(std::max(voiceCount, 0))) {}

AudioBufferId NullBackend::createBuffer(const PcmData& pcm) {
    RCSIM_ASSERT(pcm.frameCount() > 0);
    buffers_.push_back(nextBuffer_);
    // Ids count upwards, so a destroyed buffer's id is not handed out to the next one.
    return nextBuffer_++;
}

void NullBackend::destroyBuffer(AudioBufferId buffer) {
    RCSIM_ASSERT(std::none_of(voices_.begin(), voices_.end(), [buffer](const Voice& v) { return v.buffer == buffer; }));
    std::erase(buffers_, buffer);
}

void NullBackend::play(int voice, AudioBufferId buffer, double offset, const VoiceParams& params) {
    RCSIM_ASSERT(std::find(buffers_.begin(), buffers_.end(), buffer) != buffers_.end());
    Voice& target = slot(voice);
    target.buffer = buffer;
    target.startOffset = offset;
    target.params = params;
}

void NullBackend::update(int voice, const VoiceParams& params) {
    Voice& target = slot(voice);
    RCSIM_ASSERT(target.playing());
    target.params = params;
}

void NullBackend::stop(int voice) {
    // Only the buffer is cleared; the offset and parameters of the last sound stay readable.
    slot(voice).buffer = 0;
}

const NullBackend::Voice& NullBackend::voice(int index) const {
    RCSIM_ASSERT(index >= 0 && index < voiceCount());
    return voices_[static_cast<std::size_t>(index)];
}

NullBackend::Voice& NullBackend::slot(int index) {
    RCSIM_ASSERT(index >= 0 && index < voiceCount());
    return voices_[static_cast<std::size_t>(index)];
}

int NullBackend::playingCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing(); }));
}

}  // namespace rcsim::platform
