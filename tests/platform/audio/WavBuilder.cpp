/*
 * Assembles WAV images in memory: fmt and data encode their bodies and pass them to chunk, which
 * appends to one byte buffer in call order, and bytes puts the RIFF header in front of a copy.
 * Nothing checks the order or number of chunks, so a test decides both.
 */
#include "WavBuilder.h"

namespace rcsim::test {

namespace {

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xff));
}

}  // namespace

WavBuilder& WavBuilder::fmt(const Format& format) {
    std::vector<std::uint8_t> body;
    // Stereo at 16 bits gives 2 * (16 / 8) = 4. An explicit 0 is kept, since value_or replaces an
    // absent value, not a zero.
    const auto blockAlign = format.blockAlign.value_or(static_cast<std::uint16_t>(format.channels * (format.bits / 8)));
    putU16(body, format.tag);
    putU16(body, format.channels);
    putU32(body, format.sampleRate);
    putU32(body, format.sampleRate * blockAlign);
    putU16(body, blockAlign);
    putU16(body, format.bits);
    return chunk("fmt ", std::move(body));
}

WavBuilder& WavBuilder::data(std::size_t count) {
    return chunk("data", pattern(count));
}

WavBuilder& WavBuilder::chunk(std::string_view id, std::vector<std::uint8_t> body,
                              std::optional<std::uint32_t> declaredLength) {
    chunks_.insert(chunks_.end(), id.begin(), id.end());
    putU32(chunks_, declaredLength.value_or(static_cast<std::uint32_t>(body.size())));
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The pad byte stays out of the length: a 3-byte body
    // declares 3 and takes up 4.
    if (body.size() % 2 != 0) chunks_.push_back(0);
    return *this;
}

std::vector<std::uint8_t> WavBuilder::bytes(std::optional<std::uint32_t> riffSize) const {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    // The 4 counts the WAVE tag; the RIFF id and this field are outside the size.
    putU32(out, riffSize.value_or(static_cast<std::uint32_t>(4 + chunks_.size())));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

std::vector<std::uint8_t> WavBuilder::pattern(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    // 251 is prime, so the pattern does not repeat in step with power-of-two block sizes and a
    // shifted copy shows up.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i % 251);
    return out;
}

std::vector<std::uint8_t> WavBuilder::pcm(int channels, int bits, int sampleRate, std::size_t frames) {
    const Format format{.channels = static_cast<std::uint16_t>(channels),
                        .sampleRate = static_cast<std::uint32_t>(sampleRate),
                        .bits = static_cast<std::uint16_t>(bits)};
    return WavBuilder().fmt(format).data(frames * static_cast<std::size_t>(channels * bits / 8)).bytes();
}

}  // namespace rcsim::test
