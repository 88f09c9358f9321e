/*
 * Builds small archives in a temporary folder and checks what the reader lists, reads and refuses.
 * Each test gets its own TempDir, opens a path under it with ZipReader::open and, where that
 * succeeds, queries the returned reader. A LogCapture is created ahead of the failing calls so
 * that their log lines can be checked as well as their results.
 */
#include "platform/io/ZipReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ZipWriter.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using rcsim::test::ZipItem;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

TEST(ZipReader, DescribesEntriesAndReadsOneByName) {
    rcsim::test::TempDir temp;
    const std::string manifest = R"({"assets": {"Prefab": "glider.prefab"}})";
    rcsim::test::writeZip(temp / "bundle.zip", {{"manifest.json", manifest},
                                                {"meshes", "", ZipItem::Kind::Folder},
                                                {"meshes/link", "../x", ZipItem::Kind::Symlink}});
    const auto reader = pf::ZipReader::open(temp / "bundle.zip");
    ASSERT_TRUE(reader);
    // ASSERT stops the test here, so the indexing below never runs past a shorter list.
    ASSERT_EQ(reader->entries().size(), 3u);
    const pf::ZipEntry& file = reader->entries()[0];
    EXPECT_EQ(file.name, "manifest.json");
    EXPECT_EQ(file.size, manifest.size());
    EXPECT_FALSE(file.isFolder || file.isSymlink || file.isSpecial);
    EXPECT_TRUE(reader->entries()[1].isFolder);
    EXPECT_TRUE(reader->entries()[2].isSymlink);
    // The folder was written as "meshes" but is looked up with a trailing slash; the result is its
    // index in entries().
    EXPECT_EQ(reader->findEntry("meshes/"), 1u);

    EXPECT_EQ(reader->readEntry("manifest.json"), bytesOf(manifest));
    EXPECT_EQ(reader->readEntry("manifest.json"), bytesOf(manifest));  // readable again from the same reader
}

TEST(ZipReader, RefusesMissingFolderAndOversizedEntries) {
    rcsim::test::TempDir temp;
    rcsim::test::writeZip(temp / "bundle.zip",
                          {{"big.bin", std::string(100, 'b')}, {"meshes", "", ZipItem::Kind::Folder}});
    const auto reader = pf::ZipReader::open(temp / "bundle.zip");
    ASSERT_TRUE(reader);
    pf::LogCapture log;
    EXPECT_FALSE(reader->readEntry("missing.json"));
    EXPECT_TRUE(log.contains("missing.json"));
    EXPECT_FALSE(reader->readEntry("meshes/"));
    // The limit is inclusive: the 100-byte entry is refused at 99 and read at 100.
    EXPECT_FALSE(reader->readEntry("big.bin", 99));
    EXPECT_EQ(reader->readEntry("big.bin", 100)->size(), 100u);

    std::string error;
    // Index 7 is past the two entries, and the error text has to name it.
    EXPECT_FALSE(reader->extractEntry(7, temp / "out.bin", 1000, &error));
    EXPECT_NE(error.find("#7"), std::string::npos) << error;
    // A refused extraction must also leave no file at the target path.
    EXPECT_FALSE(reader->extractEntry(0, temp / "out.bin", 99, &error));
    EXPECT_FALSE(fs::exists(temp / "out.bin"));
}

TEST(ZipReader, OpeningSomethingElseFails) {
    rcsim::test::TempDir temp;
    pf::LogCapture log;
    EXPECT_FALSE(pf::ZipReader::open(temp.write("text.zip", "PK but not really")));
    EXPECT_FALSE(pf::ZipReader::open(temp / "missing.zip"));
    // One line per failed open: the text file, which merely starts with the letters PK, and the
    // absent path.
    EXPECT_EQ(log.count("cannot open zip"), 2);
}
