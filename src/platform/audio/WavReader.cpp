/*
 * Checks a WAV image in memory and copies its samples out. decode() tests the RIFF header, lets
 * findChunks() locate the format and sample chunks, has parseFormat() validate the first and then
 * copies whole frames from the second. The helpers only view the caller's bytes and report failure
 * through a shared error text, which read() logs in one place.
 */
#include "platform/audio/WavReader.h"

#include "platform/io/Log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace rcsim::platform {

namespace {

// "RIFF", the 4-byte size and "WAVE"; the first chunk starts right after.
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFmtBytes = 16;
// The extensible layout puts its 16-byte sub-format GUID at offset 24, so it ends at 40.
constexpr std::size_t kExtensibleFmtBytes = 40;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
/// Bytes 2..15 of the PCM sub-format GUID (00000001-0000-0010-8000-00AA00389B71); bytes 0..1 hold the tag.
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembles the value byte by byte, so neither alignment nor machine byte order matters: 0x44 0xAC
// gives 0xAC44 = 44100. The caller must make sure that both bytes exist.
std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// An id is four letters; the fifth array element is the literal's terminator and is not compared.
bool idAt(std::span<const std::uint8_t> bytes, std::size_t at, const char (&id)[5]) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// Unprintable bytes become '?' so that a damaged id cannot garble the log line.
std::string idText(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), 4);
    for (char& c : text)
        if (c < 0x20 || c > 0x7e) c = '?';
    return text;
}

struct Format {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
};

/// The format of a "fmt " chunk body, or an error text.
std::optional<Format> parseFormat(std::span<const std::uint8_t> body, std::string& error) {
    if (body.size() < kFmtBytes) {
        error = "fmt chunk of " + std::to_string(body.size()) + " bytes is shorter than 16";
        return std::nullopt;
    }
    const std::uint16_t tag = u16At(body, 0);
    const std::uint16_t channels = u16At(body, 2);
    const std::uint32_t sampleRate = u32At(body, 4);
    const std::uint16_t blockAlign = u16At(body, 12);
    const std::uint16_t bits = u16At(body, 14);
    bool pcm = tag == kFormatPcm;
    // The size test comes first because the GUID comparison reads up to byte 39: the tag at 24 and
    // 25, then the 14 tail bytes from 26.
    if (tag == kFormatExtensible && body.size() >= kExtensibleFmtBytes)
        pcm = u16At(body, 24) == kFormatPcm && std::equal(kPcmGuidTail.begin(), kPcmGuidTail.end(), body.begin() + 26);
    // The first failing test supplies the error, so later ones may rely on earlier ones. An
    // extensible format with another sub-format is reported by its outer tag, 65534.
    if (!pcm) {
        error = "format tag " + std::to_string(tag) + " is not integer PCM";
    } else if (channels == 0) {
        error = "the format has no channels";
    } else if (channels > 2) {
        error = std::to_string(channels) + " channels (only mono and stereo are played)";
    } else if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples (only 8 and 16 bits are read)";
    } else if (sampleRate == 0 || sampleRate > static_cast<std::uint32_t>(WavReader::kMaxSampleRate)) {
        error = "sample rate " + std::to_string(sampleRate) + " Hz is outside 1.." +
                std::to_string(WavReader::kMaxSampleRate);
    } else if (blockAlign != channels * (bits / 8)) {
        error = "block align " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                " channel(s) of " + std::to_string(bits) + " bits";
    } else {
        // The rate was limited to kMaxSampleRate above, so the cast to int cannot overflow.
        return Format{channels, bits, static_cast<int>(sampleRate)};
    }
    return std::nullopt;
}

// Views into the caller's bytes. The flags tell a missing chunk from one that is present but
// empty.
struct Chunks {
    std::span<const std::uint8_t> fmt;
    std::span<const std::uint8_t> data;
    bool hasFmt = false;
    bool hasData = false;
};

