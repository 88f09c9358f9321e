/*
 * Checks the path, line, byte and deletion helpers of FileUtils against real files in temporary
 * folders and a local web server. The path rules come first because the other helpers take a base
 * folder, a relative folder and a name, and join them by those rules. Reading text reports failure
 * as an empty result, while byte access and folder listing throw. Deletion is bounded by a
 * DeleteRoots value that the caller passes in, so those tests check both what goes and what has to
 * stay.
 */
#include "core/FileUtils.h"

#include "core/ContentServer.h"
#include "core/ContextFixture.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using rcsim::FileUtils;
using rcsim::TextLines;

namespace {

// One input of a path function and the exact text it must return.
struct PathCase {
    const char* input;
    const char* expected;
};

// At most one trailing separator is taken off and one slash is put on: "/data//" loses one,
// becomes "/data/" and ends as "/data//" again. An empty base must stay empty, since a lone slash
// would turn a relative name into one below the root.
TEST(FileUtils, BaseFolderGetsExactlyOneTrailingSlash) {
    const std::vector<PathCase> cases = {
        {"", ""},                // empty stays empty
        {"/data", "/data/"},     // slash appended
        {"/data/", "/data/"},    // one trailing slash kept as the one
        {"/data\\", "/data/"},   // trailing backslash becomes a slash
        {"/data//", "/data//"},  // of two trailing slashes only one goes
        {"/", "/"},              // the root stays the root
    };
    for (const PathCase& row : cases) EXPECT_EQ(FileUtils::cPath1(row.input), row.expected) << row.input;
}

// The leading separator has to go because the result is appended to a base that already ends in a
// slash. Only one is removed, so "//cache" becomes "/cache" and then "/cache/".
TEST(FileUtils, RelativeFolderLosesOneSeparatorAtEachEnd) {
    const std::vector<PathCase> cases = {
        {"", ""},                 // empty stays empty
        {"cache", "cache/"},      // slash appended
        {"/cache/", "cache/"},    // one separator off each end
        {"\\cache\\", "cache/"},  // backslashes too
        {"//cache", "/cache/"},   // only one leading slash goes
        {"/", "/"},               // a single slash
    };
    for (const PathCase& row : cases) EXPECT_EQ(FileUtils::cPath(row.input), row.expected) << row.input;
}

TEST(FileUtils, StoredNameHasOneSlashAtEachJoint) {
    EXPECT_EQ(FileUtils::getStoredFileName("/data/", "/vtall/", "desc.txt"), "/data/vtall/desc.txt");
    // With both folders empty the name passes through untouched, so a full path can be given as
    // the name alone.
    EXPECT_EQ(FileUtils::getStoredFileName("", "", "/tmp/shot.png"), "/tmp/shot.png");
    EXPECT_EQ(FileUtils::getStoredFileName("/data", "", "a/b.txt"), "/data/a/b.txt");
}

// An empty file and a missing one give the same null result, so a caller cannot tell them apart.
// The newline that ends the last line does not add an empty line after it.
TEST(FileUtils, ReadAllLinesKeepsEmptyLinesAndReportsNothingAsNull) {
    rcsim::test::TempDir dir;
    dir.write("three.txt", "first\n\nthird\n");
    // Combines a UTF-8 byte order mark, a CR LF pair and a lone CR: the mark must not end up in
    // the first line, the pair counts as one break and the lone CR as another.
    dir.write("marked.txt", "\xEF\xBB\xBFone\r\ntwo\rthree");
    dir.write("empty.txt", "");
    EXPECT_EQ(FileUtils::ReadAllLines(dir.path().string(), "", "three.txt"), (TextLines{"first", "", "third"}));
    EXPECT_EQ(FileUtils::ReadAllLines(dir.path().string(), "", "marked.txt"), (TextLines{"one", "two", "three"}));
    EXPECT_FALSE(FileUtils::ReadAllLines(dir.path().string(), "", "empty.txt"));
    EXPECT_FALSE(FileUtils::ReadAllLines(dir.path().string(), "", "missing.txt"));
}

// Unlike ReadAllLines, the web reader drops empty lines, so "first", "", "third" arrives as two
// lines. A page made of nothing but empty lines therefore has no lines left and counts as a
// failure.
TEST(FileUtils, WebLinesDropEmptyLinesAndFailuresGiveNull) {
    rcsim::test::TempDir root;
    root.write("three.txt", "first\n\nthird\n");
    root.write("blank.txt", "\n\n");
    rcsim::test::ContentServer server(root.path());
    server.setFault("/error.txt", {rcsim::test::ContentServer::FaultKind::Status, 500, {}});
    // Short limits keep the addresses that cannot answer from holding up the test.
    pf::HttpOptions quick;
    quick.connectTimeoutMs = 300;
    quick.totalTimeoutMs = 600;

    EXPECT_EQ(FileUtils::readWebFileLines(server.url("/three.txt"), quick), (TextLines{"first", "third"}));
    // Failures: no lines, error statuses (their pages are not text lines), nothing listening, not a web address.
    for (const std::string& address :
         {server.url("/blank.txt"), server.url("/missing.txt"), server.url("/error.txt"),
          rcsim::test::ContentServer::deadRoot() + "/three.txt", "file://" + (root / "three.txt").string()})
        EXPECT_FALSE(FileUtils::readWebFileLines(address, quick)) << address;
}

// The two writers treat an existing file in opposite ways: bytes refuse it with an exception and
// leave the content alone, lines replace it.
TEST(FileUtils, WriteAllBytesNeverOverwritesWhileWriteAllLinesReplaces) {
    rcsim::test::TempDir dir;
    const std::string base = dir.path().string();
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    FileUtils::WriteAllBytes(base, "", "blob.bin", bytes);
    EXPECT_THROW(FileUtils::WriteAllBytes(base, "", "blob.bin", std::vector<std::uint8_t>{9}), std::runtime_error);
    EXPECT_EQ(FileUtils::ReadAllBytes(base + "/blob.bin"), bytes);

    FileUtils::WriteAllLines(base, "", "list.txt", TextLines{"old", "lines"});
    FileUtils::WriteAllLines(base, "", "list.txt", TextLines{"new"});
    EXPECT_EQ(pf::FileIO::readText(dir / "list.txt"), "new\n");
    // No lines at all means no write, so the earlier content survives instead of being cut to an
    // empty file.
    FileUtils::WriteAllLines(base, "", "list.txt", std::nullopt);
    EXPECT_EQ(pf::FileIO::readText(dir / "list.txt"), "new\n");

    pf::LogCapture log;
    // A missing folder is neither created nor reported by an exception; the log line with the
    // joined path is the only sign that the write failed.
    FileUtils::WriteAllLines(base, "no/such/folder", "list.txt", TextLines{"x"});
    EXPECT_TRUE(log.contains("FileUtils: WriteAllLines: filename=" + base + "/no/such/folder/list.txt"));
    EXPECT_THROW(FileUtils::ReadAllBytes(base + "/missing.bin"), std::runtime_error);
}

// The result holds full paths in name order, although "b" is created before "a" here. The link to
// a folder is left out along with the plain file.
TEST(FileUtils, GetDirectoriesListsRealFoldersOnly) {
    rcsim::test::TempDir dir;
    dir.write("b/x.txt", "x");
    dir.write("a/y.txt", "y");
    dir.write("file.txt", "f");
    fs::create_directory_symlink(dir / "a", dir / "link");
    EXPECT_EQ(FileUtils::GetDirectories(dir.path().string()),
              (std::vector<std::string>{(dir / "a").string(), (dir / "b").string()}));
    EXPECT_THROW(FileUtils::GetDirectories((dir / "missing").string()), std::runtime_error);
}

TEST(FileUtils, DeleteFileLogsItsTargetAndIgnoresAMissingFile) {
    rcsim::test::ContextFixture fixture;
    const std::string data = fixture.dataDir().string();
    fixture.sandbox().write("data/vtallver335/p1/image.jpg", "jpg");
    pf::LogCapture log;
    const FileUtils::DeleteRoots roots = fixture->deletionRoots();
    FileUtils::DeleteFile(roots, data, "vtallver335/p1", "image.jpg");
    // Deleting what is not there must not throw, and the target is logged even so, which the check
    // on "missing.jpg" relies on.
    FileUtils::DeleteFile(roots, data, "vtallver335/p1", "missing.jpg");
    EXPECT_FALSE(fs::exists(fixture.dataDir() / "vtallver335/p1/image.jpg"));
    EXPECT_TRUE(log.contains("DeleteFile " + data + "/vtallver335/p1/missing.jpg"));
    // Outside the data folder nothing is deleted.
    FileUtils::DeleteFile(roots, fixture.sandbox().path().string(), "outside", "sentinel.txt");
    // The way out is hidden in the file name this time, so the joined path has to be judged, not
    // just the base folder.
    FileUtils::DeleteFile(roots, data, "", "../outside/sentinel.txt");
    EXPECT_TRUE(fs::exists(fixture.sandbox() / "outside/sentinel.txt"));
}

// The rows share one fixture and run in order, with the refusals first, so a root deleted by
// mistake would also take away what later rows need. The roots themselves are refused; only what
// lies below them may go.
TEST(FileUtils, DeleteDirRemovesOnlyFoldersInsideTheCacheOrUserModels) {
    rcsim::test::ContextFixture fixture;
    const std::string data = fixture.dataDir().string();
    fixture.sandbox().write("data/vtallver335/p1/desc.txt", "d");
    fixture.sandbox().write("data/UserModels/Cub/params.txt", "p");
    fixture.sandbox().write("data/preferences.keep", "k");
    fs::create_directory_symlink(fixture.sandbox() / "outside", fixture.dataDir() / "vtallver335/escape");
    // Taken before any deletion and compared at the end, it shows that removing the link left the
    // folder it points to unchanged.
    const auto before = fixture.outsideData();

    struct Row {
        std::string appDataPath, path;
        bool removes;
        const char* why;
    };
    const std::vector<Row> rows = {
        {data, "", false, "the data folder itself"},
        {data, "vtallver335", false, "the cache root itself"},
        {data, "UserModels", false, "the imported-model root itself"},
        {data, "vtallver335/..", false, "a name that leads back to the data folder"},
        {data, "../outside", false, "a sibling of the data folder"},
        {fixture.sandbox().path().string(), "outside", false, "a folder outside given as the base"},
        {data, "vtallver335/escape", true, "a link inside the cache: the link goes, not its target"},
        {data, "vtallver335/p1", true, "a product folder of the cache"},
        {data + "/UserModels/Cub", "", true, "an imported model by its full name"},
        {data, "vtallver335/never-there", true, "a missing folder is quietly nothing"},
    };
    for (const Row& row : rows) {
        const fs::path target = FileUtils::cPath1(row.appDataPath) + FileUtils::cPath(row.path);
        FileUtils::DeleteDir(fixture->deletionRoots(), row.appDataPath, row.path);
        // The target ends in a slash, so parent_path only strips that: ".../p1/" becomes ".../p1".
        // Without the slash, symlink_status looks at the link itself and not at the folder behind
        // it.
        if (row.removes)
            EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(target).lexically_normal().parent_path()))) << row.why;
        else
            EXPECT_TRUE(fs::exists(target)) << row.why;
    }
    EXPECT_EQ(fixture.outsideData(), before);
    EXPECT_TRUE(fs::exists(fixture.dataDir() / "preferences.keep"));
}

