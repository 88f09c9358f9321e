/*
 * Opens files through pf::MappedFile and compares bytes(), the full content, with text(), which
 * leaves out a leading byte-order mark. It also covers refused paths and moves between objects
 * that hold their data in different ways.
 */
#include "platform/io/MappedFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string textOf(const pf::MappedFile& file) {
    // Copies the view into a string that no longer depends on the mapping.
    return std::string(file.text());
}

}  // namespace

TEST(MappedFile, GivesTheBytesOfEveryKindOfFile) {
    rcsim::test::TempDir dir;
    struct Row {
        std::string name;
        std::string content;
        std::size_t size;  ///< bytes, the byte-order mark included
        std::string text;  ///< without it
    };
    const std::vector<Row> rows = {
        {"plain.ac", "AC3Db\nOBJECT world\n", 19, "AC3Db\nOBJECT world\n"},  // mapped
        {"empty.ac", "", 0, ""},                                             // nothing to map: read
        {"bom.obj", "\xEF\xBB\xBFv 1 2 3\n", 11, "v 1 2 3\n"},                // byte-order mark skipped in text
        {"big.obj", std::string(3 << 20, 'x'), 3u << 20, std::string(3 << 20, 'x')},  // several pages
    };
    for (const Row& row : rows) {
        const auto file = pf::MappedFile::open(dir.write(row.name, row.content));
        ASSERT_TRUE(file.has_value()) << row.name;
        // For bom.obj the three mark bytes and the eight of "v 1 2 3\n" give 11 here, while text
        // has 8.
        EXPECT_EQ(file->bytes().size(), row.size) << row.name;
        EXPECT_EQ(textOf(*file), row.text) << row.name;
    }
}

TEST(MappedFile, RefusesWhatIsNoReadableFile) {
    rcsim::test::TempDir dir;
    EXPECT_FALSE(pf::MappedFile::open(dir.path() / "missing.ac").has_value());
    EXPECT_FALSE(pf::MappedFile::open(dir.path()).has_value());  // a folder
}

TEST(MappedFile, KeepsItsBytesWhenMoved) {
    rcsim::test::TempDir dir;
    auto mapped = pf::MappedFile::open(dir.write("a.ac", "mapped text"));
    // An empty file cannot be mapped, so this object takes the other path and the moves below mix
    // both kinds.
    auto read = pf::MappedFile::open(dir.write("b.ac", ""));
    ASSERT_TRUE(mapped && read);
    pf::MappedFile moved = std::move(*mapped);
    EXPECT_EQ(textOf(moved), "mapped text");
    // The target already holds a mapping, so assignment has to give that up before taking the new
    // content; its old text must not show through.
    moved = std::move(*read);  // the mapping is released, the read bytes taken over
    EXPECT_EQ(textOf(moved), "");
    pf::MappedFile again = std::move(moved);
    EXPECT_EQ(again.bytes().size(), 0u);
}
