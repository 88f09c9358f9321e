/*
 * Checks unpacking zip archives into a target folder, above all what must not happen to the disk.
 * Tests build archives in a temporary folder, run extractAll and compare both the returned result
 * and the files then present. The rule behind them is all or nothing: names, links and declared
 * sizes are judged for the whole archive before the first write, and a failure while writing
 * undoes what the run has created. Harmless entries therefore stand next to bad ones, so that a
 * partly unpacked archive would show.
 */
#include "platform/io/ZipExtractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace fs = std::filesystem;
using rcsim::test::ZipItem;

namespace {

using Kind = ZipItem::Kind;

/// Every file and link below the folder, relative to it.
std::vector<std::string> everythingBelow(const fs::path& folder) {
    std::vector<std::string> found;
    // The iterator does not enter linked folders, but is_directory follows links, so the second
    // condition is needed to list a link to a folder. Plain folders are left out, which means an
    // empty one left behind goes unnoticed here and needs a check of its own.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink())
            found.push_back(entry.path().lexically_relative(folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

// Gives the names a listing of the archive should show, in the order of the items. A folder entry
// carries a slash at its end: "models" of kind Folder becomes "models/".
std::vector<std::string> namesOf(const std::vector<ZipItem>& items) {
    std::vector<std::string> names;
    for (const ZipItem& item : items) names.push_back(item.name + (item.kind == Kind::Folder ? "/" : ""));
    return names;
}

// Lies in the root of the file system, outside any temporary folder, so everythingBelow cannot see
// it and the test has to look for it separately.
const std::string absoluteName = "/rcsim-zip-test-absolute-entry.txt";

}  // namespace

TEST(ZipExtractor, HostileArchiveIsRefusedWholeAndWritesNothing) {
    struct Row {
        std::vector<ZipItem> hostile;
        std::string offender;  // the entry the error must name
    };
    const std::vector<Row> rows = {
        {{{"../evil.txt", "x"}}, "../evil.txt"},                  // climbs out
        {{{absoluteName, "x"}}, absoluteName},                    // absolute
        {{{"a/../../b.txt", "x"}}, "a/../../b.txt"},              // climbs out after a detour
        {{{"ok/../../x", "x"}}, "ok/../../x"},                    // same, no extension
        {{{"..\\evil.txt", "x"}}, "..\\evil.txt"},                // Windows separators climbing out
        {{{"C:\\x.txt", "x"}}, "C:\\x.txt"},                      // Windows drive path
        {{{"dir\\file.txt", "x"}}, "dir\\file.txt"},              // any backslash
        {{{"c:x.txt", "x"}}, "c:x.txt"},                          // drive-relative
        {{{"passwd", "/etc/passwd", Kind::Symlink}}, "passwd"},   // symlink out
        {{{"alias", "good/first.txt", Kind::Symlink}}, "alias"},  // even a symlink that stays inside
        {{{"../up", "", Kind::Folder}}, "../up/"},                // folder entry climbing out
        {{{"clash", "x"}, {"clash/inner.txt", "y"}}, "clash"},    // a file where a folder is needed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offender);
        rcsim::test::TempDir temp;
        // Harmless entries go before and after the hostile ones. An extractor that wrote as it
        // read would leave good/first.txt behind, and one that merely skipped bad entries would
        // leave both.
        std::vector<ZipItem> items = {{"good/first.txt", "fine"}};
        items.insert(items.end(), row.hostile.begin(), row.hostile.end());
        items.push_back({"good/last.txt", "fine"});
        rcsim::test::writeZip(temp / "content.zip", items);
        // Proves that the archive really holds the hostile names. Had the writer tidied
        // "../evil.txt" into "evil.txt", the refusal below would test nothing.
        ASSERT_EQ(pf::ZipExtractor::listEntries(temp / "content.zip"), namesOf(items));  // names kept as built

        pf::LogCapture log;
        // The target lies two levels down and does not exist yet. A climb such as "../evil.txt"
        // would land in temp/deep, still inside the temporary folder, where the listing below
        // would find it.
        const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "content.zip", temp / "deep/target");
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.entryNames.empty());
        // The quotes make the match exact: without them, "clash" would also be found in a message
        // that names "clash/inner.txt".
        EXPECT_NE(result.error.find("\"" + row.offender + "\""), std::string::npos) << result.error;
        EXPECT_TRUE(log.contains("[error] zip"));
        EXPECT_EQ(everythingBelow(temp.path()), std::vector<std::string>{"content.zip"});
        EXPECT_FALSE(fs::exists(absoluteName));
    }
}

TEST(ZipExtractor, NestedArchiveExtractsAndASecondRunReplacesChangedFiles) {
    rcsim::test::TempDir temp;
    // The length is needed because the data contains zero bytes; built from the literal alone, the
    // string would end after 8 of the 11 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    const std::vector<ZipItem> first = {
        {"manifest.json", "{}"},
        {"models", "", Kind::Folder},
        {"models/cub/model.txt", "version 1"},
        {"models/cub/textures/skin.png", png},
        {"./fields//grass.txt", "grass"},  // harmless dots and doubled slashes
        {"empty", "", Kind::Folder},
    };
    rcsim::test::writeZip(temp / "v1.zip", first);
    const fs::path target = temp / "content/cub";

    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "v1.zip", target);
    ASSERT_TRUE(result.ok) << result.error;
    // The result reports names as the archive stores them, so "./fields//grass.txt" stays as it is
    // here although the file lands in fields/grass.txt.
    EXPECT_EQ(result.entryNames, namesOf(first));
    EXPECT_EQ(pf::FileIO::readText(target / "models/cub/model.txt"), "version 1");
    EXPECT_EQ(pf::FileIO::readText(target / "models/cub/textures/skin.png"), png);
    EXPECT_EQ(pf::FileIO::readText(target / "fields/grass.txt"), "grass");
    EXPECT_TRUE(fs::is_directory(target / "empty"));

    // The second archive has a single entry, so the other files still present afterwards show that
    // the target is not emptied first.
    const std::vector<ZipItem> second = {{"models/cub/model.txt", "version 2, longer than before"}};
    rcsim::test::writeZip(temp / "v2.zip", second);
    const pf::ZipExtractResult again = pf::ZipExtractor::extractAll(temp / "v2.zip", target);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(pf::FileIO::readText(target / "models/cub/model.txt"), "version 2, longer than before");
    EXPECT_EQ(pf::FileIO::readText(target / "manifest.json"), "{}");  // files the archive lacks stay
    EXPECT_EQ(everythingBelow(target),
              (std::vector<std::string>{"fields/grass.txt", "manifest.json", "models/cub/model.txt",
                                        "models/cub/textures/skin.png"}));
}

