/*
 * Drives Downloads::downloadPass and loadGameObject against a local ContentServer and checks item
 * states, the requests the server saw and the files left in the cache. A test adds an item, puts
 * files on the server or in the cache, then repeats pass() until settle() or passUntil() sees the
 * end. An item's state runs from 5 (to fetch) over 2 (in flight) to 8 (content cached); a select
 * sets 9, then come 10 while files are read, 7 when ready, and 1 after loadGameObject, with 4 for
 * failure. Pictures use showState: 0, 2, then 1 or 3. dStarted counts transfers in flight.
 */
#include "core/ContentServer.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/Downloads.h"
#include "core/GameItem.h"
#include "core/ZipBuilder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Cubemap.h"
#include "platform/render/ImageCodec.h"
#include "platform/res/AssetBundle.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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

/// A content server on a temporary tree and a context whose downloads use it.
class DownloadsTest : public ::testing::Test {
protected:
    // The short limits let a stalled transfer end after 800 ms, well inside the 5 s that
    // passUntil() allows. Tests that need a longer transfer raise them for themselves.
    DownloadsTest() : server_(serverRoot_.path()) {
        ctx_->setContentRoot(server_.url());
        ctx_->transferOptions.connectTimeoutMs = 300;
        ctx_->transferOptions.totalTimeoutMs = 800;
    }

    /// A server item as the catalogue makes it (state 5), its picture already shown unless asked otherwise.
    std::shared_ptr<GameItem> addItem(const std::string& id, bool model = true, const std::string& format = "a",
                                      float showState = 1) {
        auto item = std::make_shared<GameItem>();
        item->productIdentifier = id;
        // The same id leads to two places: "cub" is served from ModelPlanes/cub below common-v6,
        // and cached in the folder cub below the appID.
        item->productLocation = (model ? "ModelPlanes/" : "Landscapes/") + id;
        item->productFormat = format;
        item->appDataPath = ctx_->apath + "/";
        item->modelDirName = ctx_->appID + "/" + id;
        item->state = 5;
        // With the default of 1 no picture is fetched, so request counts in the content tests
        // cover content only.
        item->showState = showState;
        (model ? ctx_->modelItems : ctx_->landItems).push_back(item);
        // The pointer is shared with the context's list, so a test sees the changes a pass makes
        // and can still read the item after the list is cleared.
        return item;
    }

    /// The content file name of an item of that format.
    std::string contentName(const std::string& format) { return format == "z" ? "Archive.zip" : ctx_->assetName; }

    // Writes to the place that serverPath() names; the two must build the same path. Files may be
    // added while the server is running.
    void serve(const GameItem& item, const std::string& name, const std::string& content) {
        serverRoot_.write("common-v6/" + item.productLocation + "/" + name, content);
    }
    // Has the leading slash that the server uses when it reports requests, so the result suits
    // setFault(), requestCount() and comparisons with requestedPaths().
    std::string serverPath(const GameItem& item, const std::string& name) const {
        return "/common-v6/" + item.productLocation + "/" + name;
    }
    // Only builds the path and creates nothing. An empty name gives the item's own cache folder.
    fs::path cached(const GameItem& item, const std::string& name) {
        return ctx_.dataDir() / ctx_->appID / item.productIdentifier / name;
    }
    void cache(const GameItem& item, const std::string& name, const std::string& content) {
        // The name may contain folders, as in "data/params.txt", so the parent of the full path is
        // created, not just the item's folder.
        fs::create_directories(cached(item, name).parent_path());
        ASSERT_TRUE(pf::FileIO::writeText(cached(item, name), content, pf::WriteMode::Replace));
    }
    /// A model archive of a "z" item: its files below "data/".
    static std::string modelArchive() {
        return ZipBuilder().file("data/params.txt", "modelType 1\n").file("data/body.ac", "AC3Db\n").bytes();
    }

    /// One frame of the housekeeping: the download pass, then the frame that resumes the tasks.
    void pass() {
        Downloads::downloadPass(ctx_.context());
        ctx_.engine().runFrame();
        // Sampled after each frame and never lowered, so at the end it holds the highest number of
        // transfers seen in flight at once.
        maxInFlight_ = std::max(maxInFlight_, ctx_->dStarted);
    }
    /// Passes until done() holds (true) or 5 s have gone (false).
    bool passUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The condition is tested before the first pass, so nothing runs if it already holds.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pass();
            // The short sleep leaves time for the server and the transfer to move on between
            // frames.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    /// One pass, then passes until no transfer is in flight and the item has left states 2 and 10.
    bool settle(const GameItem& item) {
        // The first pass is needed because a waiting item, in state 5 or 9 with no transfer
        // running, would already meet the condition below and nothing would be tested.
        pass();
        return passUntil(
            [&] { return ctx_->dStarted == 0 && item.state != 2 && item.state != 10 && item.showState != 2; });
    }

    // The order matters: server_ is built from serverRoot_'s path, and destruction in reverse ends
    // the context first, then the server, then the folder.
    TempDir serverRoot_;
    ContentServer server_;
    ContextFixture ctx_;
    int maxInFlight_ = 0;
};

// What lies in the item's cache folder before the first pass: nothing, the content file itself, or
// an unpacked data/params.txt without its archive.
enum class Cache { Nothing, Content, DataFolder };

