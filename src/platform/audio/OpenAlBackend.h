#pragma once
// The OpenAL Soft backend: one device and context, a fixed pool of sources as
// voices, one buffer per clip. Every source is listener-relative, the distance
// model is off and the Doppler factor is 0, because gain, pitch and direction
// come in already mixed (see VoiceMix.h). OpenAL's right-handed axes are hidden
// here: a direction (x, y, z) of the engine is OpenAL's (x, y, -z).
//
// Stereo buffers play unpanned (OpenAL spatialises mono buffers only). Failed
// OpenAL calls are logged once per kind of operation. The context is made
// current on every call, so two engines may each own one.

#include "platform/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace rcsim::platform {

class OpenAlBackend : public AudioBackend {
    struct State;
    struct Key {};

public:
    /// Opens the device (empty name: the default one) with up to maxVoices voices; null with a log line when
    /// no device, context or voice can be had.
    static std::unique_ptr<OpenAlBackend> open(const std::string& deviceName, int maxVoices);
    OpenAlBackend(Key, std::unique_ptr<State> state);
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    std::string_view name() const override { return "OpenAL"; }
    int voiceCount() const override;
    AudioBufferId createBuffer(const PcmData& pcm) override;
    void destroyBuffer(AudioBufferId buffer) override;
    void play(int voice, AudioBufferId buffer, double offset, const VoiceParams& params) override;
    void update(int voice, const VoiceParams& params) override;
    void stop(int voice) override;
    void setMasterGain(float gain) override;

    /// The device's name as OpenAL reports it.
    const std::string& deviceName() const;

private:
    std::unique_ptr<State> state_;
};

}  // namespace rcsim::platform
