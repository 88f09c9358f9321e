#pragma once
// WAV files made in code for the audio tests: a RIFF/WAVE writer whose every
// field can be set wrong on purpose.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rcsim::test {

class WavBuilder {
public:
    struct Format {
        std::uint16_t tag = 1;
        std::uint16_t channels = 1;
        std::uint32_t sampleRate = 8000;  ///< Hz
        std::uint16_t bits = 16;
        std::optional<std::uint16_t> blockAlign = {};  ///< default: channels × bits / 8
    };

    /// A 16-byte "fmt " chunk.
    WavBuilder& fmt(const Format& format);
    /// A "data" chunk of count bytes of a known pattern (byte i = i mod 251).
    WavBuilder& data(std::size_t count);
    /// Any chunk; declaredLength replaces the true body length in its header.
    WavBuilder& chunk(std::string_view id, std::vector<std::uint8_t> body,
                      std::optional<std::uint32_t> declaredLength = std::nullopt);

    /// The file; riffSize replaces the true RIFF size.
    std::vector<std::uint8_t> bytes(std::optional<std::uint32_t> riffSize = std::nullopt) const;

    /// The bytes data(count) writes.
    static std::vector<std::uint8_t> pattern(std::size_t count);
    /// A valid PCM file of frames sample frames.
    static std::vector<std::uint8_t> pcm(int channels, int bits, int sampleRate, std::size_t frames);

private:
    std::vector<std::uint8_t> chunks_;
};

}  // namespace rcsim::test
