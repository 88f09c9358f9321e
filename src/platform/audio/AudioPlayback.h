#pragma once
// One sound a source is playing: its clip (the source's own, or a one-shot's)
// and its play clock. The Audio module advances the clock and ties the
// playback to a voice while it is loud enough to get one.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace rcsim::platform {

struct AudioPlayback {
    std::shared_ptr<AudioClip> clip;
    double time = 0.0;            ///< s into the clip
    float volumeScale = 1.0f;     ///< factor on the source's volume (one-shots)
    std::int64_t startFrame = 0;  ///< frame in which it started; its clock runs from the next frame on
    std::uint64_t serial = 0;     ///< given by the module when first seen; 0 = not yet
    int voice = -1;               ///< backend voice, -1 without one
};

}  // namespace rcsim::platform
