/*
 * Plays the engine's voices through OpenAL sources. open() takes the device, the context and then
 * the sources into one State, so an early return releases whatever was already taken. Later calls
 * that reach OpenAL make this context current first, issue their commands and end with check(),
 * which collects the error they left. Buffers are listed in State from createBuffer() until
 * destroyBuffer(), and those still listed at the end are deleted with it.
 */
#include "platform/audio/OpenAlBackend.h"

#include "platform/Assert.h"
#include "platform/audio/PcmData.h"
#include "platform/io/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace rcsim::platform {

// Samples go to OpenAL as they lie in the file (little-endian); OpenAL expects native order.
static_assert(std::endian::native == std::endian::little, "16-bit samples would need swapping on this machine");

// Owner of the OpenAL handles. It may be half filled while open() runs, so the destructor tests
// each part before releasing it.
struct OpenAlBackend::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    std::vector<ALuint> sources;  ///< one per voice
    std::vector<ALuint> buffers;  ///< live buffers, deleted with the backend at the latest
    // Holds views, not copies, so the text passed to check() must outlive the State; the calls
    // here pass string literals.
    std::vector<std::string_view> loggedFailures;

    // Releases in dependency order. OpenAL refuses to delete a buffer attached to a source, so the
    // sources go first. The context is made non-current before it is destroyed, and the device
    // closes last because it cannot close while it has a context.
    ~State() {
        if (context != nullptr) {
            alcMakeContextCurrent(context);
            for (ALuint source : sources) alSourceStop(source);
            if (!sources.empty()) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
            if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }

    void makeCurrent() const {
        // The current context is shared by the process, so another backend may have replaced it
        // since the last call. The comparison skips the switch when nothing changed.
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    /// Logs the pending OpenAL error, once per operation; true when there was none.
    bool check(std::string_view operation) {
        // Reading the error also clears it. OpenAL keeps the first error until it is read, so one
        // check after several calls reports the earliest failure among them.
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR) return true;
        // Only the logging is limited to once per operation; repeated failures still return false.
        if (std::find(loggedFailures.begin(), loggedFailures.end(), operation) == loggedFailures.end()) {
            loggedFailures.push_back(operation);
            const ALchar* text = alGetString(error);
            Log::error("OpenAL: " + std::string(operation) + " failed: " + (text != nullptr ? text : "unknown error") +
                       " (logged once)");
        }
        return false;
    }

    // Maps a voice index to its OpenAL source name. Valid indices run from 0 to voiceCount() - 1,
    // and anything else trips the assertion.
    ALuint source(int voice) const {
        RCSIM_ASSERT(voice >= 0 && voice < static_cast<int>(sources.size()));
        return sources[static_cast<std::size_t>(voice)];
    }
};

