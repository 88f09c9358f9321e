// The model import job against the loopback content server: ".zip" and ".lst"
// imports with their return codes, failed transfers and hostile archives.

#include "core/Job.h"

#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/ZipBuilder.h"
#include "platform/io/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace rcsim::test {
namespace {

using Fault = ContentServer::Fault;
using FaultKind = ContentServer::FaultKind;

/// A model folder archive: name/params.txt, name/image.jpg and name/desc.txt.
ZipBuilder modelArchive(const std::string& name, const std::string& params = "modelType 1\n") {
    return ZipBuilder()
        .file(name + "/params.txt", params)
        .file(name + "/image.jpg", pictureBytes())
        .file(name + "/desc.txt", name + "\nImported\n");
}

class JobTest : public ::testing::Test {
protected:
    JobTest() : server_(serverRoot_.path()) {
        fixture_->importOptions.connectTimeoutMs = 300;
        fixture_->importOptions.totalTimeoutMs = 1000;
        modelArchive("Cub").write(serverRoot_ / "import/Cub.zip");
        modelArchive("Heli", "modelType 0\n").write(serverRoot_ / "import/Heli.ZIP");
        ZipBuilder()
            .file("params.txt", "modelType 1\n")
            .file("image.jpg", pictureBytes())
            .write(serverRoot_ / "import/Root.zip");
        ZipBuilder().file("Stuff/readme.txt", "no model here").write(serverRoot_ / "import/NoParams.zip");
        list("three.lst", {url("/import/Cub.zip") + " $Planes trainer"});
        list("two.lst", {url("/import/Cub.zip") + " extra"});
        list("root.lst", {url("/import/Root.zip")});
        list("noparams.lst", {url("/import/NoParams.zip")});
        list("ends.lst", {url("/import/Cub.rar"), url("/import/Heli.ZIP")});
        list("mixed.lst", {url("/import/NoParams.zip"), url("/import/Cub.zip"), url("/import/Heli.ZIP") + " a b"});
        list("local.lst", {"file://" + (serverRoot_ / "import/Heli.ZIP").string(), url("/import/Cub.zip")});
    }

    std::string url(const std::string& path) const { return server_.url(path); }
    void list(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        serverRoot_.write("import/" + name, text);
    }

    /// Runs an import to its end, polling Finish as the import screen does.
    std::unique_ptr<Job> import(const std::string& address) {
        auto job = std::make_unique<Job>();
        job->url = address;
        job->Start();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!job->Finish()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "import did not finish: " << address;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        return job;
    }