// The defaults describe a bundle model that is not cached and is served correctly, so a row names
// only what differs. Designated initialisers must follow the order of these fields.
struct ContentRow {
    const char* what;
    bool model = true;
    std::string format = "a";
    Cache cache = Cache::Nothing;
    std::string served = "good";                ///< "good", "corrupt" (a complete body that is no archive), "none"
    std::optional<Fault> fault = std::nullopt;  ///< on the content file
    bool deleteCache = false;
    float start = 5;
    // The state after exactly one pass: 2 when that pass had to start a transfer, otherwise the
    // state reached straight from the cache.
    float afterFirstPass = 0;
    float end = 0;
    int requests = 0;            ///< requests for the content file
    bool contentCached = false;  ///< the content file is in the cache at the end
    bool dataUnpacked = false;   ///< data/params.txt is in the cache at the end
};

TEST_F(DownloadsTest, ContentStateTransitions) {
    const std::vector<ContentRow> rows = {
        // A cached content file needs no transfer.
        {.what = "cached bundle", .cache = Cache::Content, .afterFirstPass = 8, .end = 8, .contentCached = true},
        // Not cached: fetched into the cache.
        {.what = "bundle fetched", .afterFirstPass = 2, .end = 8, .requests = 1, .contentCached = true},
        // A zip model is unpacked and its archive deleted.
        {.what = "zip model", .format = "z", .afterFirstPass = 2, .end = 1, .requests = 1, .dataUnpacked = true},
        // A zip field is unpacked the same way.
        {.what = "zip field",
         .model = false,
         .format = "z",
         .afterFirstPass = 2,
         .end = 1,
         .requests = 1,
         .dataUnpacked = true},
        // A zip model whose data folder exists is ready whatever its state...
        {.what = "unpacked zip model",
         .format = "z",
         .cache = Cache::DataFolder,
         .start = 4,
         .afterFirstPass = 1,
         .end = 1,
         .dataUnpacked = true},
        // ...except coming soon.
        {.what = "coming soon",
         .format = "z",
         .cache = Cache::DataFolder,
         .start = 3,
         .afterFirstPass = 3,
         .end = 3,
         .dataUnpacked = true},
        // deleteCache: the cached file is deleted and fetched again.
        {.what = "delete cache",
         .cache = Cache::Content,
         .deleteCache = true,
         .afterFirstPass = 2,
         .end = 8,
         .requests = 1,
         .contentCached = true},
        // Failures end in 4 and leave nothing a later pass would take as complete.
        {.what = "404", .fault = Fault{FaultKind::Status, 404}, .afterFirstPass = 2, .end = 4, .requests = 1},
        {.what = "500", .fault = Fault{FaultKind::Status, 500}, .afterFirstPass = 2, .end = 4, .requests = 1},
        {.what = "missing on the server", .served = "none", .afterFirstPass = 2, .end = 4, .requests = 1},
        {.what = "truncated bundle", .fault = Fault{FaultKind::Truncate}, .afterFirstPass = 2, .end = 4, .requests = 1},
        {.what = "stalled bundle",
         .fault = Fault{FaultKind::Stall, 200, 3000ms},
         .afterFirstPass = 2,
         .end = 4,
         .requests = 1},
        {.what = "connection reset", .fault = Fault{FaultKind::Reset}, .afterFirstPass = 2, .end = 4, .requests = 1},
        {.what = "truncated Archive.zip",
         .format = "z",
         .fault = Fault{FaultKind::Truncate},
         .afterFirstPass = 2,
         .end = 4,
         .requests = 1},
        {.what = "Archive.zip that is no archive",
         .format = "z",
         .served = "corrupt",
         .afterFirstPass = 2,
         .end = 4,
         .requests = 1},
    };
    for (const ContentRow& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one fixture, so faults, lists and the deleteCache setting of the row
        // before must be cleared first.
        server_.clearFaults();
        ctx_->modelItems.clear();
        ctx_->landItems.clear();
        ctx_->deleteCache = row.deleteCache;
        // The row's index makes the id, item0, item1 and so on, which gives each row its own cache
        // folder and server path. The loop must go by reference, because the index comes from the
        // row's address.
        const std::string id = std::string("item") + std::to_string(&row - rows.data());
        const std::shared_ptr<GameItem> item = addItem(id, row.model, row.format);
        item->state = row.start;
        const std::string name = contentName(row.format);
        const std::string body = row.format == "z" ? modelArchive() : bundleBytes("Plane");
        // For "none" neither of these lines writes a file, so the server answers 404 without any
        // fault being set.
        if (row.served == "good") serve(*item, name, body);
        if (row.served == "corrupt") serve(*item, name, "<html>this is no archive</html>");
        // A fault takes effect although a good file is being served, so in those rows the transfer
        // alone is what goes wrong.
        if (row.fault) server_.setFault(serverPath(*item, name), *row.fault);
        if (row.cache == Cache::Content) cache(*item, name, body);
        if (row.cache == Cache::DataFolder) cache(*item, "data/params.txt", "modelType 1\n");

        pass();
        EXPECT_EQ(item->state, row.afterFirstPass);
        ASSERT_TRUE(settle(*item));
        EXPECT_EQ(item->state, row.end);
        // The count must return to 0 after failures too. With one transfer allowed at a time, a
        // count left at 1 would block the later items.
        EXPECT_EQ(ctx_->dStarted, 0);
        // The failing rows expect 1 as well, so a failed transfer is not repeated by the passes
        // that follow.
        EXPECT_EQ(server_.requestCount(serverPath(*item, name)), row.requests);
        // For a zip item this is false even after success, because the archive is deleted once its
        // data folder has been unpacked.
        EXPECT_EQ(pf::FileIO::isFile(cached(*item, name)), row.contentCached);
        EXPECT_EQ(pf::FileIO::isFile(cached(*item, "data/params.txt")), row.dataUnpacked);
        // A data folder may exist only in the rows that expect it; in a failed row it would mean
        // that unpacking had stopped half-way.
        EXPECT_FALSE(pf::FileIO::isDirectory(cached(*item, "data")) && !row.dataUnpacked) << "partly unpacked";
    }
    ctx_->deleteCache = false;
}

