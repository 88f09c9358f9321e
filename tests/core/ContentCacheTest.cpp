// The content cache: the fetch rule of getFile and the once-per-version
// unpacking of the initial content archive.

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/ZipBuilder.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

using Fault = ContentServer::Fault;
using FaultKind = ContentServer::FaultKind;
using Lines = std::optional<TextLines>;

struct FetchRow {
    const char* what;
    bool webFirst;
    std::optional<std::string> cachedCopy;  ///< the copy in the cache before the fetch
    std::optional<std::string> served;      ///< the server's file (none: 404)
    std::optional<int> status;              ///< an error status instead of the file
    Lines result;
    Lines cachedAfter;
    int requests;
};

TEST(ContentCache, FetchRule) {
    const std::vector<FetchRow> rows = {
        // Web first: what came replaces the copy.
        {"web first, served", true, "old\n", "new\n", {}, TextLines{"new"}, TextLines{"new"}, 1},
        // Web first, the server fails: the copy.
        {"web first, 404", true, "old\n", {}, {}, TextLines{"old"}, TextLines{"old"}, 1},
        {"web first, 500", true, "old\n", "new\n", 500, TextLines{"old"}, TextLines{"old"}, 1},
        // Web first, nothing anywhere: null, and the error page is not cached.
        {"web first, nothing", true, {}, {}, {}, {}, {}, 1},
        // Cache first: the copy, without a request, even when the server's file changed.
        {"cache first, cached", false, "old\n", "new\n", {}, TextLines{"old"}, TextLines{"old"}, 0},
        // Cache first without a copy: fetched and stored.
        {"cache first, served", false, {}, "new\n", {}, TextLines{"new"}, TextLines{"new"}, 1},
        // Cache first, the server fails: null, nothing cached.
        {"cache first, 500", false, {}, "new\n", 500, {}, {}, 1},
        {"cache first, 404", false, {}, {}, {}, {}, {}, 1},
        // Fetched text loses its empty lines, so does the copy written from it.
        {"served empty lines", false, {}, "a\n\nb\n\n", {}, TextLines{"a", "b"}, TextLines{"a", "b"}, 1},
        // A copy read from the disk keeps them.
        {"cached empty lines", false, "a\n\nb\n", {}, {}, TextLines{"a", "", "b"}, TextLines{"a", "", "b"}, 0},
        // An empty copy counts as none.
        {"empty copy", false, "", "new\n", {}, TextLines{"new"}, TextLines{"new"}, 1},
    };
    for (const FetchRow& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir serverRoot;
        ContentServer server(serverRoot.path());
        ContextFixture fixture;
        fixture->setContentRoot(server.url());
        const fs::path copy = fixture.dataDir() / fixture->appID / "cub1" / "desc.txt";
        if (row.cachedCopy) {
            fs::create_directories(copy.parent_path());
            ASSERT_TRUE(pf::FileIO::writeText(copy, *row.cachedCopy, pf::WriteMode::Replace));
        }
        if (row.served) serverRoot.write("common-v6/ModelPlanes/Cub/desc.txt", *row.served);
        if (row.status) server.setDefaultFault(Fault{FaultKind::Status, *row.status});

        const Lines lines = fixture->getFile(fixture->apath, fixture->webAddress, fixture->appID, "cub1",
                                             "ModelPlanes/Cub", "desc.txt", row.webFirst);
        EXPECT_EQ(lines, row.result);
        const Lines stored = pf::FileIO::isFile(copy) ? pf::FileIO::readLines(copy) : std::nullopt;
        EXPECT_EQ(stored.value_or(TextLines{}), row.cachedAfter.value_or(TextLines{}));
        EXPECT_EQ(server.requestCount("/common-v6/ModelPlanes/Cub/desc.txt"), row.requests);
    }
}

TEST(ContentCache, ShortFormTakesTheFlagFromDeleteCache) {
    TempDir serverRoot;
    ContentServer server(serverRoot.path());
    ContextFixture fixture;
    fixture->setContentRoot(server.url());
    serverRoot.write("common-v6/ModelPlanes/Cub/params.txt", "mass 3\n");
    const auto fetch = [&] {
        return fixture->getFile(fixture->apath, fixture->webAddress, fixture->appID, "cub1", "ModelPlanes/Cub",
                                "params.txt");
    };
    EXPECT_EQ(fetch(), TextLines{"mass 3"});
    serverRoot.write("common-v6/ModelPlanes/Cub/params.txt", "mass 4\n");
    EXPECT_EQ(fetch(), TextLines{"mass 3"});
    fixture->deleteCache = true;
    EXPECT_EQ(fetch(), TextLines{"mass 4"});
    EXPECT_EQ(pf::FileIO::readLines(fixture.dataDir() / fixture->appID / "cub1" / "params.txt"), TextLines{"mass 4"});
}

TEST(ContentCache, ListsUseTheContentAddressAndTheEditionFolder) {
    TempDir serverRoot;
    ContentServer server(serverRoot.path());
    ContextFixture fixture;
    fixture->setContentRoot(server.url());
    serverRoot.write("common-v6/options.txt", "adFreq 3\n");
    EXPECT_EQ(fixture->getFile(fixture->apath, fixture->webAddress, fixture->appID, "", "", "options.txt", true),
              TextLines{"adFreq 3"});
    EXPECT_EQ(pf::FileIO::readLines(fixture.dataDir() / fixture->appID / "options.txt"), TextLines{"adFreq 3"});
}

