#include "platform/audio/WavReader.h"

#include "WavBuilder.h"
#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::WavBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Format = WavBuilder::Format;

/// A 16-bit mono file cut to its first count bytes.
Bytes truncated(std::size_t count) {
    Bytes bytes = WavBuilder::pcm(1, 16, 8000, 100);
    bytes.resize(count);
    return bytes;
}

/// fmt body of WAVE_FORMAT_EXTENSIBLE (40 bytes) with the given sub-format tag.
std::vector<std::uint8_t> extensibleFmt(std::uint16_t subFormat) {
    std::vector<std::uint8_t> body = {0xFE, 0xFF, 2,  0, 0x44, 0xAC, 0,  0, 0x10, 0xB1, 2, 0,
                                      4,    0,    16, 0, 22,   0,    16, 0, 3,    0,    0, 0};
    body.push_back(static_cast<std::uint8_t>(subFormat));
    body.push_back(0);
    body.insert(body.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return body;
}

}  // namespace

TEST(WavReader, ReadsPcmFiles) {
    struct Row {
        const char* what;
        Bytes file;
        int channels, bits, sampleRate;
        std::size_t frames;
        std::size_t dataBytes;  ///< of the pattern kept
    };
    const std::vector<Row> rows = {
        // The four sample layouts.
        {"8-bit mono", WavBuilder::pcm(1, 8, 8000, 100), 1, 8, 8000, 100, 100},
        {"16-bit mono", WavBuilder::pcm(1, 16, 44100, 441), 1, 16, 44100, 441, 882},
        {"8-bit stereo", WavBuilder::pcm(2, 8, 22050, 50), 2, 8, 22050, 50, 100},
        {"16-bit stereo", WavBuilder::pcm(2, 16, 11025, 30), 2, 16, 11025, 30, 120},
        // Any sample rate.
        {"odd rate", WavBuilder::pcm(1, 16, 12345, 10), 1, 16, 12345, 10, 20},
        // A leading chunk of odd length is skipped with its pad byte.
        {"LIST chunk first", WavBuilder().chunk("LIST", {1, 2, 3}).fmt({}).data(8).bytes(), 1, 16, 8000, 4, 8},
        // data before fmt is still found.
        {"data first", WavBuilder().data(6).fmt({}).bytes(), 1, 16, 8000, 3, 6},
        // A trailing partial frame (3 of 4 bytes) is dropped.
        {"partial frame", WavBuilder().fmt({.channels = 2}).data(43).bytes(), 2, 16, 8000, 10, 40},
        // Extensible header with the PCM sub-format.
        {"extensible", WavBuilder().chunk("fmt ", extensibleFmt(1)).data(16).bytes(), 2, 16, 44100, 4, 16},
        // Bytes after the RIFF size are not chunks (here: a broken one).
        {"junk after RIFF",
         [] {
             Bytes file = WavBuilder().fmt({}).data(4).bytes();
             file.insert(file.end(), {'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0xff});
             return file;
         }(),
         1, 16, 8000, 2, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto pcm = pf::WavReader::read(row.file, row.what);
        ASSERT_TRUE(pcm.has_value());
        EXPECT_EQ(pcm->channels, row.channels);
        EXPECT_EQ(pcm->bitsPerSample, row.bits);
        EXPECT_EQ(pcm->sampleRate, row.sampleRate);
        EXPECT_EQ(pcm->frameCount(), row.frames);
        EXPECT_EQ(pcm->bytes, WavBuilder::pattern(row.dataBytes));
        EXPECT_NEAR(pcm->duration(), static_cast<double>(row.frames) / row.sampleRate, 1e-12);
    }
}

TEST(WavReader, RefusesBrokenFiles) {
    struct Row {
        const char* what;
        Bytes file;
        const char* reason;  ///< part of the log line
    };
    const std::vector<Row> rows = {
        {"empty", {}, "too short"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF/WAVE"},
        {"RIFF but AVI",
         [] {
             Bytes file = WavBuilder::pcm(1, 16, 8000, 4);
             file[8] = 'A', file[9] = 'V', file[10] = 'I', file[11] = ' ';
             return file;
         }(),
         "not a RIFF/WAVE"},
        // Cut inside the samples: the data chunk claims more than is there.
        {"truncated in data", truncated(100), "chunk 'data' of 200 bytes runs past the end (56 bytes left)"},
        // Cut inside the fmt chunk.
        {"truncated in fmt", truncated(30), "chunk 'fmt ' of 16 bytes runs past the end"},
        // A length near 4 GiB must neither wrap nor be allocated.
        {"huge fmt length", WavBuilder().chunk("fmt ", {}, 0xFFFFFFF0u).bytes(), "runs past the end"},
        {"huge data length", WavBuilder().fmt({}).chunk("data", {1, 2}, 0xFFFFFFFFu).bytes(), "runs past the end"},
        // A RIFF size beyond the file is cut to the file, so a lying data chunk is still caught.
        {"RIFF size too large",
         [] {
             WavBuilder builder;
             builder.fmt({}).chunk("data", {1, 2, 3, 4}, 1000);
             return builder.bytes(0xFFFFFFFFu);
         }(),
         "runs past the end"},
        {"no data chunk", WavBuilder().fmt({}).chunk("LIST", {1, 2}).bytes(), "no data chunk"},
        {"no fmt chunk", WavBuilder().data(16).bytes(), "no fmt chunk"},
        {"zero channels", WavBuilder().fmt({.channels = 0}).data(16).bytes(), "no channels"},
        {"three channels", WavBuilder().fmt({.channels = 3}).data(18).bytes(), "3 channels"},
        {"24 bits", WavBuilder().fmt({.bits = 24}).data(18).bytes(), "24-bit samples"},
        {"odd block align", WavBuilder().fmt({.blockAlign = 3}).data(18).bytes(), "block align 3"},
        {"zero block align", WavBuilder().fmt({.channels = 2, .blockAlign = 0}).data(16).bytes(), "block align 0"},
        {"zero sample rate", WavBuilder().fmt({.sampleRate = 0}).data(16).bytes(), "sample rate 0 Hz"},
        {"absurd sample rate", WavBuilder().fmt({.sampleRate = 4000000000u}).data(16).bytes(), "sample rate"},
        {"short fmt", WavBuilder().chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0, 0, 0, 0, 2, 0}).data(4).bytes(),
         "shorter than 16"},
        {"float samples", WavBuilder().fmt({.tag = 3, .bits = 16}).data(16).bytes(), "format tag 3"},
        {"extensible float", WavBuilder().chunk("fmt ", extensibleFmt(3)).data(16).bytes(), "format tag 65534"},
        {"no whole frame", WavBuilder().fmt({}).data(1).bytes(), "no whole sample frame"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::LogCapture log;
        EXPECT_FALSE(pf::WavReader::read(row.file, "broken").has_value());
        EXPECT_TRUE(log.contains("WAV 'broken' refused")) << testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains(row.reason)) << testing::PrintToString(log.lines());
    }
}