TEST(ZipExtractor, EmptyFolderEntriesAreOptional) {
    rcsim::test::TempDir temp;
    rcsim::test::writeZip(temp / "a.zip", {{"empty", "", Kind::Folder}, {"full/file.txt", "x"}});
    pf::ZipExtractOptions options;
    // The option concerns folder entries only. A folder that a file needs is still made: "full"
    // has no entry of its own and must appear.
    options.createEmptyFolders = false;
    ASSERT_TRUE(pf::ZipExtractor::extractAll(temp / "a.zip", temp / "out", options).ok);
    EXPECT_FALSE(fs::exists(temp / "out/empty"));
    EXPECT_TRUE(fs::exists(temp / "out/full/file.txt"));
}

TEST(ZipExtractor, LinksAlreadyInTheTargetAreNotFollowed) {
    rcsim::test::TempDir temp;
    temp.write("outside/precious.txt", "precious");
    fs::create_directories(temp / "target");
    // The archives below use harmless names. What would lead outside is already on disk, so
    // checking names alone cannot catch it.
    fs::create_directory_symlink(temp / "outside", temp / "target/models");
    fs::create_symlink(temp / "outside/precious.txt", temp / "target/readme.txt");

    // A file entry over a file link replaces the link, not its target.
    rcsim::test::writeZip(temp / "readme.zip", {{"readme.txt", "new readme"}});
    ASSERT_TRUE(pf::ZipExtractor::extractAll(temp / "readme.zip", temp / "target").ok);
    // Both this and the next check are needed: reading follows links, so "new readme" would also
    // come back if the link had stayed and precious.txt had been overwritten through it.
    EXPECT_FALSE(fs::is_symlink(temp / "target/readme.txt"));
    EXPECT_EQ(pf::FileIO::readText(temp / "target/readme.txt"), "new readme");
    EXPECT_EQ(pf::FileIO::readText(temp / "outside/precious.txt"), "precious");

    // An entry below a folder link leading out is refused before anything is written.
    rcsim::test::writeZip(temp / "models.zip", {{"first.txt", "x"}, {"models/planted.txt", "x"}});
    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "models.zip", temp / "target");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("models/planted.txt"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(temp / "outside/planted.txt"));
    EXPECT_FALSE(fs::exists(temp / "target/first.txt"));
}

