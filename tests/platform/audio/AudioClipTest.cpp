/*
 * Checks how audio clips are made from WAV data, both from bytes in memory and from files read by
 * a worker thread. A clip built from bytes has its final state on return, while a loaded one
 * starts as Loading and has to be polled through settle() before its length means anything. Bad
 * input still gives a clip object, in the Failed state with zero length and a log line that tells
 * why.
 */
#include "platform/audio/AudioClip.h"

#include "WavBuilder.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace pf = rcsim::platform;
using rcsim::test::WavBuilder;

namespace {

/// Waits (up to 5 s) for the worker to publish its result.
pf::AudioClipState settle(const pf::AudioClip& clip) {
    // The steady clock keeps the limit valid if the system time changes. On a timeout the state is
    // still Loading, so the caller's comparison fails instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (clip.state() == pf::AudioClipState::Loading && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return clip.state();
}

}  // namespace

TEST(AudioClip, FromBytesIsReadyAtOnce) {
    const auto clip = pf::AudioClip::fromBytes("beep", WavBuilder::pcm(2, 16, 8000, 4000));
    ASSERT_EQ(clip->state(), pf::AudioClipState::Ready);
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    // Samples are counted per channel: 4000 at 8000 Hz give 0.5 s, though the stereo data holds
    // 8000 values.
    EXPECT_EQ(clip->samples(), 4000u);
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
}

TEST(AudioClip, BadBytesGiveAFailedClip) {
    pf::LogCapture log;
    const auto clip = pf::AudioClip::fromBytes("noise", WavBuilder().fmt({.bits = 12}).data(8).bytes());
    EXPECT_TRUE(clip->isFailed());
    EXPECT_EQ(clip->length(), 0.0);
    EXPECT_EQ(clip->samples(), 0u);
    EXPECT_TRUE(log.contains("WAV 'noise' refused: 12-bit samples"));
}

TEST(AudioClip, LoadsFilesOnAWorker) {
    rcsim::test::TempDir dir;
    const auto good = dir / "engine.wav";
    const auto broken = dir / "broken.wav";
    const auto huge = dir / "huge.wav";
    ASSERT_TRUE(pf::FileIO::writeBytes(good, WavBuilder::pcm(1, 8, 11025, 11025), pf::WriteMode::CreateNew));
    ASSERT_TRUE(pf::FileIO::writeBytes(broken, WavBuilder().fmt({}).bytes(), pf::WriteMode::CreateNew));
    // Sparse: the size check must refuse it before anything is read.
    ASSERT_TRUE(pf::FileIO::writeBytes(huge, WavBuilder::pcm(1, 8, 8000, 8), pf::WriteMode::CreateNew));
    // One byte over the limit, the smallest size that must be refused.
    std::filesystem::resize_file(huge, pf::AudioClip::kMaxFileBytes + 1);

    struct Row {
        std::filesystem::path file;
        pf::AudioClipState state;
        const char* logged;  ///< part of a log line; null: none expected
        double length;       ///< s
    };
    const std::vector<Row> rows = {
        {good, pf::AudioClipState::Ready, nullptr, 1.0},
        {broken, pf::AudioClipState::Failed, "WAV 'broken' refused: no data chunk", 0.0},
        {dir / "missing.wav", pf::AudioClipState::Failed, "missing.wav", 0.0},
        {huge, pf::AudioClipState::Failed, "is larger than", 0.0},
        {dir.path(), pf::AudioClipState::Failed, "not a regular file", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.string());
        // The capture starts before loadFile(), since the worker may log at once, and is new for
        // each row so that lines don't carry over.
        pf::LogCapture log;
        const auto clip = pf::AudioClip::loadFile(row.file);
        // The name is the file name without its extension and is there before the worker has
        // finished.
        EXPECT_EQ(clip->name(), row.file.stem().string());
        EXPECT_EQ(settle(*clip), row.state);
        EXPECT_DOUBLE_EQ(clip->length(), row.length);
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.contains(row.logged)) << testing::PrintToString(log.lines());
        } else {
            EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
        }
    }
}
