#include "platform/io/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "platform/io/FileIO.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(AtomicFileWriter, TargetChangesOnlyOnCommit) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("download.zip", "old");
    auto writer = pf::AtomicFileWriter::create(file);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->tempPath().parent_path(), dir.path());
    ASSERT_TRUE(writer->write(std::string_view("part one, ")));
    ASSERT_TRUE(writer->write(std::string_view("part two")));
    EXPECT_EQ(writer->bytesWritten(), 18u);
    EXPECT_EQ(pf::FileIO::readText(file), "old");
    const fs::path temp = writer->tempPath();
    ASSERT_TRUE(writer->commit(pf::CommitSync::Fast));
    EXPECT_EQ(pf::FileIO::readText(file), "part one, part two");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(AtomicFileWriter, DroppedOrDiscardedWriterRemovesItsTempFile) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("download.zip", "old");
    fs::path temp;
    {
        auto writer = pf::AtomicFileWriter::create(file);
        ASSERT_TRUE(writer);
        temp = writer->tempPath();
        ASSERT_TRUE(writer->write(std::string_view("half")));
        EXPECT_TRUE(fs::exists(temp));
        pf::AtomicFileWriter moved = std::move(*writer);  // ownership of the temp file moves along
        EXPECT_TRUE(fs::exists(temp));
    }
    EXPECT_FALSE(fs::exists(temp));
    auto writer = pf::AtomicFileWriter::create(file);
    ASSERT_TRUE(writer);
    writer->discard();
    EXPECT_FALSE(writer->commit());
    EXPECT_EQ(pf::FileIO::readText(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileWriter, FailedWriteMakesCommitFail) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("download.zip", "old");
    auto writer = pf::AtomicFileWriter::create(file);
    ASSERT_TRUE(writer);
    const fs::path temp = writer->tempPath();
    {
        rcsim::test::FileSizeLimit limit(8);
        EXPECT_FALSE(writer->write(std::string(64, 'x')));
    }
    EXPECT_FALSE(writer->write(std::string_view("more")));  // stays failed
    EXPECT_FALSE(writer->commit());
    EXPECT_EQ(pf::FileIO::readText(file), "old");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(AtomicFileWriter, MissingFolderFailsAtCreate) {
    rcsim::test::TempDir dir;
    EXPECT_FALSE(pf::AtomicFileWriter::create(dir / "no-such-folder/file.txt"));
}

TEST(AtomicFileWriter, StaleTempFilesOfItsOwnNamingAreSweptAndNothingElse) {
    using namespace std::chrono_literals;
    rcsim::test::TempDir dir;
    // A temp file named by create() itself, kept (as a second link in another folder) after its writer is gone,
    // as a killed transfer leaves it.
    fs::create_directories(dir / "cache/item");
    std::string killedName;
    {
        auto writer = pf::AtomicFileWriter::create(dir / "Archive.zip");
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->write(std::string_view("half an archive")));
        killedName = writer->tempPath().filename().string();
        fs::create_hard_link(writer->tempPath(), dir / "cache/item" / killedName);
    }
    struct Row {
        std::string name;
        bool old;
        bool swept;
    };
    const std::vector<Row> rows = {
        {"cache/item/" + killedName, true, true},                 // left by a killed writer
        {"data/.params.txt.tmp-0123456789abcdef", true, true},    // sixteen hex digits, in another folder
        {".preferences.json.tmp-a", true, true},                  // one digit, at the top
        {"cache/.image.jpg.tmp-1f", false, false},                // written just now: a writer may be at work
        {"cache/image.jpg.tmp-1f", true, false},                  // no leading dot
        {"cache/.image.jpg.tmp-1F", true, false},                 // upper-case digits are not ours
        {"cache/.image.jpg.tmp-xyz", true, false},                // not hex
        {"cache/.image.jpg.tmp-", true, false},                   // no digits
        {"cache/.image.jpg.tmp-0123456789abcdef0", true, false},  // more digits than a 64-bit value
        {"cache/..tmp-1f", true, false},                          // no name
        {"cache/.image.jpg", true, false},                        // an ordinary hidden file
    };
    const auto past = fs::file_time_type::clock::now() - 1h;
    for (const Row& row : rows) {
        const fs::path file = dir / row.name;
        fs::create_directories(file.parent_path());
        if (!fs::exists(file)) {
            ASSERT_TRUE(pf::FileIO::writeText(file, "x", pf::WriteMode::Replace));
        }
        if (row.old) fs::last_write_time(file, past);
    }
    fs::create_directory(dir / "cache/.folder.tmp-1f");  // a folder, not a file
    fs::last_write_time(dir / "cache/.folder.tmp-1f", past);
    fs::create_symlink(dir / "data", dir / ".link.tmp-2e");  // a link is not followed nor removed

    EXPECT_EQ(pf::AtomicFileWriter::removeStaleTemps(dir.path(), 10min), 3u);
    for (const Row& row : rows) EXPECT_EQ(fs::exists(dir / row.name), !row.swept) << row.name;
    EXPECT_TRUE(fs::is_directory(dir / "cache/.folder.tmp-1f"));
    EXPECT_TRUE(fs::is_symlink(dir / ".link.tmp-2e"));
    EXPECT_EQ(pf::AtomicFileWriter::removeStaleTemps(dir / "missing", 10min), 0u);
}