    fs::path userModels() { return fixture_.dataDir() / "UserModels"; }
    /// Names in UserModels, sorted.
    std::vector<std::string> userEntries() {
        std::vector<std::string> names;
        if (!fs::exists(userModels())) return names;
        for (const fs::directory_entry& entry : fs::directory_iterator(userModels()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir serverRoot_;
    ContentServer server_;
    ContextFixture fixture_;
};

struct ImportRow {
    const char* what;
    std::string address;  ///< a path on the server, or a whole address when it has no leading '/'
    float retCode;
    std::vector<std::string> models;            ///< entries of UserModels afterwards
    std::optional<Fault> fault = std::nullopt;  ///< on /import/Cub.zip
};

TEST_F(JobTest, ImportsAndTheirReturnCodes) {
    const std::vector<ImportRow> rows = {
        // One archive.
        {"zip", "/import/Cub.zip", 0, {"Cub"}},
        // The extension in any letter case.
        {"upper-case ZIP", "/import/Heli.ZIP", 0, {"Heli"}},
        // A list line of two words imports without touching params.txt (checked below).
        {"list of two words", "/import/two.lst", 0, {"Cub"}},
        // Three words patch the first line of params.txt (checked below).
        {"list of three words", "/import/three.lst", 0, {"Cub"}},
        // params.txt at the archive's root: code 2, nothing unpacked.
        {"list archive without main folder", "/import/root.lst", 2, {}},
        // No params.txt: code 1, nothing unpacked.
        {"list archive without params", "/import/noparams.lst", 1, {}},
        // A line whose archive is no ".zip" ends the list.
        {"list ended by a non-zip line", "/import/ends.lst", 0, {}},
        // Only an error overwrites an earlier code.
        {"error kept by later good lines", "/import/mixed.lst", 1, {"Cub", "Heli"}},
        // Every list line must be http(s): a file:// line is refused, the rest imported.
        {"local line in a list", "/import/local.lst", 4, {"Cub"}},
        // The only '/' first: code 1, nothing fetched.
        {"slash first", "/Cub.zip", 1, {}},
        // No '/' at all: no archive name, code 4.
        {"no slash", "Cub.zip", 4, {}},
        // Not http(s).
        {"local address", "file:///etc/Cub.zip", 4, {}},
        // Neither ".zip" nor ".lst".
        {"other extension", "/import/Cub.txt", 4, {}},
        // A list that cannot be read.
        {"missing list", "/import/missing.lst", 4, {}},
        // An archive that cannot be fetched or unpacked leaves nothing behind.
        {"missing archive", "/import/missing.zip", 4, {}},
        {"archive with 500", "/import/Cub.zip", 4, {}, Fault{FaultKind::Status, 500}},
        {"truncated archive", "/import/Cub.zip", 4, {}, Fault{FaultKind::Truncate}},
        {"stalled archive", "/import/Cub.zip", 4, {}, Fault{FaultKind::Stall, 200, 3000ms}},
    };
    for (const ImportRow& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(userModels());
        server_.clearFaults();
        if (row.fault) server_.setFault("/import/Cub.zip", *row.fault);
        const std::string address = row.address.starts_with("/import/") ? url(row.address) : row.address;
        const int requestsBefore = server_.totalRequests();

        const std::unique_ptr<Job> job = import(address);
        EXPECT_EQ(job->retCode, row.retCode);
        EXPECT_EQ(userEntries(), row.models);
        if (row.address == "/Cub.zip") {
            EXPECT_EQ(server_.totalRequests(), requestsBefore);
        }
        EXPECT_EQ(job->tlist.front(), "Import Started");
        EXPECT_EQ(job->tlist.back(), "Import Ended");
    }
}

TEST_F(JobTest, OnlyAListLineOfThreeWordsPatchesTheFirstParameterLine) {
    struct Row {
        const char* list;
        TextLines params;
    };
    const std::vector<Row> rows = {
        // The second and third word, joined by a space, become the first line.
        {"/import/three.lst", {"$Planes trainer", "modelType 1"}},
        // Two words leave the file as it came.
        {"/import/two.lst", {"modelType 1"}},
        // So does a single archive import.
        {"/import/Cub.zip", {"modelType 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        fs::remove_all(userModels());
        EXPECT_EQ(import(url(row.list))->retCode, 0);
        EXPECT_EQ(pf::FileIO::readLines(userModels() / "Cub/params.txt"), row.params);
    }
}

TEST_F(JobTest, FinishPutsTheImportedModelFirstAndKeepsTheCurrentOne) {
    auto shipped = std::make_shared<GameItem>();
    shipped->productIdentifier = "trainer1";
    shipped->state = 1;
    fixture_->modelItems = {shipped};
    fixture_->curModel = 0;

    const std::unique_ptr<Job> job = import(url("/import/Heli.ZIP"));
    ASSERT_EQ(job->retCode, 0);
    ASSERT_EQ(fixture_->modelItems.size(), 2u);
    EXPECT_EQ(fixture_->modelItems[0]->productIdentifier, "Heli");
    EXPECT_EQ(fixture_->modelItems[0]->mType, 1);
    EXPECT_EQ(fixture_->modelItems[fixture_->curModel]->productIdentifier, "trainer1");
}

TEST_F(JobTest, FailedDownloadDoesNotBlockALaterImport) {
    server_.setFault("/import/Cub.zip", Fault{FaultKind::Truncate});
    EXPECT_EQ(import(url("/import/Cub.zip"))->retCode, 4);
    EXPECT_TRUE(userEntries().empty());
    server_.clearFaults();
    EXPECT_EQ(import(url("/import/Cub.zip"))->retCode, 0);
    EXPECT_EQ(userEntries(), std::vector<std::string>{"Cub"});
}

TEST_F(JobTest, HostileArchivesTouchNothingOutsideTheirModels) {
    struct Row {
        const char* what;
        std::string archive;  ///< file name on the server
        ZipBuilder content;
        bool viaList;  ///< imported through a ".lst" line
        float retCode;
    };
    const std::vector<Row> rows = {
        {"parent folder", "a.zip", modelArchive("Cub").file("../escape.txt", "x"), false, 4},
        {"out of the data folder", "b.zip", modelArchive("Cub").file("../../outside/sentinel.txt", "x"), false, 4},
        {"absolute name", "c.zip", modelArchive("Cub").file("/tmp/rcsim-import.txt", "x"), false, 4},
        {"symlink entry", "d.zip", ZipBuilder().symlink("Cub", "/").file("Cub/params.txt", "x"), false, 4},
        {"dot folder", "e.zip", modelArchive("Cub").folder("./"), false, 4},
        // Rejected list archives are never unpacked, so no clean-up can reach another model's folder.
        {"other model's folder, no params", "f.zip", ZipBuilder().folder("Other/").file("Other/x.txt", "x"), true, 1},
        {"other model's folder, no main folder", "g.zip", ZipBuilder().file("params.txt", "x").folder("Other/"), true,
         2},
        {"dot folder, no main folder", "h.zip", ZipBuilder().folder("./").file("params.txt", "x"), true, 2},
    };
    fs::create_directories(userModels() / "Other");
    ASSERT_TRUE(pf::FileIO::writeText(userModels() / "Other/keep.txt", "keep me", pf::WriteMode::CreateNew));
    const auto outsideBefore = fixture_.outsideData();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.content.write(serverRoot_ / "hostile" / row.archive);
        std::string address = url("/hostile/" + row.archive);
        if (row.viaList) {
            serverRoot_.write("hostile/list.lst", address + "\n");
            address = url("/hostile/list.lst");
        }
        EXPECT_EQ(import(address)->retCode, row.retCode);
        EXPECT_EQ(userEntries(), std::vector<std::string>{"Other"});
        EXPECT_EQ(pf::FileIO::readText(userModels() / "Other/keep.txt"), "keep me");
        EXPECT_FALSE(pf::FileIO::exists(fixture_.dataDir() / "escape.txt"));
        EXPECT_FALSE(pf::FileIO::exists("/tmp/rcsim-import.txt"));
        EXPECT_EQ(fixture_.outsideData(), outsideBefore);
    }
}

TEST_F(JobTest, ZipBombIsRefusedWholeSayingWhy) {
    // A model archive whose 20 MiB of zeros deflate about a thousand times: past the ratio of any real model.
    modelArchive("Cub").file("Cub/fill.bin", std::string(20 << 20, '\0')).write(serverRoot_ / "bomb/Cub.zip");
    for (const std::string& address : {url("/bomb/Cub.zip"), url("/bomb/list.lst")}) {
        SCOPED_TRACE(address);
        serverRoot_.write("bomb/list.lst", url("/bomb/Cub.zip") + "\n");
        const std::unique_ptr<Job> job = import(address);
        EXPECT_EQ(job->retCode, 4);
        EXPECT_TRUE(std::any_of(job->tlist.begin(), job->tlist.end(), [](const std::string& line) {
            return line.starts_with("*** Eror 3: Exception=") && line.find("times the archive's") != std::string::npos;
        }));
        EXPECT_TRUE(userEntries().empty()) << "nothing unpacked, the archive removed";
    }
}

TEST_F(JobTest, AbortCancelsAStalledTransferPromptlyAndTheJobCanRunAgain) {
    fixture_->importOptions.totalTimeoutMs = 20000;
    struct Row {
        const char* what;
        std::string address;
    };
    const std::vector<Row> rows = {
        // The archive stalls halfway through its body.
        {"stalled archive", "/import/Cub.zip"},
        // The list itself stalls.
        {"stalled list", "/import/two.lst"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(userModels());
        server_.clearFaults();
        server_.setFault(row.address, Fault{FaultKind::Stall, 200, 8000ms});
        Job job;
        job.url = url(row.address);
        job.Start();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (server_.requestCount(row.address) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(server_.requestCount(row.address), 1);

        // Far below the stall and the time-out: the transfer is cancelled, not waited for.
        const auto start = std::chrono::steady_clock::now();
        job.Abort();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_FALSE(job.IsRunning());
        EXPECT_EQ(job.tlist.back(), "*** Error 7: Job Aborted");
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(std::count(job.tlist.begin(), job.tlist.end(), "Import Ended"), 0);
        EXPECT_TRUE(userEntries().empty());

        // Started again, the same job imports: the cancel of the aborted run is not kept.
        server_.clearFaults();
        job.Start();
        const auto again = std::chrono::steady_clock::now() + 10s;
        while (!job.Finish() && std::chrono::steady_clock::now() < again) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(job.retCode, 0);
        EXPECT_EQ(userEntries(), std::vector<std::string>{"Cub"});
    }
}

TEST_F(JobTest, DestroyingAJobCancelsItsTransfer) {
    fixture_->importOptions.totalTimeoutMs = 20000;
    server_.setFault("/import/Cub.zip", Fault{FaultKind::Stall, 200, 10000ms});
    auto job = std::make_unique<Job>();
    job->url = url("/import/Cub.zip");
    job->Start();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server_.requestCount("/import/Cub.zip") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server_.requestCount("/import/Cub.zip"), 1);
    const auto start = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(userEntries().empty());
}

}  // namespace
}  // namespace rcsim::test
