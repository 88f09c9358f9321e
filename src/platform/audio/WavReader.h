#pragma once
// Reads a RIFF/WAVE file held in memory into PcmData.
//
// Accepted: "RIFF" <size> "WAVE", then chunks of <4-byte id> <u32 little-endian length> <body>, each body
// padded to an even length. The first "fmt " chunk (at least 16 bytes: u16 format tag, u16 channels,
// u32 sample rate, u32 byte rate, u16 block align, u16 bits per sample) must describe integer PCM:
// format tag 1, or 0xFFFE (extensible) with the PCM sub-format; 1 or 2 channels; 8 or 16 bits; a sample
// rate of 1..kMaxSampleRate Hz; block align = channels × bits / 8. The first "data" chunk holds the
// samples; a trailing partial frame is dropped. Other chunks are skipped; chunks past the RIFF size are
// ignored, and the byte rate is not trusted.
//
// Refused with a log line naming the clip: a short or non-RIFF/WAVE header, any chunk whose length runs
// past the end of the data, a missing "fmt " or "data" chunk, an unsupported or inconsistent format, a
// data chunk without one whole frame. Every length is checked before anything is allocated.

#include "platform/audio/PcmData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rcsim::platform {

class WavReader {
public:
    static constexpr int kMaxSampleRate = 384000;  ///< Hz

    /// The samples, or nullopt with a log line; name is for that line.
    static std::optional<PcmData> read(std::span<const std::uint8_t> bytes, std::string_view name);
};

}  // namespace rcsim::platform
