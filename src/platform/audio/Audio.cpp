/*
 * Mixes the registered sounds once per frame and shares a limited number of backend voices among
 * them. preCull takes the listener's pose, lets each active source advance and offer its sounds as
 * candidates, then gives the voices to the best-ranked ones. A voice belongs to the sound whose
 * serial stands in voiceOwners_, where 0 means free. Clip buffers are cached and destroyed once
 * their clip is gone. Without a device a null backend takes the same calls.
 */
#include "platform/audio/Audio.h"

#include "platform/Assert.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullBackend.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

Audio::Audio(Engine& engine, AudioOptions options) : EngineModule(engine) {
    const int maxVoices = std::max(options.maxVoices, 1);
    if (!options.forceNullBackend) backend_ = OpenAlBackend::open(options.deviceName, maxVoices);
    if (backend_ == nullptr) {
        if (!options.forceNullBackend) Log::info("Audio: no sound device; sounds are mixed but not heard");
        backend_ = std::make_unique<NullBackend>(maxVoices);
        nullBackend_ = true;
    }
    // The tables follow the count the backend reports, which need not be the one asked for.
    const auto voices = static_cast<std::size_t>(backend_->voiceCount());
    voiceOwners_.assign(voices, 0);
    claimed_.assign(voices, 0);
}

Audio::~Audio() {
    // Voices stop before the buffers they may be playing are destroyed.
    for (std::size_t voice = 0; voice < voiceOwners_.size(); ++voice)
        if (voiceOwners_[voice] != 0) backend_->stop(static_cast<int>(voice));
    for (const CachedBuffer& cached : buffers_)
        if (cached.buffer != 0) backend_->destroyBuffer(cached.buffer);
}

void Audio::setMasterVolume(float volume) {
    // Clamping is no cure for NaN, so such a value is refused and the previous volume stays.
    if (!std::isfinite(volume)) {
        Log::warning("Audio: a non-finite master volume is refused");
        return;
    }
    masterVolume_ = mathf::clamp01(volume);
}

void Audio::addSource(AudioSource& source) {
    sources_.push_back(source.handle<AudioSource>());
}

void Audio::removeSource(AudioSource& source) {
    std::erase(sources_, source.handle<AudioSource>());
}

void Audio::addListener(AudioListener& listener) {
    listeners_.push_back(listener.handle<AudioListener>());
}

void Audio::removeListener(AudioListener& listener) {
    std::erase(listeners_, listener.handle<AudioListener>());
}

// --- per frame -------------------------------------------------------------------------------

void Audio::preCull() {
    const float dt = engine().time().unscaledDeltaTime();
    const std::int64_t frame = engine().time().frameCount();
    const ListenerPose listener = trackListener(dt);
    backend_->setMasterGain(masterVolume_);
    candidates_.clear();
    for (std::size_t order = 0; order < sources_.size(); ++order) {
        AudioSource* source = sources_[order].get();
        if (source == nullptr || !source->isActiveAndEnabled()) continue;
        // Tracking comes before the playback check, so it goes on while the source has nothing to
        // play.
        source->trackNode(dt);
        if (!source->hasPlayback()) continue;
        source->mix_ = mixVoice(listener, source->voiceInput());
        // Mixing and advancing do not depend on having a voice; a sound that gains one later is
        // started from playback.time.
        source->advance(dt, source->mix_.pitch, frame);
        collect(*source, order);
    }
    assignVoices();
    // Must follow assignVoices, which silences the voices of ended sounds; otherwise a buffer
    // could be destroyed while a voice still plays it.
    releaseUnusedBuffers();
}

ListenerPose Audio::trackListener(float dt) {
    // The first active listener in order of registration wins.
    const auto active = std::find_if(listeners_.begin(), listeners_.end(), [](const Handle<AudioListener>& listener) {
        return listener && listener->isActiveAndEnabled();
    });
    if (active == listeners_.end()) {
        trackedListener_.reset();
        return ListenerPose{};
    }
    const Node& node = (*active)->node();
    ListenerPose pose;
    pose.position = node.position();
    pose.rotation = node.rotation();
    // A listener that was not tracked in the last frame gets no velocity from this, since the jump
    // from another listener's position would look like motion. A move of 0.5 in 0.02 s gives 25
    // per second.
    if (trackedListener_ == *active && dt > 0.0f) pose.velocity = (pose.position - lastListenerPosition_) / dt;
    trackedListener_ = *active;
    lastListenerPosition_ = pose.position;
    return pose;
}