// Empty roots allow nothing, so a caller that has no roots to give deletes nothing instead of
// falling back to the base folder it passed.
TEST(FileUtils, DeleteDirWithoutRootsDeletesNothing) {
    rcsim::test::TempDir dir;
    dir.write("vtallver335/p1/desc.txt", "d");
    FileUtils::DeleteDir({}, dir.path().string(), "vtallver335/p1");
    FileUtils::DeleteFile({}, dir.path().string(), "vtallver335/p1", "desc.txt");
    EXPECT_TRUE(fs::exists(dir / "vtallver335/p1/desc.txt"));
}

TEST(FileUtils, DeletionKeepsToTheRootsItIsGivenOnAnyThreadWithoutAContext) {
    // A worker (the model import) deletes with the roots it was given, whatever context there is or is not.
    ASSERT_EQ(rcsim::Context::getContext(), nullptr);
    rcsim::test::TempDir dir;
    const std::string data = (dir / "data").string();
    dir.write("data/vtallver335/p1/desc.txt", "d");
    dir.write("data/vtallver335/p1/image.jpg", "i");
    dir.write("data/UserModels/Cub/params.txt", "p");
    dir.write("other/vtallver335/p2/desc.txt", "o");
    // First the data folder, then the folders below it in which whole directories may be removed.
    const FileUtils::DeleteRoots roots{data, {data + "/vtallver335", data + "/UserModels"}};
    std::thread worker([&] {
        FileUtils::DeleteFile(roots, data, "vtallver335/p1", "image.jpg");
        FileUtils::DeleteDir(roots, data, "UserModels/Cub");
        FileUtils::DeleteDir(roots, (dir / "other").string(), "vtallver335/p2");  // not below the roots
        FileUtils::DeleteFile(roots, (dir / "other").string(), "vtallver335/p2", "desc.txt");
    });
    // The checks must wait for the worker, otherwise they could look before the deletions are
    // done.
    worker.join();
    EXPECT_FALSE(fs::exists(dir / "data/vtallver335/p1/image.jpg"));
    EXPECT_TRUE(fs::exists(dir / "data/vtallver335/p1/desc.txt"));
    EXPECT_FALSE(fs::exists(dir / "data/UserModels/Cub"));
    // "other" has the same inner layout as the data folder, so a matching folder name is not
    // enough; the path has to lie below the given roots.
    EXPECT_TRUE(fs::exists(dir / "other/vtallver335/p2/desc.txt"));
}

}  // namespace
