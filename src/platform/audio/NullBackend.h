#pragma once
// The backend used when no sound device opens (CI, headless) or when asked
// for: plays nothing, but keeps what each voice was told and which buffers
// exist, so the module's decisions can be checked. Destroying a buffer that a
// voice still plays is asserted, as OpenAL would refuse it.

#include "platform/audio/AudioBackend.h"

#include <cstddef>
#include <vector>

namespace rcsim::platform {

class NullBackend : public AudioBackend {
public:
    struct Voice {
        AudioBufferId buffer = 0;  ///< 0 while the voice is silent
        double startOffset = 0.0;  ///< s into the buffer where the last play() started
        VoiceParams params;        ///< the last play() or update()
        bool playing() const { return buffer != 0; }
    };

    explicit NullBackend(int voiceCount);

    std::string_view name() const override { return "null"; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    AudioBufferId createBuffer(const PcmData& pcm) override;
    void destroyBuffer(AudioBufferId buffer) override;
    void play(int voice, AudioBufferId buffer, double offset, const VoiceParams& params) override;
    void update(int voice, const VoiceParams& params) override;
    void stop(int voice) override;
    void setMasterGain(float gain) override { masterGain_ = gain; }

    const Voice& voice(int index) const;
    /// Voices playing now.
    int playingCount() const;
    /// Buffers created and not yet destroyed.
    std::size_t bufferCount() const { return buffers_.size(); }
    float masterGain() const { return masterGain_; }

private:
    Voice& slot(int index);

    std::vector<Voice> voices_;
    std::vector<AudioBufferId> buffers_;
    AudioBufferId nextBuffer_ = 1;
    float masterGain_ = 1.0f;
};

}  // namespace rcsim::platform