/// Finds the first "fmt " and "data" chunks; false with an error text for a chunk that runs past the end.
bool findChunks(std::span<const std::uint8_t> bytes, Chunks& chunks, std::string& error) {
    // 64-bit arithmetic: no length read from the file can wrap.
    const std::uint64_t riffEnd = kChunkHeaderBytes + static_cast<std::uint64_t>(u32At(bytes, 4));
    // The RIFF size does not count its own 8-byte header, so a complete 1044-byte file states
    // 1036. A size larger than the data is cut to what is there.
    const std::uint64_t end = std::min<std::uint64_t>(riffEnd, bytes.size());
    std::uint64_t at = kRiffHeaderBytes;
    // A remainder under 8 bytes cannot hold a chunk header and ends the walk without an error. The
    // condition also keeps body at or below end, so the subtraction below cannot wrap.
    while (at + kChunkHeaderBytes <= end) {
        const std::uint64_t length = u32At(bytes, at + 4);
        const std::uint64_t body = at + kChunkHeaderBytes;
        if (length > end - body) {
            error = "chunk '" + idText(bytes, at) + "' of " + std::to_string(length) + " bytes runs past the end (" +
                    std::to_string(end - body) + " bytes left)";
            return false;
        }
        const auto bodyBytes = bytes.subspan(body, length);
        // Both chunks are only noted here and interpreted later, so their order in the file does
        // not matter. A repeated chunk is skipped.
        if (idAt(bytes, at, "fmt ") && !chunks.hasFmt) {
            chunks.fmt = bodyBytes;
            chunks.hasFmt = true;
        } else if (idAt(bytes, at, "data") && !chunks.hasData) {
            chunks.data = bodyBytes;
            chunks.hasData = true;
        }
        // Steps over the pad byte of an odd length: a 5-byte body at 20 puts the next chunk at 26.
        // If the pad is missing at the very end, the loop simply stops.
        at = body + length + (length & 1);
    }
    return true;
}

std::optional<PcmData> decode(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < kRiffHeaderBytes) {
        error = std::to_string(bytes.size()) + " bytes are too short for a RIFF header";
        return std::nullopt;
    }
    if (!idAt(bytes, 0, "RIFF") || !idAt(bytes, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    Chunks chunks;
    if (!findChunks(bytes, chunks, error)) return std::nullopt;
    if (!chunks.hasFmt) {
        error = "no fmt chunk";
        return std::nullopt;
    }
    const std::optional<Format> format = parseFormat(chunks.fmt, error);
    if (!format) return std::nullopt;
    if (!chunks.hasData) {
        error = "no data chunk";
        return std::nullopt;
    }
    // parseFormat() lets through only 1 or 2 channels of 8 or 16 bits, so this is 1, 2 or 4 and
    // never a zero divisor.
    const std::size_t frameBytes = static_cast<std::size_t>(format->channels * (format->bitsPerSample / 8));
    // For 4-byte frames, 10 bytes of data keep 8.
    const std::size_t wholeBytes = chunks.data.size() - chunks.data.size() % frameBytes;
    if (wholeBytes == 0) {
        error = "data chunk of " + std::to_string(chunks.data.size()) + " bytes holds no whole sample frame";
        return std::nullopt;
    }
    PcmData pcm;
    pcm.channels = format->channels;
    pcm.bitsPerSample = format->bitsPerSample;
    pcm.sampleRate = format->sampleRate;
    // A copy, so the result stays valid after the caller's bytes are gone.
    pcm.bytes.assign(chunks.data.begin(), chunks.data.begin() + static_cast<std::ptrdiff_t>(wholeBytes));
    return pcm;
}

}  // namespace

std::optional<PcmData> WavReader::read(std::span<const std::uint8_t> bytes, std::string_view name) {
    std::string error;
    std::optional<PcmData> pcm = decode(bytes, error);
    if (!pcm) Log::warning("WAV '" + std::string(name) + "' refused: " + error);
    return pcm;
}

}  // namespace rcsim::platform