TEST(ContentCache, UnsafePartsAreRefusedWithoutRequestOrWrite) {
    struct Row {
        const char* what;
        std::string prodId, prodLoc, name;
    };
    const std::vector<Row> rows = {
        {"parent id", "..", "ModelPlanes/Cub", "desc.txt"},
        {"id leading out", "../../outside", "ModelPlanes/Cub", "desc.txt"},
        {"absolute id", "/tmp", "ModelPlanes/Cub", "desc.txt"},
        {"location leading out", "cub1", "../../secret", "desc.txt"},
        {"name leading out", "cub1", "ModelPlanes/Cub", "../../../outside/sentinel.txt"},
        {"backslash name", "cub1", "ModelPlanes/Cub", "..\\x.txt"},
    };
    TempDir serverRoot;
    ContentServer server(serverRoot.path());
    ContextFixture fixture;
    fixture->setContentRoot(server.url());
    serverRoot.write("common-v6/ModelPlanes/Cub/desc.txt", "Cub\nA plane\nFree\n");
    const auto outsideBefore = fixture.outsideData();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool webFirst : {true, false})
            EXPECT_FALSE(fixture->getFile(fixture->apath, fixture->webAddress, fixture->appID, row.prodId, row.prodLoc,
                                          row.name, webFirst));
    }
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_EQ(fixture.outsideData(), outsideBefore);
}

/// A context that finds the stored version at start, as the start-up reads it.
void startAgain(ContextFixture& fixture) {
    fixture->foundDataVersion = fixture->preferences().getString(fixture->cacheDataVersionName, "none");
    fixture->cacheExtracted = false;
}

TEST(ContentCache, InitialArchiveIsUnpackedOncePerVersion) {
    ContextFixture fixture;
    fixture->cacheDataVersion = "com.larkhaven.vtall0.1.0";
    ZipBuilder()
        .file("vtallver335/cub1/desc.txt", "Cub\nA plane\nFree\n")
        .folder("vtallver335/empty/")
        .write(fs::path(fixture->streamingAssetsPath) / fixture->cacheFileName);

    startAgain(fixture);
    fixture->extractCachedFiles();
    fixture->extractCachedFilesDelete();
    EXPECT_TRUE(pf::FileIO::isFile(fixture.dataDir() / "vtallver335/cub1/desc.txt"));
    // Folders that would stay empty are not made; the copy of the archive is gone.
    EXPECT_FALSE(pf::FileIO::exists(fixture.dataDir() / "vtallver335/empty"));
    EXPECT_FALSE(pf::FileIO::exists(fixture.dataDir() / fixture->cacheFileName));
    EXPECT_EQ(fixture->preferences().getString("CacheDataVersion", "none"), "com.larkhaven.vtall0.1.0");

    // The next start of the same version does not unpack again.
    fs::remove(fixture.dataDir() / "vtallver335/cub1/desc.txt");
    startAgain(fixture);
    pf::LogCapture log;
    fixture->extractCachedFiles();
    EXPECT_TRUE(log.contains("extract not needed, found com.larkhaven.vtall0.1.0"));
    EXPECT_FALSE(pf::FileIO::exists(fixture.dataDir() / "vtallver335/cub1/desc.txt"));
}

TEST(ContentCache, VersionIsStoredOnlyAfterASuccessfulExtraction) {
    struct Row {
        const char* what;
        std::optional<ZipBuilder> archive;  ///< none: no archive shipped
        std::string bytes;                  ///< written instead of an archive when not empty
    };
    const std::vector<Row> rows = {
        {"no archive shipped", std::nullopt, ""},
        {"not an archive", std::nullopt, "garbage"},
        {"entry leading out", ZipBuilder().file("ok.txt", "x").file("../outside/evil.txt", "x"), ""},
        {"symlink entry", ZipBuilder().symlink("vtallver335", "/"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ContextFixture fixture;
        const fs::path shipped = fs::path(fixture->streamingAssetsPath) / fixture->cacheFileName;
        if (row.archive) row.archive->write(shipped);
        if (!row.bytes.empty()) fixture.sandbox().write("shipped/" + fixture->cacheFileName, row.bytes);
        const auto outsideBefore = fixture.outsideData();

        startAgain(fixture);
        fixture->extractCachedFiles();
        fixture->extractCachedFilesDelete();
        EXPECT_FALSE(fixture->preferences().hasKey("CacheDataVersion"));
        EXPECT_FALSE(pf::FileIO::exists(fixture.dataDir() / fixture->cacheFileName));
        EXPECT_EQ(fixture.outsideData(), outsideBefore);

        // The next start tries again and succeeds once a good archive is shipped.
        ZipBuilder().file("vtallver335/cub1/desc.txt", "Cub\n").write(shipped);
        startAgain(fixture);
        fixture->extractCachedFiles();
        fixture->extractCachedFilesDelete();
        EXPECT_TRUE(pf::FileIO::isFile(fixture.dataDir() / "vtallver335/cub1/desc.txt"));
        EXPECT_EQ(fixture->preferences().getString("CacheDataVersion", "none"), fixture->cacheDataVersion);
    }
}

TEST(ContentCache, PreloadWithTheServerDownLeavesEmptyStoreLists) {
    ContextFixture fixture;
    fixture->setContentRoot(ContentServer::deadRoot());
    fixture->useRemoteContent = true;
    fixture->foundDataVersion = fixture->cacheDataVersion;
    pf::LogCapture log;
    fixture->preloadFiles(fixture->apath);
    ASSERT_TRUE(fixture->storeModList.has_value());
    EXPECT_TRUE(fixture->storeModList->empty());
    ASSERT_TRUE(fixture->storeLanList.has_value());
    EXPECT_TRUE(fixture->storeLanList->empty());
    EXPECT_TRUE(log.contains("preloadFiles end"));
}

}  // namespace
}  // namespace rcsim::test