TEST(ZipExtractor, EntryDeclaredOverTheSizeCapIsRefused) {
    rcsim::test::TempDir temp;
    rcsim::test::writeZip(temp / "bomb.zip", {{"small.txt", "x"}, {"big.bin", std::string(2000, '\0')}});
    pf::ZipExtractOptions options;
    // big.bin declares 2000 bytes, twice the cap, while small.txt before it would pass. The
    // missing target folder shows that small.txt was not written either.
    options.maxEntryBytes = 1000;
    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "bomb.zip", temp / "out", options);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("\"big.bin\""), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(temp / "out"));
    options.maxEntryBytes = 2000;  // the cap is inclusive
    EXPECT_TRUE(pf::ZipExtractor::extractAll(temp / "bomb.zip", temp / "out", options).ok);
}

TEST(ZipExtractor, DamagedEntryLeavesTheExistingFileAndNoTempFile) {
    rcsim::test::TempDir temp;
    const std::string content = "MARKER-content-that-will-be-damaged";
    // The final true keeps the data uncompressed, so the marker can be found in the bytes of the
    // archive.
    rcsim::test::writeZip(temp / "damaged.zip", {{"data.txt", content, Kind::File, true}});
    // Flip a byte of the stored data so its checksum no longer matches.
    std::string bytes = *pf::FileIO::readText(temp / "damaged.zip");
    const std::size_t at = bytes.find("MARKER");
    ASSERT_NE(at, std::string::npos);
    // Swaps one byte for another, so sizes and offsets in the archive still hold and the damage
    // shows only when the data is read and its checksum compared.
    bytes[at] = 'N';
    ASSERT_TRUE(pf::FileIO::writeText(temp / "damaged.zip", bytes, pf::WriteMode::Replace));
    temp.write("out/data.txt", "previous");

    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "damaged.zip", temp / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("\"data.txt\""), std::string::npos) << result.error;
    EXPECT_EQ(pf::FileIO::readText(temp / "out/data.txt"), "previous");
    // A temporary file left beside data.txt would appear in this listing.
    EXPECT_EQ(everythingBelow(temp / "out"), std::vector<std::string>{"data.txt"});
}