TEST_F(DownloadsTest, OneTransferAtATimePicturesFirstModelsBeforeFields) {
    // The field is created first, so an order that followed creation would put it in front of the
    // models and fail the comparison.
    const auto field = addItem("field1", false, "a", 0);
    const auto model1 = addItem("model1", true, "a", 0);
    const auto model2 = addItem("model2", true, "a", 0);
    for (const auto& item : {field, model1, model2}) {
        serve(*item, "image.jpg", pictureBytes());
        serve(*item, ctx_->assetName, bundleBytes("Plane"));
    }
    // A slow picture: nothing else may start while it runs.
    server_.setFault(serverPath(*model1, "image.jpg"), Fault{FaultKind::Delay, 200, 150ms});

    // After one pass only the first model's picture is in flight. The second picture and the first
    // model's own content must still be waiting, which the next three checks show.
    pass();
    EXPECT_EQ(model1->showState, 2);
    EXPECT_EQ(model2->showState, 0);
    EXPECT_EQ(model1->state, 5);
    // The field's content comes last in the expected order, so its state 8 means that everything
    // before it is done. The 150 ms delay is far below the 800 ms limit, so the slow picture still
    // succeeds.
    ASSERT_TRUE(passUntil([&] { return field->state == 8 && ctx_->dStarted == 0; }));

    EXPECT_EQ(maxInFlight_, 1);
    // All pictures come before any content, and within each group the models come before the
    // field.
    const std::vector<std::string> expected = {
        serverPath(*model1, "image.jpg"),     serverPath(*model2, "image.jpg"),     serverPath(*field, "image.jpg"),
        serverPath(*model1, ctx_->assetName), serverPath(*model2, ctx_->assetName), serverPath(*field, ctx_->assetName),
    };
    EXPECT_EQ(server_.requestedPaths(), expected);
    for (const auto& item : {field, model1, model2}) {
        EXPECT_EQ(item->showState, 1);
        EXPECT_EQ(item->loadImageTexture, 1);
        EXPECT_EQ(item->state, 8);
    }
}

TEST_F(DownloadsTest, CachedItemsNeedNoRequest) {
    const auto item = addItem("cub", true, "a", 0);
    cache(*item, "image.jpg", pictureBytes());
    cache(*item, ctx_->assetName, bundleBytes("Plane"));

    // settle() would not be enough here: it rules out only showState 2, so it could return while
    // the picture is still waiting at 0.
    ASSERT_TRUE(passUntil([&] { return item->showState == 1 && item->state == 8; }));
    EXPECT_EQ(server_.totalRequests(), 0);
    EXPECT_EQ(item->loadImageTexture, 1);
}

struct PictureRow {
    const char* what;
    std::string cached;  ///< "", "good" or "corrupt"
    std::string served;  ///< "good", "html" (a 200 page that is no picture) or "404"
    // The value at the end: 1 for a picture that is shown, 3 for one that could not be had.
    float showState;
    int requests;
    bool pictureCached;  ///< a decodable picture is in the cache at the end
};

TEST_F(DownloadsTest, PictureResults) {
    const std::vector<PictureRow> rows = {
        // Read from the cache without a request.
        {"cached picture", "good", "good", 1, 0, true},
        // Fetched and stored.
        {"fetched picture", "", "good", 1, 1, true},
        // A failed fetch ends in 3; the error page is not cached.
        {"404 picture", "", "404", 3, 1, false},
        // A successful body that is no picture is not kept either.
        {"page instead of a picture", "", "html", 3, 1, false},
        // A corrupt cached picture is deleted and the next pass fetches it.
        {"corrupt cached picture", "corrupt", "good", 1, 1, true},
    };
    for (const PictureRow& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("pic") + std::to_string(&row - rows.data()), true, "a", 0);
        item->state = 1;  // content is not the point here
        if (row.served == "good") serve(*item, "image.jpg", pictureBytes());
        if (row.served == "html") serve(*item, "image.jpg", "<html>welcome</html>");
        if (row.cached == "good") cache(*item, "image.jpg", pictureBytes());
        if (row.cached == "corrupt") cache(*item, "image.jpg", "garbage");

        // Waits for a final picture state. The corrupt cached picture needs this, since one pass
        // deletes it and a later one fetches the good copy.
        ASSERT_TRUE(passUntil([&] { return item->showState == 1 || item->showState == 3; }));
        EXPECT_EQ(item->showState, row.showState);
        EXPECT_EQ(server_.requestCount(serverPath(*item, "image.jpg")), row.requests);
        const std::optional<std::vector<std::uint8_t>> stored = pf::FileIO::readBytes(cached(*item, "image.jpg"));
        // A file that exists but cannot be decoded counts as not cached, so an error page stored
        // under the picture's name would fail the row. The has_value() test comes first because an
        // empty optional must not be read.
        EXPECT_EQ(stored.has_value() && pf::ImageCodec::decode(*stored) != nullptr, row.pictureCached);
        if (row.showState == 1) {
            EXPECT_EQ(item->loadImageTexture, 1);
        }
    }
}

