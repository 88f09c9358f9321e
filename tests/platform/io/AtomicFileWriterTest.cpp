#include "platform/io/AtomicFileWriter.h"

#include <gtest/gtest.h>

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
