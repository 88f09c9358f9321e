#pragma once
// Decoded PCM samples of a clip, interleaved frame by frame (left, right for
// stereo), in the order a WAV file stores them: 8-bit samples unsigned with
// silence at 128, 16-bit samples signed little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rcsim::platform {

struct PcmData {
    int channels = 0;                 ///< 1 mono, 2 stereo
    int bitsPerSample = 0;            ///< 8 or 16
    int sampleRate = 0;               ///< frames per second, Hz
    std::vector<std::uint8_t> bytes;  ///< whole frames only

    /// Bytes of one frame (one sample per channel); 0 for an empty description.
    int bytesPerFrame() const { return channels * (bitsPerSample / 8); }
    std::size_t frameCount() const {
        const int frameBytes = bytesPerFrame();
        return frameBytes > 0 ? bytes.size() / static_cast<std::size_t>(frameBytes) : 0;
    }
    /// s; 0 without a sample rate.
    double duration() const {
        return sampleRate > 0 ? static_cast<double>(frameCount()) / static_cast<double>(sampleRate) : 0.0;
    }
};

}  // namespace rcsim::platform