TEST_F(DownloadsTest, SelectOfADownloadedItemPassesNineAndTenToSeven) {
    // The bundle is cached but params.txt is only on the server, so state 10 covers a real request
    // while the bundle itself needs none.
    const auto item = addItem("cub");
    serve(*item, "params.txt", "modelType 1\nmass 2\n");
    cache(*item, ctx_->assetName, bundleBytes("Plane"));
    // One pass takes the item from 5 to 8, because a cached bundle needs no transfer.
    pass();
    ASSERT_EQ(item->state, 8);

    item->state = 9;  // the browser's select
    pass();
    EXPECT_EQ(item->state, 10);
    ASSERT_TRUE(settle(*item));
    EXPECT_EQ(item->state, 7);
    // The item keeps the request with the bundle's data until loadGameObject uses it.
    EXPECT_NE(item->download, nullptr);
    ASSERT_TRUE(item->paramLines.has_value());
    EXPECT_EQ(item->paramLines->front(), "modelType 1");
    EXPECT_EQ(server_.requestCount(serverPath(*item, ctx_->assetName)), 0);

    // Called in state 7, it builds the prefab from the bundle that was read and moves the item to
    // 1.
    Downloads::loadGameObject(ctx_.context(), *item);
    EXPECT_EQ(item->state, 1);
    ASSERT_NE(item->gobj, nullptr);
    EXPECT_EQ(item->gobj->name(), "ModelObject");
    // gobj1 is for the crashed variant; it stays null when the bundle has no such prefab.
    EXPECT_EQ(item->gobj1, nullptr);
    EXPECT_EQ(item->getParamNum("mass"), 2);
    // The context's list and the item hold the same bundle, which is entered once.
    ASSERT_EQ(ctx_->bundleList.size(), 1u);
    EXPECT_EQ(ctx_->bundleList.front(), item->modelBundle);
}

TEST_F(DownloadsTest, FramesGoOnWhileASlowServerIsStillSendingTheParameters) {
    struct Row {
        const char* what;
        std::string params;    ///< served "params.txt"
        std::string fault;     ///< "params.txt" or "template.txt": the file the server is slow with
        FaultKind kind;        ///< Delay: then served; Stall: half of it, then the connection closes
        bool paramsArrive;     ///< paramLines at the end
        bool templateArrives;  ///< paramLines1 at the end
    };
    // In the second row the first line of params.txt refers to a template, so template.txt is read
    // as well and fills paramLines1. The other rows have no such line and leave it empty.
    const std::vector<Row> rows = {
        {"slow parameter file", "modelType 1\nmass 2\n", "params.txt", FaultKind::Delay, true, false},
        {"slow template file", "$Planes template\nmass 2\n", "template.txt", FaultKind::Delay, true, true},
        {"parameter file stalls half-way", "modelType 1\nmass 2\n", "params.txt", FaultKind::Stall, false, false},
    };
    // A frame that waited for the server would last the whole delay; a frame that builds the model may take
    // a good part of a second on a loaded machine under the sanitizers, so the limit is half the delay.
    constexpr auto kSlowness = 2000ms;
    // Five seconds is more than the 2 s delay, so the delayed files do arrive. The 800 ms set for
    // content transfers would be too short for them.
    ctx_->webOptions.totalTimeoutMs = 5000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("slow") + std::to_string(&row - rows.data()));
        cache(*item, ctx_->assetName, bundleBytes("Plane"));
        serve(*item, "params.txt", row.params);
        // Served in every row, so an empty paramLines1 means the template was not used, not that
        // the server had none.
        serve(*item, "template.txt", "wingArea 0.3\n");
        server_.setFault(serverPath(*item, row.fault), Fault{row.kind, 200, kSlowness});
        item->state = 9;  // the browser's select

        auto longest = std::chrono::steady_clock::duration::zero();
        int framesWhileSending = 0;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The loop is written out instead of using settle(), because each pass has to be timed and
        // counted.
        while (item->state != 7 && std::chrono::steady_clock::now() < deadline) {
            const auto begin = std::chrono::steady_clock::now();
            pass();
            longest = std::max(longest, std::chrono::steady_clock::now() - begin);
            // Counts only frames in which the server already has the request and the item is still
            // waiting, so frames before the request do not help the check.
            if (item->state == 10 && server_.requestCount(serverPath(*item, row.fault)) == 1) ++framesWhileSending;
            std::this_thread::sleep_for(5ms);
        }
        // The stalled row reaches 7 too: parameters that cannot be read leave paramLines empty but
        // do not fail the item.
        ASSERT_EQ(item->state, 7);
        EXPECT_LT(longest, kSlowness / 2) << "a frame waited for the server";
        // With at least 5 ms between frames a 2 s delay leaves room for up to 400 of them, so more
        // than 10 is easily reached unless a frame blocks.
        EXPECT_GT(framesWhileSending, 10) << "the item stays in 10 while its files come";
        EXPECT_EQ(item->paramLines.has_value(), row.paramsArrive);
        // An EXPECT does not stop the test, so the optional is tested again before it is read.
        if (row.paramsArrive && item->paramLines) {
            EXPECT_EQ(item->paramLines->back(), "mass 2");
        }
        EXPECT_EQ(item->paramLines1.has_value(), row.templateArrives);
        if (row.templateArrives && item->paramLines1) {
            EXPECT_EQ(item->paramLines1->front(), "wingArea 0.3");
        }
        EXPECT_NE(item->download, nullptr) << "the read request is held for loadGameObject";
        // What arrived is cached; a failed transfer left nothing.
        EXPECT_EQ(fs::exists(cached(*item, "params.txt")), row.paramsArrive);
    }
}

