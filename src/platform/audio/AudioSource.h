#pragma once
// A sound emitter at its node: plays its clip (looping or once) and any number
// of one-shots, heard through the Audio module (which must be added before the
// source is created). Its position follows the node every frame.
//
// States: stopped → play() → playing → pause() → paused → unpause() → playing;
// stop() from any state. play() restarts the clip from 0; a non-looping clip
// stops by itself once its length has played. The play clock runs on the
// engine's unscaled frame time (audio does not slow down with the time scale)
// times the effective pitch, Doppler included; it starts with the frame after
// the one in which play() was called. A clip still loading keeps the source
// playing at time 0 until it is ready; one that fails is dropped with a log
// line. Pause and stop cover the one-shots too; a one-shot started while paused
// waits for unpause(). Disabling the source stops it. Muting keeps the clocks
// running silently.
//
// Play on awake: a source with playOnAwake set calls play() each time it starts
// running (its first enable after awake, and every re-enable), when it has a
// clip. Content uses it for sounds that play as long as their object exists
// (a model's engine loop), so no code has to start them.
//
// Priority: OpenAL has none, so the module uses it to share the backend's
// voices: when more sounds play than there are voices, those with the larger
// priority value (less important; ties: the later registered source) are not
// heard, while their clocks go on; they get a voice back, at their current
// time, as soon as one is free.
//
// Roll-off is linear between minDistance and maxDistance (see VoiceMix.h).
// Setters clamp into the documented ranges and refuse non-finite values with a
// log line.

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/VoiceMix.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class AudioSource : public Cloneable<AudioSource> {
public:
    static constexpr float kMaxPitch = 3.0f;
    static constexpr float kMaxDopplerLevel = 5.0f;
    static constexpr int kMaxPriority = 256;  ///< least important; 0 is the most important
    static constexpr int kDefaultPriority = 128;

    AudioSource() = default;
    /// Copies the clip and the settings; the copy starts stopped (its own enable plays it with playOnAwake).
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Stops the playing clip (one-shots go on).
    void setClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    /// Starts the clip whenever the source starts running (see the file comment).
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    /// 0..1, linear.
    float volume() const { return volume_; }
    void setVolume(float volume);
    /// Playback-rate factor 0..kMaxPitch (1 = as recorded).
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    /// 0 = 2D (no distance attenuation, no direction) .. 1 = fully positional.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    /// 0 = no Doppler shift, 1 = physical, up to kMaxDopplerLevel.
    float dopplerLevel() const { return dopplerLevel_; }
    void setDopplerLevel(float level);
    /// 0 (most important) .. kMaxPriority; see the file comment.
    int priority() const { return priority_; }
    void setPriority(int priority);
    /// Full volume up to this distance, m (≥ 0).
    float minDistance() const { return minDistance_; }
    void setMinDistance(float distance);
    /// Silent from this distance on, m (≥ 0; not beyond minDistance: silent beyond minDistance).
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float distance);

    /// Starts the clip from 0 (restarts it when playing or paused); a log line and nothing else without a
    /// clip or with a failed one.
    void play();
    /// Stops the clip and every one-shot; time() returns to 0.
    void stop();
    /// Freezes the clip and the one-shots (nothing to pause: no effect).
    void pause();
    void unpause();
    /// Plays clip once over whatever plays, at volume × volumeScale (≥ 0), without touching the source's clip.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    /// The clip or a one-shot is playing (paused: false).
    bool isPlaying() const;
    /// Position in the playing or paused clip, s; 0 when stopped.
    float time() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Audio;

    /// Refuses a non-finite value with a log line.
    bool acceptFinite(float value, std::string_view what) const;
    /// Position and velocity of the node for this frame (dt in s; no velocity for dt 0 or a first frame).
    void trackNode(float dt);
    bool hasPlayback() const { return main_.has_value() || !oneShots_.empty(); }
    VoiceInput voiceInput() const;
    /// Runs the clocks by dt (s) × pitch, ending or wrapping them.
    void advance(float dt, float pitch, std::int64_t frame);
    /// Advances one playback; false once it has ended.
    bool advancePlayback(AudioPlayback& playback, double seconds, std::int64_t frame, bool loop) const;

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    float dopplerLevel_ = 1.0f;
    int priority_ = kDefaultPriority;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;

    // Playback state: not copied.
    std::optional<AudioPlayback> main_;
    std::vector<AudioPlayback> oneShots_;
    bool paused_ = false;
    Vec3 position_;  ///< m, world, this frame
    Vec3 velocity_;  ///< m/s, world
    bool tracked_ = false;
    VoiceMix mix_;  ///< this frame's mix, for the voices
};

}  // namespace rcsim::platform