namespace {

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Sends the full set of parameters to a source, for play() and update() alike. Non-finite input
// falls back per field: a direction component to 0, gain to 0 (silent), pitch to 1 (unchanged).
// Negative gain and pitch are raised to 0.
void applyParams(ALuint source, const VoiceParams& params) {
    // OpenAL looks along -z, so straight ahead, (0, 0, 1) in the engine, is sent as (0, 0, -1).
    alSource3f(source, AL_POSITION, finiteOr(params.direction.x, 0.0f), finiteOr(params.direction.y, 0.0f),
               -finiteOr(params.direction.z, 0.0f));
    alSourcef(source, AL_GAIN, std::max(finiteOr(params.gain, 0.0f), 0.0f));
    alSourcef(source, AL_PITCH, std::max(finiteOr(params.pitch, 1.0f), 0.0f));
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
}

std::optional<ALenum> formatOf(const PcmData& pcm) {
    if (pcm.channels == 1 && pcm.bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (pcm.channels == 1 && pcm.bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (pcm.channels == 2 && pcm.bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (pcm.channels == 2 && pcm.bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return std::nullopt;
}

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(const std::string& deviceName, int maxVoices) {
    auto state = std::make_unique<State>();
    state->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (state->device == nullptr) {
        Log::info("OpenAL: no device " + (deviceName.empty() ? std::string("(default)") : "'" + deviceName + "'") +
                  " could be opened");
        return nullptr;
    }
    // Asks for the name actually opened, since the request may have been empty for the default
    // device.
    const ALCchar* opened = alcGetString(state->device, ALC_DEVICE_SPECIFIER);
    state->deviceName = opened != nullptr ? opened : "";
    state->context = alcCreateContext(state->device, nullptr);
    // On failure the State goes out of scope here and its destructor closes the device, along with
    // the context if one was created.
    if (state->context == nullptr || alcMakeContextCurrent(state->context) == ALC_FALSE) {
        Log::warning("OpenAL: no context on device '" + state->deviceName + "'");
        return nullptr;
    }
    alGetError();  // start from a clean error state
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    // Sources are generated one at a time so that a device with a lower limit still gives what it
    // has: asked for 64 where 32 are possible, the pool ends up with 32. The failed attempt's
    // error is consumed by the test itself and does not leak into a later check().
    for (int i = 0; i < maxVoices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;  // the device has no more voices
        // Positions then count from the listener, which is what the listener-space directions in
        // VoiceParams need.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        state->sources.push_back(source);
    }
    if (state->sources.empty()) {
        Log::warning("OpenAL: device '" + state->deviceName + "' gives no voice");
        return nullptr;
    }
    Log::info("OpenAL: playing on '" + state->deviceName + "' with " + std::to_string(state->sources.size()) +
              " voices");
    return std::make_unique<OpenAlBackend>(Key{}, std::move(state));
}

// The constructor is public so that make_unique can call it, but Key and State are private types,
// which leaves open() as the way in.
OpenAlBackend::OpenAlBackend(Key, std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defaulted here, where State is complete; unique_ptr could not delete it from the header, which
// only declares it.
OpenAlBackend::~OpenAlBackend() = default;

int OpenAlBackend::voiceCount() const {
    return static_cast<int>(state_->sources.size());
}

const std::string& OpenAlBackend::deviceName() const {
    return state_->deviceName;
}

// Copies the samples into a new OpenAL buffer and returns its name as the id. Failure returns 0,
// which OpenAL never gives to a real buffer.
AudioBufferId OpenAlBackend::createBuffer(const PcmData& pcm) {
    const std::optional<ALenum> format = formatOf(pcm);
    // The size limit comes from ALsizei, a signed int: a larger size would not survive the cast
    // below.
    if (!format || pcm.bytes.empty() || pcm.bytes.size() > static_cast<std::size_t>(INT_MAX) || pcm.sampleRate <= 0) {
        Log::error("OpenAL: cannot make a buffer of " + std::to_string(pcm.bytes.size()) + " bytes, " +
                   std::to_string(pcm.channels) + " channel(s) of " + std::to_string(pcm.bitsPerSample) + " bits");
        return 0;
    }
    state_->makeCurrent();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!state_->check("alGenBuffers")) return 0;
    alBufferData(buffer, *format, pcm.bytes.data(), static_cast<ALsizei>(pcm.bytes.size()), pcm.sampleRate);
    if (!state_->check("alBufferData")) {
        // The name exists already but is not listed yet, so it has to be deleted here or nothing
        // would release it.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    state_->buffers.push_back(buffer);
    return buffer;
}

// Ids that are not listed, such as 0 or one already destroyed, are ignored.
void OpenAlBackend::destroyBuffer(AudioBufferId buffer) {
    const auto entry = std::find(state_->buffers.begin(), state_->buffers.end(), buffer);
    if (entry == state_->buffers.end()) return;
    state_->makeCurrent();
    state_->buffers.erase(entry);
    const ALuint name = buffer;
    alDeleteBuffers(1, &name);
    state_->check("alDeleteBuffers");
}

// Restarts the voice with a new buffer, whatever it was doing before.
void OpenAlBackend::play(int voice, AudioBufferId buffer, double offset, const VoiceParams& params) {
    const ALuint source = state_->source(voice);
    state_->makeCurrent();
    // OpenAL rejects a change of AL_BUFFER on a playing source, so the stop has to come first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    applyParams(source, params);
    // The offset refers to the attached buffer, so it follows AL_BUFFER. On a stopped source it is
    // kept and applied by alSourcePlay.
    alSourcef(source, AL_SEC_OFFSET, static_cast<float>(std::max(offset, 0.0)));
    alSourcePlay(source);
    state_->check("play");
}

// Changes how the voice sounds without touching its buffer or playback position.
void OpenAlBackend::update(int voice, const VoiceParams& params) {
    const ALuint source = state_->source(voice);
    state_->makeCurrent();
    applyParams(source, params);
    state_->check("update");
}

void OpenAlBackend::stop(int voice) {
    const ALuint source = state_->source(voice);
    state_->makeCurrent();
    alSourceStop(source);
    // Stopping alone leaves the buffer attached, and destroyBuffer() could then not delete it.
    alSourcei(source, AL_BUFFER, 0);
    state_->check("stop");
}

void OpenAlBackend::setMasterGain(float gain) {
    state_->makeCurrent();
    // A non-finite master gain becomes 1, unlike a voice's gain, which becomes 0.
    alListenerf(AL_GAIN, std::max(finiteOr(gain, 1.0f), 0.0f));
    state_->check("setMasterGain");
}

}  // namespace rcsim::platform