TEST_F(DownloadsTest, FieldBundleCubeMapFillsTheItem) {
    struct Row {
        const char* what;
        bool withCubeMap;
    };
    const std::vector<Row> rows = {
        {"a bundle with a \"CubeMap\" asset", true},
        {"a bundle without one", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The manifest's asset list grows as text while the files go into the archive, so the
        // manifest itself can be added only at the end.
        std::string assets = R"({"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"})";
        ZipBuilder bundle;
        bundle.file("Prefab.prefab", R"({"name": "Field"})");
        if (row.withCubeMap) {
            assets += R"(, {"name": "CubeMap", "type": "cubemap", "file": "sky/CubeMap.cubemap"})";
            // All six faces name the same picture, without its file extension. Any face can
            // therefore be checked for the expected colour.
            bundle.file("sky/CubeMap.cubemap", R"({"faces": {"+X": "sky/f", "-X": "sky/f", "+Y": "sky/f",
                                                             "-Y": "sky/f", "+Z": "sky/f", "-Z": "sky/f"}})");
            bundle.file("sky/f.png", pictureBytes());
        }
        bundle.file("manifest.json", R"({"name": "Bundle", "assets": [)" + assets + "]}");
        const auto item = addItem(std::string("field") + (row.withCubeMap ? "1" : "0"), false);
        serve(*item, "params.txt", "landPlaneFlag 1\n");
        // The bundle goes straight into the cache, so the only file to be fetched for this field
        // is params.txt.
        cache(*item, ctx_->assetName, bundle.bytes());
        pass();
        ASSERT_EQ(item->state, 8);
        item->state = 9;
        ASSERT_TRUE(settle(*item));
        ASSERT_EQ(item->state, 7);

        Downloads::loadGameObject(ctx_.context(), *item);
        EXPECT_EQ(item->state, 1);
        EXPECT_NE(item->gobj, nullptr);
        // An ASSERT on the whole condition, so a cube map that turns up in the row without one
        // also fails.
        ASSERT_EQ(item->cubeMap != nullptr, row.withCubeMap);
        if (item->cubeMap) {
            // The test picture is 2 pixels wide, and that width becomes the size of a face.
            EXPECT_EQ(item->cubeMap->size(), 2);
            EXPECT_EQ(item->cubeMap->getPixels32(pf::CubemapFace::PositiveY).front(), (pf::Rgba8{200, 100, 50, 255}));
        }
    }
}