TEST(ZipExtractor, UnreadableArchiveFails) {
    rcsim::test::TempDir temp;
    const fs::path notZip = temp.write("not.zip", "this is not a zip archive");
    EXPECT_FALSE(pf::ZipExtractor::extractAll(notZip, temp / "out").ok);
    // A failed listing tests false, which keeps it apart from the empty list of a valid archive
    // without entries.
    EXPECT_FALSE(pf::ZipExtractor::listEntries(notZip));
    EXPECT_FALSE(pf::ZipExtractor::extractAll(temp / "missing.zip", temp / "out").ok);
    EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST(ZipExtractor, ArchiveUnpackingToTooMuchIsRefusedWholeBeforeWriting) {
    struct Row {
        std::string what;
        std::vector<ZipItem> items;
        pf::ZipExtractOptions options;
        std::string errorPart;  // empty: the archive passes
    };
    // The entry cap is the same for every row and no entry exceeds it, so a refusal can only come
    // from the total or the ratio.
    const auto caps = [](std::uint64_t total, std::uint64_t ratio, std::uint64_t ratioFree) {
        pf::ZipExtractOptions options;
        options.maxEntryBytes = 100000;
        options.maxTotalBytes = total;
        options.maxRatio = ratio;
        options.ratioFreeBytes = ratioFree;
        return options;
    };
    const std::string zeros(100000, '\0');  // the entry cap; deflates to a few hundred bytes
    // The first two rows turn on the total: 3 * 600 = 1800 is over 1500, while 600 + 600 + 300 =
    // 1500 just passes. The last two unpack the same 100000 zeros with a ratio of 10: with 1000
    // bytes free of the ratio check they are refused, with 100000 free they pass, so that
    // allowance is inclusive too.
    const std::vector<Row> rows = {
        {"three entries under the entry cap, over the total",
         {{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}, {"c.bin", std::string(600, 'c')}},
         caps(1500, 1000, 1 << 20),
         "declare 1800 bytes in all, over the limit of 1500"},
        {"exactly the total cap",
         {{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}, {"c.bin", std::string(300, 'c')}},
         caps(1500, 1000, 1 << 20),
         ""},
        {"a deflate bomb over the ratio",
         {{"bomb.bin", zeros}},
         caps(1 << 20, 10, 1000),
         "over 10 times the archive's"},
        {"the same bomb within the ratio-free allowance", {{"bomb.bin", zeros}}, caps(1 << 20, 10, 100000), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rcsim::test::TempDir temp;
        rcsim::test::writeZip(temp / "content.zip", row.items);
        // This file is there before the run, so a refusal has to leave it as the only one, and a
        // success has to leave it beside the new ones.
        temp.write("out/kept.txt", "previous");
        const pf::ZipExtractResult result =
            pf::ZipExtractor::extractAll(temp / "content.zip", temp / "out", row.options);
        if (row.errorPart.empty()) {
            EXPECT_TRUE(result.ok) << result.error;
            // One file for each item, plus kept.txt.
            EXPECT_EQ(everythingBelow(temp / "out").size(), row.items.size() + 1);
            continue;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
        EXPECT_EQ(everythingBelow(temp / "out"), std::vector<std::string>{"kept.txt"});
    }
}

TEST(ZipExtractor, DefaultCapsRefuseAZipBomb) {
    rcsim::test::TempDir temp;
    // 20 MiB of zeros: past the ratio-free allowance, deflated about a thousand times smaller.
    rcsim::test::writeZip(temp / "bomb.zip",
                          {{"model/params.txt", "mass 1"}, {"data/fill.bin", std::string(20 << 20, '\0')}});
    // Guards the premise of the test: 20 MiB are 20971520 bytes, and divided by 204800 that is
    // 102.4, so an archive below this size is certain to be over the ratio of 100.
    ASSERT_LT(fs::file_size(temp / "bomb.zip"), 200u << 10);
    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "bomb.zip", temp / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("over 100 times the archive's"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST(ZipExtractor, FailureWhileWritingRemovesWhatItWroteAndKeepsExistingFiles) {
    rcsim::test::TempDir temp;
    const std::string content = "MARKER-content-that-will-be-damaged";
    // The order matters. Before the damaged entry come a file in a new folder, a replacement for
    // an existing file and a file in a deeper new folder, so each kind of change has to be undone.
    // Names and sizes are all in order, which lets the run get as far as writing.
    rcsim::test::writeZip(temp / "late.zip", {{"new/first.txt", "first"},
                                              {"kept.txt", "replacement"},
                                              {"new/deeper/second.txt", "second"},
                                              {"damaged.txt", content, Kind::File, true}});
    std::string bytes = *pf::FileIO::readText(temp / "late.zip");
    const std::size_t at = bytes.find("MARKER");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'N';  // the last entry fails its checksum after the others are written
    ASSERT_TRUE(pf::FileIO::writeText(temp / "late.zip", bytes, pf::WriteMode::Replace));
    temp.write("out/kept.txt", "previous");

    const pf::ZipExtractResult result = pf::ZipExtractor::extractAll(temp / "late.zip", temp / "out");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("\"damaged.txt\""), std::string::npos) << result.error;
    EXPECT_EQ(pf::FileIO::readText(temp / "out/kept.txt"), "previous");
    EXPECT_EQ(everythingBelow(temp / "out"), std::vector<std::string>{"kept.txt"});
    // The listing above ignores empty folders, so a leftover "new" or "new/deeper" would only show
    // here.
    EXPECT_FALSE(fs::exists(temp / "out/new"));

    // Into a target that did not exist, a failed run leaves no target either.
    EXPECT_FALSE(pf::ZipExtractor::extractAll(temp / "late.zip", temp / "fresh/target").ok);
    // The parent folder was missing as well, so it too was made for this run and has to go with
    // the target.
    EXPECT_FALSE(fs::exists(temp / "fresh"));
}