void Audio::collect(AudioSource& source, std::size_t order) {
    // A paused source offers no candidates, so assignVoices takes its voices away.
    if (source.paused_) return;
    const auto add = [&](AudioPlayback& playback, bool loop) {
        if (!playback.clip->isReady()) return;
        // Serial 0 marks a sound that has not been numbered yet; it gets its number when first
        // offered and keeps it.
        if (playback.serial == 0) playback.serial = nextSerial_++;
        const VoiceParams params{.direction = source.mix_.direction,
                                 .gain = source.mix_.gain * playback.volumeScale,
                                 .pitch = source.mix_.pitch,
                                 .loop = loop};
        // The candidate points at the source's own playback, so these must not move until
        // assignVoices has run.
        candidates_.push_back(Candidate{&playback, params, source.priority_, order});
    };
    if (source.main_) add(*source.main_, source.loop_);
    for (AudioPlayback& shot : source.oneShots_) add(shot, false);
}

void Audio::assignVoices() {
    // Lower priority numbers win, and ties go to the source registered earlier. With two voices
    // and priorities 128, 0, 128, the second source and the first are heard.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    const std::size_t heard = std::min(candidates_.size(), voiceOwners_.size());
    std::fill(claimed_.begin(), claimed_.end(), 0);
    // Sounds that keep their voice claim it; the others lose it.
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        AudioPlayback& playback = *candidates_[i].playback;
        // A paused sound keeps its old voice number while the voice may pass to another, so the
        // serial shows whether it is still its own.
        const bool keeps = i < heard && playback.voice >= 0 &&
                           voiceOwners_[static_cast<std::size_t>(playback.voice)] == playback.serial;
        if (keeps)
            claimed_[static_cast<std::size_t>(playback.voice)] = 1;
        else
            playback.voice = -1;
    }
    // Voices nobody claimed (ended, stopped, destroyed or outranked sounds) go silent first ...
    for (std::size_t voice = 0; voice < voiceOwners_.size(); ++voice) {
        if (claimed_[voice] != 0 || voiceOwners_[voice] == 0) continue;
        backend_->stop(static_cast<int>(voice));
        voiceOwners_[voice] = 0;
    }
    // ... so every heard sound without a voice finds a free one.
    std::size_t nextFree = 0;
    for (std::size_t i = 0; i < heard; ++i) {
        Candidate& candidate = candidates_[i];
        AudioPlayback& playback = *candidate.playback;
        if (playback.voice >= 0) {
            // A kept voice only gets new parameters, so the sound runs on without a restart.
            backend_->update(playback.voice, candidate.params);
            continue;
        }
        const AudioBufferId buffer = bufferFor(playback.clip);
        // Without a buffer the sound takes no voice and stays at -1.
        if (buffer == 0) continue;
        while (voiceOwners_[nextFree] != 0) ++nextFree;
        // No more sounds are heard than there are voices, and outranked ones have given theirs
        // back, so a free one is left. This loop frees none, so nextFree only moves forward.
        RCSIM_ASSERT(nextFree < voiceOwners_.size());
        voiceOwners_[nextFree] = playback.serial;
        playback.voice = static_cast<int>(nextFree);
        backend_->play(playback.voice, buffer, playback.time, candidate.params);
    }
}

AudioBufferId Audio::bufferFor(const std::shared_ptr<AudioClip>& clip) {
    // Compares ownership, not addresses, so a new clip at the address of a destroyed one is not
    // taken for it.
    for (const CachedBuffer& cached : buffers_)
        if (!cached.clip.owner_before(clip) && !clip.owner_before(cached.clip)) return cached.buffer;
    // A result of 0 is cached too, so such a clip is not uploaded again each frame.
    buffers_.push_back(CachedBuffer{clip, backend_->createBuffer(clip->pcm())});
    return buffers_.back().buffer;
}

void Audio::releaseUnusedBuffers() {
    for (std::size_t i = 0; i < buffers_.size();) {
        if (!buffers_[i].clip.expired()) {
            ++i;
            continue;
        }
        if (buffers_[i].buffer != 0) backend_->destroyBuffer(buffers_[i].buffer);
        // The last entry fills the gap, and i stays put so that this entry is checked next.
        buffers_[i] = std::move(buffers_.back());
        buffers_.pop_back();
    }
}

}  // namespace rcsim::platform