TEST_F(DownloadsTest, OpenedModelIsNamedModelObjectWithItsSoundOnAndTheCrashedOnesOff) {
    // The AudioSource type must be registered before a prefab with such a component is
    // instantiated. The null backend lets the test run without a sound device.
    pf::registerPlatformComponents(ctx_.engine().module<pf::Resources>()->components());
    ctx_.engine().addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
    /// The components of an object with a sound source whose "mute" field is as given (none: not set).
    const auto sound = [](std::optional<bool> mute) {
        const std::string muteField = mute ? std::string(R"("mute": )") + (*mute ? "true" : "false") + ", " : "";
        return R"(, "components": [{"type": "AudioSource", "fields": {)" + muteField + R"("volume": 0.5}}])";
    };
    struct Row {
        const char* what;
        std::string modelComponents;  ///< JSON after the root's name, "" for none
        std::string crashedComponents;
    };
    const std::vector<Row> rows = {
        // Stored the wrong way round: the model is heard, its crashed variant is not.
        {"muted model, sounding crash", sound(true), sound(false)},
        // Sources without a stored mute setting get one.
        {"mute not set", sound(std::nullopt), sound(std::nullopt)},
        // Already as they should be.
        {"already right", sound(false), sound(true)},
        // Objects without a sound source are only renamed (the model) or taken as they are.
        {"no sound sources", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("snd") + std::to_string(&row - rows.data()));
        serve(*item, "params.txt", "modelType 1\n");
        // loadGameObject finds the two prefabs by their asset names, "Prefab" and "PrefabCrashed".
        // The root names "Plane" and "Wreck" differ from those, so the checks can tell which names
        // were kept.
        cache(*item, ctx_->assetName,
              ZipBuilder()
                  .file("manifest.json", R"({"name": "Bundle", "assets": [)"
                                         R"({"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"},)"
                                         R"({"name": "PrefabCrashed", "type": "prefab", "file": "Crashed.prefab"}]})")
                  .file("Prefab.prefab",
                        R"({"name": "Plane", "children": [{"name": "body"}])" + row.modelComponents + "}")
                  .file("Crashed.prefab", R"({"name": "Wreck")" + row.crashedComponents + "}")
                  .bytes());
        pass();
        ASSERT_EQ(item->state, 8);
        item->state = 9;
        ASSERT_TRUE(settle(*item));
        ASSERT_EQ(item->state, 7);
        Downloads::loadGameObject(ctx_.context(), *item);
        ASSERT_EQ(item->state, 1);
        ASSERT_NE(item->gobj, nullptr);
        ASSERT_NE(item->gobj1, nullptr);

        // Only the model's root is renamed; the crashed variant keeps the name from its file.
        EXPECT_EQ(item->gobj->name(), "ModelObject");
        EXPECT_EQ(item->gobj1->name(), "Wreck");
        // The sound settings are read on instances, because the components exist as objects only
        // once the prefab has been instantiated.
        pf::Node& model = item->gobj->instantiate(ctx_.engine());
        pf::Node& wreck = item->gobj1->instantiate(ctx_.engine());
        EXPECT_EQ(model.name(), "ModelObject(Clone)");
        EXPECT_NE(model.find("body"), nullptr);  // the rest of the tree is kept
        const auto* modelSound = model.getComponent<pf::AudioSource>();
        const auto* wreckSound = wreck.getComponent<pf::AudioSource>();
        // Whether a sound source exists must match the row before its settings are looked at; an
        // object stored without one must not gain one.
        ASSERT_EQ(modelSound != nullptr, !row.modelComponents.empty());
        ASSERT_EQ(wreckSound != nullptr, !row.crashedComponents.empty());
        if (modelSound != nullptr) {
            // Whatever the file stored, the model ends up audible and the wreck muted, while the
            // stored volume of 0.5 is untouched.
            EXPECT_FALSE(modelSound->mute());
            EXPECT_FLOAT_EQ(modelSound->volume(), 0.5f);  // the other settings stay
        }
        if (wreckSound != nullptr) {
            EXPECT_TRUE(wreckSound->mute());
            EXPECT_FLOAT_EQ(wreckSound->volume(), 0.5f);
        }
    }
}

TEST_F(DownloadsTest, SelectWhoseFileMustBeFetchedStillReachesSeven) {
    struct Row {
        const char* what;
        bool cachedAtSelect;
        bool deleteCache;
    };
    const std::vector<Row> rows = {
        // The cached file was removed after the item reached 8.
        {"cached file removed", false, false},
        // deleteCache deletes the cached file before every read: no loop 8 -> 9 -> 10 -> 8.
        {"delete cache", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("sel") + std::to_string(&row - rows.data()));
        serve(*item, ctx_->assetName, bundleBytes("Plane"));
        serve(*item, "params.txt", "modelType 1\n");
        // In the first row nothing is cached although the item goes on to 9, which is the same
        // situation as a file removed after the item had reached 8.
        if (row.cachedAtSelect) cache(*item, ctx_->assetName, bundleBytes("Plane"));
        ctx_->deleteCache = row.deleteCache;
        // Set directly to 9, as a select does, without passing through 5 and 8 first.
        item->state = 9;

        pass();
        // The item goes to 10 even when its file has to be fetched, not back to 2, so the select
        // is not forgotten and the item can go on to 7.
        EXPECT_EQ(item->state, 10);
        ASSERT_TRUE(settle(*item));
        EXPECT_EQ(item->state, 7);
        // One transfer is expected in both rows. A higher count would mean that the fetched file
        // had been deleted and fetched again.
        EXPECT_EQ(server_.requestCount(serverPath(*item, ctx_->assetName)), 1);
        Downloads::loadGameObject(ctx_.context(), *item);
        EXPECT_EQ(item->state, 1);
        EXPECT_NE(item->gobj, nullptr);
    }
    ctx_->deleteCache = false;
}

TEST_F(DownloadsTest, CorruptCachedBundleIsFetchedAgainByALaterPass) {
    const auto item = addItem("cub");
    serve(*item, ctx_->assetName, bundleBytes("Plane"));
    // The pass looks only at whether the file exists, so even this content takes the item to 8.
    cache(*item, ctx_->assetName, "not a bundle");
    pass();
    ASSERT_EQ(item->state, 8);

    item->state = 9;
    ASSERT_TRUE(settle(*item));
    // Reading the file succeeds as well. That it is no bundle comes out only when loadGameObject
    // opens it.
    ASSERT_EQ(item->state, 7);
    Downloads::loadGameObject(ctx_.context(), *item);
    // The load deletes the file and puts the item back to 5. Both are needed: with the file still
    // there, the next pass would take it for complete again.
    EXPECT_EQ(item->state, 5);
    EXPECT_FALSE(pf::FileIO::exists(cached(*item, ctx_->assetName)));
    EXPECT_TRUE(ctx_->bundleList.empty());

    // This round fetches the good bundle, and the same select and load that failed before now
    // succeed.
    ASSERT_TRUE(settle(*item));
    EXPECT_EQ(item->state, 8);
    item->state = 9;
    ASSERT_TRUE(settle(*item));
    Downloads::loadGameObject(ctx_.context(), *item);
    EXPECT_EQ(item->state, 1);
    EXPECT_NE(item->gobj, nullptr);
}

