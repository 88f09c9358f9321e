/*
 * Tests the process-wide log through LogCapture, captured standard error and a log file. Because
 * the log's settings are shared by the whole process, tests that turn the standard error echo off
 * turn it on again before they finish.
 */
#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/FileIO.h"
#include "support/TempDir.h"

namespace pf = rcsim::platform;

TEST(Log, CaptureSeesLinesBelowTheMinimumLevel) {
    pf::LogCapture capture;
    pf::Log::debug("trace line");
    pf::Log::error("failure line");
    EXPECT_EQ(capture.count("trace line"), 1);
    EXPECT_EQ(capture.count("failure line"), 1);
    EXPECT_TRUE(capture.contains("[error]"));
}

TEST(Log, LinesFromManyThreadsAreNeitherLostNorTorn) {
    // Keeps the 800 lines off the test output; the capture still receives them.
    pf::Log::setStderr(false);
    pf::LogCapture capture;
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < 200; ++i) pf::Log::debug("worker line complete");
        });
    // Destroying a jthread joins it, so the four writers have finished their 200 lines each before
    // the count.
    writers.clear();
    pf::Log::setStderr(true);
    EXPECT_EQ(capture.count("worker line complete"), 800);
}

TEST(Log, LogFileThatCannotBeOpenedIsSaidOnceOnStandardError) {
    rcsim::test::TempDir dir;
    // A folder cannot be opened for writing even by root, so this failure does not depend on
    // permissions.
    std::filesystem::create_directory(dir / "rcsim.log");
    struct Row {
        std::filesystem::path file;
        std::string reason;
    };
    const std::vector<Row> rows = {
        {dir / "rcsim.log", "Is a directory"},                     // a folder where the file should be
        {dir / "missing/rcsim.log", "No such file or directory"},  // its folder is gone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.string());
        pf::Log::setStderr(false);  // the warning must not depend on the echo
        testing::internal::CaptureStderr();
        EXPECT_FALSE(pf::Log::setFile(row.file));
        pf::Log::info("a line after the failure");
        const std::string said = testing::internal::GetCapturedStderr();
        pf::Log::setStderr(true);
        // Comparing the whole output shows that the warning came exactly once and that the later
        // info line added nothing.
        EXPECT_EQ(said, "[warning] cannot open the log file " + row.file.string() + ": " + row.reason +
                            "; log lines go to standard error only\n");
    }
    // A file that opens takes the lines that follow.
    ASSERT_TRUE(pf::Log::setFile(dir / "good.log"));
    pf::Log::info("kept in the file");
    pf::Log::setFile({});
    // If the file cannot be read, value_or turns that into a failed search instead of access to an
    // empty optional.
    EXPECT_NE(pf::FileIO::readText(dir / "good.log").value_or("").find("[info] kept in the file"), std::string::npos);
}
