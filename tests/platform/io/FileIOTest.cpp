/*
 * Checks pf::FileIO against real files, with a fresh TempDir in each test: whole-file reads as
 * text, lines or bytes, writes with a mode, atomic replacement and path queries. Failure comes
 * back in the return value, and two tests also hold a LogCapture to see that it is logged. The
 * atomic tests list the folder afterwards, because a leftover temp file would not show in the
 * target's contents.
 */
#include "platform/io/FileIO.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// Names in the folder, to spot leftover temp files.
std::vector<std::string> namesIn(const fs::path& folder) {
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a fixed list.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileIO, ReadTextSkipsTheUtf8ByteOrderMark) {
    rcsim::test::TempDir dir;
    // The mark is three bytes and "name=Cub\n" is nine, which gives the 12 raw bytes expected
    // below. The hex escape ends at the n, which is no hex digit.
    const fs::path file = dir.write("bom.txt", "\xEF\xBB\xBFname=Cub\n");
    EXPECT_EQ(pf::FileIO::readText(file), "name=Cub\n");
    EXPECT_EQ(pf::FileIO::readLines(file), std::vector<std::string>{"name=Cub"});
    // The raw bytes keep it.
    EXPECT_EQ(pf::FileIO::readBytes(file)->size(), 12u);
}

TEST(FileIO, ReadLinesSplitsOnCrLfAndCrlf) {
    struct Row {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"", {}},                                // empty file has no line
        {"a", {"a"}},                            // final line without newline kept
        {"a\n", {"a"}},                          // final newline adds no empty line
        {"\n", {""}},                            // a single empty line
        {"a\nb\n", {"a", "b"}},                  // LF
        {"a\r\nb\r\n", {"a", "b"}},              // CRLF is one line end
        {"a\rb\r", {"a", "b"}},                  // old Mac CR
        {"a\n\nb", {"a", "", "b"}},              // empty line kept
        {"a\r\n\r\nb", {"a", "", "b"}},          // empty line between CRLFs
        {"a\r\r\nb", {"a", "", "b"}},            // CR then CRLF: two line ends
        {"a\n\rb", {"a", "", "b"}},              // LF then CR is not one line end
        {"x\r\ny\nz\rw", {"x", "y", "z", "w"}},  // mixed in one file
    };
    rcsim::test::TempDir dir;
    for (const Row& row : rows) {
        // The same file is rewritten for each row, so a row also relies on dir.write replacing the
        // longer text of an earlier one.
        const fs::path file = dir.write("lines.txt", row.text);
        EXPECT_EQ(pf::FileIO::readLines(file), row.lines) << testing::PrintToString(row.text);
    }
}

TEST(FileIO, ReadingMissingFilesOrFoldersFailsWithALogLine) {
    rcsim::test::TempDir dir;
    // Must exist before the failing calls, since it is what gathers their log lines.
    pf::LogCapture log;
    EXPECT_FALSE(pf::FileIO::readText(dir / "missing.txt"));
    EXPECT_TRUE(log.contains("missing.txt"));
    EXPECT_FALSE(pf::FileIO::readBytes(dir.path()));
    EXPECT_TRUE(log.contains("not a regular file"));
}

TEST(FileIO, CreateNewRefusesAnExistingFileAndLeavesIt) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("keep.txt", "original");
    // The refusal alone is not enough: a file opened with truncation before the check would
    // already be empty, so the contents are read back too.
    EXPECT_FALSE(pf::FileIO::writeText(file, "intruder", pf::WriteMode::CreateNew));
    EXPECT_EQ(pf::FileIO::readText(file), "original");

    EXPECT_TRUE(pf::FileIO::writeText(dir / "fresh.txt", "new", pf::WriteMode::CreateNew));
    EXPECT_EQ(pf::FileIO::readText(dir / "fresh.txt"), "new");
    EXPECT_TRUE(pf::FileIO::writeText(file, "replaced", pf::WriteMode::Replace));
    EXPECT_EQ(pf::FileIO::readText(file), "replaced");
}

TEST(FileIO, WriteBytesRoundTripsBinaryData) {
    rcsim::test::TempDir dir;
    // The zero byte would cut a C string short, and the 0x0d 0x0a pair would be folded by line-end
    // handling, so the data comes back equal only if it is treated as raw bytes.
    const std::vector<std::uint8_t> bytes = {0x00, 0xff, 0x0d, 0x0a, 0x1a, 0x80};
    ASSERT_TRUE(pf::FileIO::writeBytes(dir / "blob.bin", bytes, pf::WriteMode::Replace));
    EXPECT_EQ(pf::FileIO::readBytes(dir / "blob.bin"), bytes);
    EXPECT_EQ(pf::FileIO::fileSize(dir / "blob.bin"), bytes.size());
}

TEST(FileIO, ReplaceAtomicallyReplacesAndLeavesNoTempFile) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("prefs.json", "old");
    ASSERT_TRUE(pf::FileIO::replaceAtomically(file, std::string_view("new contents")));
    EXPECT_EQ(pf::FileIO::readText(file), "new contents");
    // The target need not exist beforehand: here the call creates it.
    ASSERT_TRUE(pf::FileIO::replaceAtomically(dir / "created.json", std::string_view("{}")));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"created.json", "prefs.json"}));
}

TEST(FileIO, ReplaceAtomicallyOntoAFolderFailsAndLeavesItIntact) {
    rcsim::test::TempDir dir;
    // The folder is not empty, so losing its content would show in the read at the end.
    const fs::path inside = dir.write("target/inside.txt", "kept");
    pf::LogCapture log;
    EXPECT_FALSE(pf::FileIO::replaceAtomically(dir / "target", std::string_view("data")));
    EXPECT_TRUE(log.contains("[error]"));
    EXPECT_EQ(pf::FileIO::readText(inside), "kept");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

TEST(FileIO, ReplaceAtomicallyThatCannotWriteLeavesTheOldFile) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("settings.json", "old settings");
    {
        // The limit holds for the whole process, so the block ends it before the checks. Writing
        // 4096 bytes against a limit of 16 fails partway, and the partial data must reach neither
        // the old file nor a leftover temp file.
        rcsim::test::FileSizeLimit limit(16);
        EXPECT_FALSE(pf::FileIO::replaceAtomically(file, std::string(4096, 'n')));
    }
    EXPECT_EQ(pf::FileIO::readText(file), "old settings");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(FileIO, QueriesTellFilesFromFoldersAndMissingPaths) {
    rcsim::test::TempDir dir;
    const fs::path file = dir.write("a.txt", "12345");
    fs::create_symlink(file, dir / "link.txt");
    struct Row {
        fs::path path;
        bool exists, isFile, isDirectory;
        // Empty means that there is no size to give, which differs from a size of 0 for an empty
        // file.
        std::optional<std::uintmax_t> size;
    };
    const std::vector<Row> rows = {
        {file, true, true, false, 5},                          // regular file
        {dir / "link.txt", true, true, false, 5},              // symlink followed
        {dir.path(), true, false, true, std::nullopt},         // folder has no file size
        {dir / "missing", false, false, false, std::nullopt},  // missing
        {file / "below", false, false, false, std::nullopt},   // below a file
    };
    // The path below a regular file makes the system report an error other than plain absence; the
    // queries must still answer false for it instead of throwing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.string());
        EXPECT_EQ(pf::FileIO::exists(row.path), row.exists);
        EXPECT_EQ(pf::FileIO::isFile(row.path), row.isFile);
        EXPECT_EQ(pf::FileIO::isDirectory(row.path), row.isDirectory);
        EXPECT_EQ(pf::FileIO::fileSize(row.path), row.size);
    }
}