TEST_F(DownloadsTest, RetryAfterAFailureFetchesAgain) {
    const auto item = addItem("cub");
    serve(*item, ctx_->assetName, bundleBytes("Plane"));
    server_.setFault(serverPath(*item, ctx_->assetName), Fault{FaultKind::Status, 500});
    // The pass started here ends in 4. The error leaves no file in the cache, so the retry below
    // has to ask the server again.
    ASSERT_TRUE(settle(*item));
    ASSERT_EQ(item->state, 4);

    // Nothing retries by itself.
    pass();
    EXPECT_EQ(item->state, 4);
    EXPECT_EQ(server_.requestCount(serverPath(*item, ctx_->assetName)), 1);

    server_.clearFaults();
    item->state = 5;  // the browser's retry
    ASSERT_TRUE(settle(*item));
    EXPECT_EQ(item->state, 8);
    EXPECT_TRUE(pf::FileIO::isFile(cached(*item, ctx_->assetName)));
}

TEST_F(DownloadsTest, CancelledTransferLeavesStateCountAndCacheAlone) {
    const auto item = addItem("cub");
    serve(*item, ctx_->assetName, bundleBytes("Plane"));
    server_.setFault(serverPath(*item, ctx_->assetName), Fault{FaultKind::Stall, 200, 3000ms});
    // Raised above the 3 s stall, so that the cancel ends the transfer and not the time-out.
    ctx_->transferOptions.totalTimeoutMs = 5000;
    pass();
    ASSERT_EQ(item->state, 2);
    ASSERT_EQ(ctx_->dStarted, 1);
    // The test keeps its own reference, so it can follow the request to its end after the item has
    // let go of it.
    const std::shared_ptr<pf::WebRequest> request = item->download;
    ASSERT_NE(request, nullptr);

    // The browser's cancel: release the request, state 6, one transfer less.
    item->download.reset();
    item->state = 6;
    // Whoever cancels lowers the count. The task that was waiting must not lower it a second time,
    // or the check below would find -1 instead of 0.
    --ctx_->dStarted;

    ASSERT_TRUE(passUntil([&] { return request->isDone(); }));
    // The extra passes let a late continuation run, which would show as a changed state, count or
    // file.
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(item->state, 6);
    EXPECT_EQ(ctx_->dStarted, 0);
    // The text shows that the request ended through the cancel and not through a time-out or the
    // closed connection.
    EXPECT_EQ(request->error(), "cancelled");
    // No complete file and no temporary one is left in the item's cache folder.
    EXPECT_TRUE(fs::is_empty(cached(*item, "")));

    server_.clearFaults();
    item->state = 5;  // retry
    ASSERT_TRUE(settle(*item));
    EXPECT_EQ(item->state, 8);
}

TEST_F(DownloadsTest, HostileArchivesWriteAndDeleteNothingOutsideTheirFolder) {
    struct Row {
        const char* what;
        ZipBuilder archive;
    };
    // Each archive also holds an ordinary data/params.txt. Since no data folder may appear
    // afterwards, the archive has to be refused as a whole and not just the one entry.
    const std::vector<Row> rows = {
        {"parent folder", ZipBuilder().file("data/params.txt", "x").file("../escape.txt", "x")},
        {"absolute name", ZipBuilder().file("data/params.txt", "x").file("/tmp/rcsim-absolute.txt", "x")},
        {"symlink entry", ZipBuilder().symlink("data", "/").file("data/params.txt", "x")},
        {"dot folder", ZipBuilder().folder("./").file("data/params.txt", "x")},
        {"other model's folder", ZipBuilder().file("data/params.txt", "x").file("../other/data/params.txt", "x")},
    };
    // Another server item, already unpacked.
    cache(*addItem("other", true, "z"), "data/params.txt", "keep me");
    // The other item is only there for its files, so it is taken off the list and the passes do
    // not work on it.
    ctx_->modelItems.clear();
    // Taken after all preparation, so any later difference comes from handling the archives.
    const std::map<std::string, std::string> outsideBefore = ctx_.outsideData();

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("hostile") + std::to_string(&row - rows.data()), true, "z");
        serve(*item, "Archive.zip", row.archive.bytes());

        ASSERT_TRUE(settle(*item));
        EXPECT_EQ(item->state, 4);
        EXPECT_FALSE(pf::FileIO::exists(cached(*item, "Archive.zip")));
        EXPECT_FALSE(pf::FileIO::exists(cached(*item, "data")));
        // The snapshot leaves out the data folder, so neighbours inside it need checks of their
        // own.
        EXPECT_EQ(pf::FileIO::readText(ctx_.dataDir() / ctx_->appID / "other/data/params.txt"), "keep me");
        // From the item's folder below the appID, "../escape.txt" would land here, one level up.
        EXPECT_FALSE(pf::FileIO::exists(ctx_.dataDir() / ctx_->appID / "escape.txt"));
        // This path lies outside the sandbox, so the snapshot could not show it either.
        EXPECT_FALSE(pf::FileIO::exists("/tmp/rcsim-absolute.txt"));
        EXPECT_EQ(ctx_.outsideData(), outsideBefore);
    }
}

