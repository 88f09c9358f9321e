/*
 * Holds an emitter's settings and play clocks. Calls such as play and stop only create or drop
 * playbacks here; no backend is touched. For the module, trackNode takes the node's position and
 * velocity, voiceInput packs them with the settings, and advance moves the clocks by the pitch it
 * is handed. trackNode has to run before voiceInput, or the mix is based on the previous frame's
 * position. One paused_ flag covers the main clip and the one-shots together.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace rcsim::platform {

// Members missing from this list take their defaults, so a new setting has to be added here by
// hand or copies silently lose it.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable(other),
      clip_(other.clip_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_),
      mute_(other.mute_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      spatialBlend_(other.spatialBlend_),
      dopplerLevel_(other.dopplerLevel_),
      priority_(other.priority_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_) {}

// Setters ask this before clamping because NaN passes through std::clamp and std::max unchanged.
// On false they keep the old value.
bool AudioSource::acceptFinite(float value, std::string_view what) const {
    if (std::isfinite(value)) return true;
    Log::warning("AudioSource on '" + node().name() + "': " + std::string(what) + " " + TextNumbers::format(value) +
                 " refused");
    return false;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    main_.reset();
}

void AudioSource::setVolume(float volume) {
    if (acceptFinite(volume, "volume")) volume_ = mathf::clamp01(volume);
}

void AudioSource::setPitch(float pitch) {
    if (acceptFinite(pitch, "pitch")) pitch_ = std::clamp(pitch, 0.0f, kMaxPitch);
}

void AudioSource::setSpatialBlend(float blend) {
    if (acceptFinite(blend, "spatial blend")) spatialBlend_ = mathf::clamp01(blend);
}

void AudioSource::setDopplerLevel(float level) {
    if (acceptFinite(level, "Doppler level")) dopplerLevel_ = std::clamp(level, 0.0f, kMaxDopplerLevel);
}

void AudioSource::setPriority(int priority) {
    priority_ = std::clamp(priority, 0, kMaxPriority);
}

// Not compared with maxDistance_, so the two distances can be set in either order.
void AudioSource::setMinDistance(float distance) {
    if (acceptFinite(distance, "min distance")) minDistance_ = std::max(distance, 0.0f);
}

void AudioSource::setMaxDistance(float distance) {
    if (acceptFinite(distance, "max distance")) maxDistance_ = std::max(distance, 0.0f);
}

void AudioSource::play() {
    if (clip_ == nullptr || clip_->isFailed()) {
        Log::warning("AudioSource on '" + node().name() + "': play() " +
                     (clip_ == nullptr ? std::string("without a clip")
                                       : "with clip '" + clip_->name() + "', which failed to load"));
        return;
    }
    // A whole new playback also resets serial to 0 and voice to -1, so a restart counts as a new
    // sound to the module. A clip still Loading is accepted; if it fails later, advancePlayback
    // drops it.
    main_ = AudioPlayback{.clip = clip_, .startFrame = engine().time().frameCount()};
    paused_ = false;
}

void AudioSource::stop() {
    main_.reset();
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    // Without this check, pausing a stopped source would leave the flag set and hold back a later
    // one-shot, since playOneShot does not clear it.
    if (hasPlayback()) paused_ = true;
}

void AudioSource::unpause() {
    paused_ = false;
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (clip == nullptr || clip->isFailed()) {
        Log::warning("AudioSource on '" + node().name() + "': playOneShot() " +
                     (clip == nullptr ? std::string("without a clip")
                                      : "with clip '" + clip->name() + "', which failed to load"));
        return;
    }
    if (!acceptFinite(volumeScale, "one-shot volume scale")) return;
    oneShots_.push_back(AudioPlayback{.clip = std::move(clip),
                                      .volumeScale = std::max(volumeScale, 0.0f),
                                      .startFrame = engine().time().frameCount()});
}

bool AudioSource::isPlaying() const {
    return !paused_ && hasPlayback();
}

float AudioSource::time() const {
    return main_ ? static_cast<float>(main_->time) : 0.0f;
}

void AudioSource::awake() {
    if (Audio* audio = engine().module<Audio>())
        audio->addSource(*this);
    else
        Log::warning("AudioSource on '" + node().name() + "': the engine has no Audio module; it stays silent");
}

void AudioSource::onEnable() {
    if (playOnAwake_ && clip_ != nullptr) play();
}

void AudioSource::onDisable() {
    stop();
    tracked_ = false;  // no velocity from a position that went stale while disabled
}

void AudioSource::onDestroy() {
    if (Audio* audio = engine().module<Audio>()) audio->removeSource(*this);
}

void AudioSource::trackNode(float dt) {
    const Vec3 position = node().position();
    // A node that goes from x = 10 to x = 10.5 m with dt 0.1 s gets 5 m/s along x. A jump to a new
    // place counts as speed too, for that one frame.
    velocity_ = tracked_ && dt > 0.0f ? Vec3((position - position_) / dt) : Vec3::zero();
    position_ = position;
    tracked_ = true;
}

VoiceInput AudioSource::voiceInput() const {
    return VoiceInput{.position = position_,
                      .velocity = velocity_,
                      .volume = mute_ ? 0.0f : volume_,
                      .pitch = pitch_,
                      .spatialBlend = spatialBlend_,
                      .dopplerLevel = dopplerLevel_,
                      .minDistance = minDistance_,
                      .maxDistance = maxDistance_};
}

void AudioSource::advance(float dt, float pitch, std::int64_t frame) {
    if (paused_) return;
    // With dt 0.02 s and pitch 1.5 the clocks move 0.03 s; at pitch 0 they stand still and the
    // sound does not end.
    const double seconds = static_cast<double>(dt) * static_cast<double>(pitch);
    if (main_ && !advancePlayback(*main_, seconds, frame, loop_)) main_.reset();
    std::erase_if(oneShots_, [&](AudioPlayback& shot) { return !advancePlayback(shot, seconds, frame, false); });
}

bool AudioSource::advancePlayback(AudioPlayback& playback, double seconds, std::int64_t frame, bool loop) const {
    const AudioClip& clip = *playback.clip;
    if (clip.isFailed()) {
        Log::warning("AudioSource on '" + node().name() + "': clip '" + clip.name() +
                     "' failed to load; it does not play");
        return false;
    }
    if (!clip.isReady()) return true;  // waits at time 0
    // The step of the starting frame covers time before play() was called, so counting it would
    // skip the beginning. Started in frame 10, a ready clip is still at 0 in frame 10 and first
    // moves in frame 11.
    if (frame > playback.startFrame) playback.time += seconds;
    const double length = clip.length();
    if (playback.time < length) return true;
    if (!loop) return false;
    // The remainder keeps the overshoot, so the loop stays in time: 2.5 s into a 2 s clip becomes
    // 0.5 s. It also copes with a step longer than the clip, where 7.5 s becomes 1.5 s.
    playback.time = std::fmod(playback.time, length);
    return true;
}

}  // namespace rcsim::platform