TEST_F(DownloadsTest, ModelArchiveWithoutItsDataFolderFailsOnceAndIsNotFetchedAgain) {
    struct Row {
        const char* what;
        ZipBuilder archive;
    };
    // None of these has a folder named exactly "data": one uses another folder, one has no folder,
    // one only begins with the name, and one has a plain file of that name.
    const std::vector<Row> rows = {
        {"files in a main folder", ZipBuilder().file("cub/params.txt", "modelType 1\n").file("cub/body.ac", "AC3Db\n")},
        {"files at the top", ZipBuilder().file("params.txt", "modelType 1\n")},
        {"a folder named like it", ZipBuilder().file("database/params.txt", "modelType 1\n")},
        {"a file named like it", ZipBuilder().file("data", "modelType 1\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx_->modelItems.clear();
        const auto item = addItem(std::string("layout") + std::to_string(&row - rows.data()), true, "z");
        serve(*item, "Archive.zip", row.archive.bytes());
        const std::string archivePath = serverPath(*item, "Archive.zip");
        pf::LogCapture log;

        ASSERT_TRUE(settle(*item));
        EXPECT_EQ(item->state, 4);
        EXPECT_EQ(log.count("Archive.zip holds no \"data\" folder"), 1);
        // The archive was complete and readable, so it stays in the cache and is not asked for
        // again.
        EXPECT_EQ(server_.requestCount(archivePath), 1);
        // Nothing unpacked beside the cached archive.
        std::vector<std::string> cachedNames;
        for (const auto& entry : fs::directory_iterator(cached(*item, "")))
            cachedNames.push_back(entry.path().filename().string());
        // With a single entry expected, the unspecified order of the directory iterator does not
        // matter.
        EXPECT_EQ(cachedNames, std::vector<std::string>{"Archive.zip"});

        // The next start's catalogue puts it back to 5: the cached archive spares a transfer.
        item->state = 5;
        pass();
        // A pass in state 5 only finds the cached archive and does not open it, so the item
        // reaches 8 although its content is unusable.
        EXPECT_EQ(item->state, 8);
        // Selecting it tries the cached archive once more and fails the same way, still without a transfer.
        item->state = 9;
        ASSERT_TRUE(settle(*item));
        EXPECT_EQ(item->state, 4);
        // The capture still holds the first message, so 2 means exactly one more attempt.
        EXPECT_EQ(log.count("Archive.zip holds no \"data\" folder"), 2);
        EXPECT_EQ(server_.requestCount(archivePath), 1);
        // State 4 is final until something sets it anew: further passes add no message and no
        // request.
        for (int i = 0; i < 3; ++i) pass();
        EXPECT_EQ(item->state, 4);
        EXPECT_EQ(log.count("Archive.zip holds no \"data\" folder"), 2);
    }
}

TEST_F(DownloadsTest, ZipBombIsRefusedWholeAndTheItemFailsSayingWhy) {
    const auto item = addItem("bomb", true, "z");
    // 20 MiB of zeros in a small archive: far past the ratio any real model reaches.
    serve(*item, "Archive.zip",
          ZipBuilder()
              .file("data/params.txt", "modelType 1\n")
              .file("data/fill.bin", std::string(20 << 20, '\0'))
              .bytes());
    pf::LogCapture log;
    ASSERT_TRUE(settle(*item));
    EXPECT_EQ(item->state, 4);
    // The wording belongs to the check that compares the unpacked size with the archive's, so the
    // item did not fail for some other reason.
    EXPECT_TRUE(log.contains("times the archive's")) << "the message says why";
    // params.txt comes before the large entry, so unpacking entry by entry would have left this
    // folder behind. The size is judged before anything is written.
    EXPECT_FALSE(pf::FileIO::exists(cached(*item, "data")));
    EXPECT_FALSE(pf::FileIO::exists(cached(*item, "Archive.zip")));
}

TEST_F(DownloadsTest, UnsafeProductIdIsRefusedWithoutATransfer) {
    const auto item = addItem("cub");
    // Changed after addItem(), so the server location still ends in "cub" and a request would
    // succeed. With "..", the cache path below the appID would lead to the data folder itself.
    item->productIdentifier = "..";
    serve(*item, ctx_->assetName, bundleBytes("Plane"));
    const std::map<std::string, std::string> outsideBefore = ctx_.outsideData();

    // One pass is enough, because the item goes from 5 straight to 4 without a transfer to wait
    // for.
    pass();
    EXPECT_EQ(item->state, 4);
    EXPECT_EQ(ctx_->dStarted, 0);
    // Counts requests of any kind, so the refusal has to come before the server is contacted.
    EXPECT_EQ(server_.totalRequests(), 0);
    EXPECT_EQ(ctx_.outsideData(), outsideBefore);
}

}  // namespace
}  // namespace rcsim::test
