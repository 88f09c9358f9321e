/*
 * Fetches the pictures and content of model and land items and turns them into loaded objects.
 * Each pass reads showState (picture) and state (content) and starts coroutines; these wait for a
 * request, and a handler moves the state on. Plain content goes 5, 2, 8 when fetched and 9, 10, 7,
 * 1 when loaded, the last step in loadGameObject(); an archive is unpacked on a worker thread and
 * goes straight to 1, and 4 means failure. The steps share item->download, which tells a task
 * whether it still owns the item, and ctx.dStarted, which holds back new starts.
 */
#include "core/Downloads.h"

#include "core/Context.h"
#include "core/FileUtils.h"
#include "core/GameItem.h"
#include "core/ThreadedJob.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/ZipExtractor.h"
#include "platform/net/RequestPool.h"
#include "platform/net/Url.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Cubemap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/res/AssetBundle.h"
#include "platform/res/ComponentType.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

/// Content file of a "z" item.
constexpr std::string_view kArchiveName = "Archive.zip";

// The flag is tested inside, so callers build their text even with debugging off. Costly work
// should stay out of the argument.
void debugLine(const std::string& line) {
    if (Context::debugFlag) pf::Log::debug(line);
}

std::string numberText(float value) {
    return pf::TextNumbers::format(value);
}

/// The stored name of an item's file below the data folder: appID/productId/name.
std::string storedName(std::string_view appID, const GameItem& item, std::string_view name) {
    return std::string(appID) + "/" + item.productIdentifier + "/" + std::string(name);
}

/// P/appID/productId/name when the id and the name are safe parts (they come from server lists).
std::optional<fs::path> cachePath(const Context& ctx, std::string_view appID, const GameItem& item,
                                  std::string_view name) {
    // The id has to be a single folder name: "a/b" would put the file a level deeper than the
    // three-part layout, so it is refused before joinChecked() tests the parts. Callers treat
    // nullopt as a file that is not cached and may not be fetched.
    if (item.productIdentifier.find('/') != std::string::npos) return std::nullopt;
    return pf::joinChecked(ctx.apath, {appID, item.productIdentifier, name});
}

/// "file://" address of a local file, each part of its path escaped.
std::string fileUrl(const fs::path& file) {
    std::error_code error;
    const std::string path = fs::absolute(file, error).string();
    std::string url = "file://";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        url += pf::Url::escape(std::string_view(path).substr(start, slash - start));
        if (slash < path.size()) url += '/';
        start = slash + 1;
    }
    return url;
}

// Decodes the bytes just to see whether it can be done and drops the image. transfer() relies on
// this to keep, say, an error page sent in place of a picture out of the cache.
bool isPicture(std::span<const std::uint8_t> bytes) {
    return pf::ImageCodec::decode(bytes) != nullptr;
}

bool isPictureFile(const fs::path& file) {
    // A file that cannot be read counts as no picture, so the caller rejects it in the same way.
    const std::optional<std::vector<std::uint8_t>> bytes = pf::FileIO::readBytes(file);
    return bytes && isPicture(*bytes);
}

/// The bundle's asset when the bundle names it (an absent one is no error).
template <pf::AssetClass T>
std::shared_ptr<T> loadIfNamed(pf::AssetBundle& bundle, std::string_view assetName) {
    return bundle.contains(assetName) ? bundle.load<T>(assetName) : nullptr;
}

/// Sets "mute" on the root's sound source (its first AudioSource component), when it has one.
void setSoundMute(pf::PrefabNode& root, bool mute) {
    // Looks at the root's own components, not at child nodes. A root without an AudioSource is
    // left as it is, and so is one whose source type has no "mute" field.
    for (pf::PrefabComponent& component : root.components) {
        if (component.type->name() != "AudioSource") continue;
        const pf::ComponentField* field = component.type->findField("mute");
        if (field == nullptr) return;
        // Earlier entries for the field go first so that exactly one remains. Appending alone
        // could leave both false and true in the list, and the result would depend on which is
        // applied last.
        std::erase_if(component.fields, [field](const auto& entry) { return entry.first == field; });
        component.fields.emplace_back(field, pf::FieldValue(std::in_place_type<bool>, mute));
        return;
    }
}

/// A copy of a bundle's object with its root renamed (when name is given) and its sound muted or not; the
/// bundle's own object is shared and stays as loaded.
std::shared_ptr<pf::Prefab> adjusted(const std::shared_ptr<pf::Prefab>& prefab, std::optional<std::string> name,
                                     bool mute) {
    // Null passes through, so the result of loadIfNamed() can be handed in untested.
    if (!prefab) return nullptr;
    pf::PrefabNode root = prefab->root();
    if (name) root.name = std::move(*name);
    setSoundMute(root, mute);
    return std::make_shared<pf::Prefab>(prefab->source(), std::move(root));
}

// Compares addresses, not ids: a land item that shares its productIdentifier with a model is still
// no model. The answer decides whether unpackFiles() demands a "data" folder.
bool isModelItem(const Context& ctx, const GameItem& item) {
    return std::any_of(ctx.modelItems.begin(), ctx.modelItems.end(),
                       [&](const std::shared_ptr<GameItem>& model) { return model.get() == &item; });
}

/// False only for a readable archive none of whose entries lies in "data/" (an unreadable one is left to the
/// extraction, which says what is wrong with it).
bool givesDataFolder(const fs::path& archive) {
    // A readable archive with no entries gives false, as any_of() finds nothing in an empty list.
    const std::optional<std::vector<std::string>> entries = pf::ZipExtractor::listEntries(archive);
    return !entries || std::any_of(entries->begin(), entries->end(),
                                   [](const std::string& name) { return name.starts_with("data/"); });
}

/// Unpacks an item's archive on its own thread (Downloads::unpackFiles); error() is read once IsDone().
class UnpackJob final : public ThreadedJob {
public:
    explicit UnpackJob(Downloads::UnpackWork work) : work_(std::move(work)) {}
    // The thread uses work_ and error_, so it has to end before they are destroyed; a join in the
    // base class destructor would come too late. Destroying a running job therefore blocks until
    // the unpacking is over.
    ~UnpackJob() override { joinThread(); }
    void ThreadFunction() override {
        // An exception that leaves a thread's function ends the program, so a failure is turned
        // into text for the waiting task to read.
        try {
            error_ = Downloads::unpackFiles(work_);
        } catch (const std::exception& failure) {
            error_ = failure.what();
        }
    }
    /// Empty when it went well.
    const std::string& error() const { return error_; }

private:
    Downloads::UnpackWork work_;
    std::string error_;  ///< written before the job reads done
};

}  // namespace

// --- the per-frame pass ----------------------------------------------------------------------------

void Downloads::downloadPass(Context& ctx) {
    // Models come before lands, and pictures before content. The break below leaves the inner loop
    // only; the second list then stops at its first item for the same reason.
    for (GameItemList* items : {&ctx.modelItems, &ctx.landItems}) {
        for (const std::shared_ptr<GameItem>& item : *items) {
            if (ctx.dStarted >= 1) break;
            if (!item || item->showState != 0) continue;
            // Marked before the task starts, so that a later pass does not pick the item again.
            // The handler moves it on to 1 (picture there), 3 (failed) or 0 (bad cached copy, to
            // be tried again).
            item->showState = 2;
            if (items == &ctx.landItems) debugLine("####### Download image for: " + item->productIdentifier);
            ctx.startTask(webDownloadOrLoadFile(ctx, item, ctx.webAddress, ctx.appID, "image.jpg", TEXTURE_HANDLER));
        }
    }
    contentPass(ctx, true);
    contentPass(ctx, false);
}

// Acts on two states: 5 looks for the content on disk and fetches it if absent, 9 loads it. The
// content of a "z" item is its archive, that of others the file named by ctx.assetName.
void Downloads::contentPass(Context& ctx, bool models) {
    for (const std::shared_ptr<GameItem>& item : models ? ctx.modelItems : ctx.landItems) {
        if (!item) continue;
        std::string_view fileName = ctx.assetName;
        if (item->productFormat == "z") {
            // For a model the unpacked folder shows that the files are there, since the archive is
            // deleted after unpacking. The two strings are joined without a separator, so
            // appDataPath has to end in one to name the same folder that unpackFiles() fills.
            if (models && pf::FileIO::isDirectory(fs::path(item->appDataPath + item->modelDirName) / "data")) {
                if (item->state > 0 && item->state != 3) item->state = 1;
                continue;
            }
            fileName = kArchiveName;
        }
        // Tested for each item because a start earlier in the loop may have raised the count. It
        // is a break, as no later item could start either.
        if (ctx.dStarted > 0) break;
        // Content waits for the picture. An item whose picture failed stays at showState 3 and
        // gets no content fetched here.
        if (item->showState != 1) continue;
        if (item->state == 5) {
            if (fileExist(ctx, *item, ctx.appID, fileName)) {
                item->state = 8;
            } else {
                item->state = 2;
                debugLine((models ? "#######11111 Download content for: " : "####### Download content for: ") +
                          item->productIdentifier);
                ctx.startTask(webDownload(ctx, item, ctx.webAddress, ctx.appID, std::string(fileName), OBJ_HANDLER));
            }
        }
        if (item->state == 9) {
            // 10 marks the load as under way and keeps the next pass from starting it a second
            // time.
            item->state = 10;
            debugLine("#######222222 Load asset content for: " + item->productIdentifier);
            ctx.startTask(
                webDownloadOrLoadFile(ctx, item, ctx.webAddress, ctx.appID, std::string(fileName), OBJ_HANDLER));
        }
    }
}

bool Downloads::fileExist(Context& ctx, const GameItem& item, std::string_view appID, std::string_view name) {
    const std::optional<fs::path> file = cachePath(ctx, appID, item, name);
    if (!file || !pf::FileIO::isFile(*file)) return false;
    // More than a question when deleteCache is set: the file found is deleted and reported as
    // absent, which makes contentPass() fetch it anew instead of going from 5 to 8.
    if (!ctx.deleteCache) return true;
    FileUtils::DeleteFile(ctx.deletionRoots(), ctx.apath, "", storedName(appID, item, name));
    return false;
}

// --- transfer tasks --------------------------------------------------------------------------------

std::shared_ptr<pf::WebRequest> Downloads::startFetch(Context& ctx, const GameItem& item, const std::string& url,
                                                      const std::string& appID, const std::string& name) {
    // The server folder comes from productLocation, the local one from productIdentifier, so the
    // two may differ.
    const std::string address = url + "/" + item.productLocation + "/" + name;
    debugLine("######### webDownload Internet read: " + item.productIdentifier + " URL=" + address);
    const std::optional<fs::path> file = cachePath(ctx, appID, item, name);
    // The path joined to "root" is thrown away. The call serves as a test that productLocation has
    // no part joinChecked() refuses, before it becomes part of the address.
    if (!file || !pf::joinChecked("root", item.productLocation)) {
        pf::Log::warning("download: refused unsafe file " + storedName(appID, item, name) + " of location " +
                         item.productLocation);
        return nullptr;
    }
    std::error_code error;
    // The download goes straight into the cache file, whose folder may not exist before the first
    // fetch. The error code form keeps a failure here from throwing.
    fs::create_directories(file->parent_path(), error);
    return ctx.requestPool().download(address, *file, ctx.transferOptions);
}

// The item and the strings are taken by value because the coroutine can outlive the call that
// started it; references to temporaries, such as a literal turned into a string, would dangle
// after the first wait. ctx is a reference and has to outlive the task.
pf::Task Downloads::webDownload(Context& ctx, std::shared_ptr<GameItem> item, std::string url, std::string appID,
                                std::string name, int handler) {
    item->download.reset();
    const std::string fileName = storedName(appID, *item, name);
    const std::shared_ptr<pf::WebRequest> request = startFetch(ctx, *item, url, appID, name);
    // Without a request there is nothing to wait for. The handler gets WEB_FAILED at once, and
    // dStarted needs no lowering because transfer() has not raised it.
    if (!request) {
        callHandler(ctx, item, nullptr, handler, WEB_FAILED, fileName);
        co_return;
    }
    co_await transfer(ctx, item, request, handler, fileName, false);
}

pf::Task Downloads::webDownloadOrLoadFile(Context& ctx, std::shared_ptr<GameItem> item, std::string url,
                                          std::string appID, std::string name, int handler) {
    item->download.reset();
    const std::string fileName = storedName(appID, *item, name);
    const std::optional<fs::path> file = cachePath(ctx, appID, *item, name);
    // The deletion comes before the isFile() test below, so deleteCache turns this call into a
    // plain fetch.
    if (file && ctx.deleteCache) FileUtils::DeleteFile(ctx.deletionRoots(), ctx.apath, "", fileName);
    debugLine("$$$$$$$$$ webDownloadOrFile Internet read: " + item->productIdentifier + " URL=" + url +
              " name=" + name);
    const bool fromCache = file && pf::FileIO::isFile(*file);
    if (fromCache) debugLine("download: ************ File Read: " + fileName);
    const std::shared_ptr<pf::WebRequest> request = fromCache
                                                        ? ctx.requestPool().get(fileUrl(*file), ctx.transferOptions)
                                                        : startFetch(ctx, *item, url, appID, name);
    if (!request) {
        callHandler(ctx, item, nullptr, handler, WEB_FAILED, fileName);
        co_return;
    }
    co_await transfer(ctx, item, request, handler, fileName, fromCache);
}

// References are enough here because both callers await this task on the spot: their frames, which
// hold the values, live until it ends.
pf::Task Downloads::transfer(Context& ctx, const std::shared_ptr<GameItem>& item,
                             const std::shared_ptr<pf::WebRequest>& request, int handler, const std::string& fileName,
                             bool fromCache) {
    // Storing the request makes it a mark of ownership. Whoever clears or replaces item->download
    // takes the item away from this task, and the wait below ends on that as well as on
    // completion.
    item->download = request;
    ++ctx.dStarted;
    debugLine("download: download started " + item->productIdentifier +
              " dStarted=" + pf::TextNumbers::format(static_cast<long long>(ctx.dStarted)));
    // The condition holds plain pointers (the two tasks above keep the item and the request alive): GCC 12
    // destroys a lambda written inside a co_await expression twice, which would release owned captures twice.
    const GameItem* const waiting = item.get();
    const pf::WebRequest* const running = request.get();
    co_await pf::waitUntil([waiting, running] { return running->isDone() || waiting->download.get() != running; });
    if (item->download != request) {
        // Released by the browser's cancel, which has set the state and lowered the count itself.
        request->cancel();
        co_return;
    }
    // Lowered before the handler runs, since the handler may start unpackInJob(), which raises the
    // count again for its own work.
    --ctx.dStarted;
    debugLine("download: download completed " + item->productIdentifier);

    const fs::path file = fs::path(ctx.apath) / fileName;
    int dflag = WEB_OK;
    if (fromCache) {
        dflag = CACHE_READ;
        // Pictures alone are decoded here. Other content counts as readable once the request has
        // succeeded; damage in a bundle or an archive shows when it is opened or unpacked.
        const bool readable = request->succeeded() && (handler != TEXTURE_HANDLER || isPicture(request->bytes()));
        if (!readable) {
            pf::Log::warning("getWWW: read file error " +
                             (request->succeeded() ? std::string("not a picture") : request->error()) + " " + fileName);
            // The bad copy has to go before the handler puts the item back to showState 0 or state
            // 5. Otherwise the next attempt would find the same file and fail in the same way.
            FileUtils::DeleteFile(ctx.deletionRoots(), ctx.apath, "", fileName);
            dflag = CACHE_READ_FAILED;
        }
    } else if (!request->succeeded()) {
        debugLine("download: download error=" + request->error() + " id=" + item->productIdentifier);
        dflag = WEB_FAILED;
    } else if (handler == TEXTURE_HANDLER && !isPictureFile(file)) {
        // The server answered, but not with a picture. If the file stayed, a later call would take
        // it for a cached one.
        pf::Log::warning("download: not a picture, not kept: " + request->url());
        FileUtils::DeleteFile(ctx.deletionRoots(), ctx.apath, "", fileName);
        dflag = WEB_FAILED;
    } else {
        debugLine("download: COMPLETED OK " + item->productIdentifier);
    }
    callHandler(ctx, item, request, handler, dflag, fileName);
}

void Downloads::callHandler(Context& ctx, const std::shared_ptr<GameItem>& item,
                            std::shared_ptr<pf::WebRequest> request, int handler, int dflag,
                            const std::string& fileName) {
    // Every other handler value means content. textureHandler() finishes within the call and takes
    // a plain reference, while objHandler() needs the shared pointer for tasks that may outlive
    // it.
    if (handler == TEXTURE_HANDLER)
        textureHandler(ctx, *item, std::move(request), dflag, fileName);
    else
        objHandler(ctx, item, std::move(request), dflag, fileName);
}

// --- results ---------------------------------------------------------------------------------------

void Downloads::textureHandler(Context& ctx, GameItem& item, std::shared_ptr<pf::WebRequest> /*request*/, int dflag,
                               const std::string& fileName) {
    switch (dflag) {
        case CACHE_READ_FAILED:
            item.download.reset();
            item.showState = 0;
            return;
        case WEB_FAILED:
            item.download.reset();
            // 3 is a resting state: downloadPass() looks for 0 and contentPass() for 1, so neither
            // takes the item up again.
            item.showState = 3;
            return;
        case WEB_OK:
            // A fresh download sets the file name. A cached read enters at default and leaves
            // textureFileName as it was.
            item.textureFileName = FileUtils::getStoredFileName(ctx.apath, "", fileName);
            [[fallthrough]];
        default:
            item.download.reset();
            item.loadImageTexture = 1;
            item.showState = 1;
    }
}

void Downloads::objHandler(Context& ctx, const std::shared_ptr<GameItem>& shared,
                           std::shared_ptr<pf::WebRequest> request, int dflag, const std::string& fileName) {
    GameItem& item = *shared;
    debugLine("objHandler: start: dflag=" + numberText(static_cast<float>(dflag)) + " state=" + numberText(item.state) +
              " flieName=" + fileName);
    // Catches what is thrown while this call runs, such as the refusal of a folder in
    // unpackArchive(), and turns it into state 4.
    try {
        switch (dflag) {
            case CACHE_READ_FAILED:
                item.download.reset();
                // transfer() has deleted the bad file by now, so 5 leads to a new fetch. The 4 of
                // a failed download matches neither 5 nor 9 in contentPass() and starts none.
                item.state = 5;
                break;
            case WEB_FAILED:
                debugLine("objHandler: download is NULL ");
                item.download.reset();
                item.state = 4;
                break;
            case CACHE_READ:
                readContent(ctx, shared, std::move(request), fileName);
                break;
            default:
                item.assetFileName = FileUtils::getStoredFileName(ctx.apath, "", fileName);
                if (item.productFormat == "z") {
                    unpackArchive(ctx, shared, std::move(request), fileName);
                } else if (item.state == 10) {
                    // Fetched for a load request (the cached file was missing or deleteCache is set): read it
                    // now, so the selected item reaches 7 instead of going round 8 -> 9 -> 10 -> 8.
                    readContent(ctx, shared, std::move(request), fileName);
                } else {
                    // A fetch begun from state 5 stops here: the file is on disk, nothing is
                    // loaded yet, and the request is released.
                    item.download.reset();
                    item.state = 8;
                }
        }
    } catch (const std::exception& failure) {
        pf::Log::warning("***objHandler: bundle exeption for " + item.productIdentifier + " " + failure.what());
        item.download.reset();
        item.state = 4;
    }
    debugLine("objHandler: end: dflag=" + numberText(static_cast<float>(dflag)) + " state=" + numberText(item.state) +
              " flieName=" + fileName);
}

void Downloads::readContent(Context& ctx, const std::shared_ptr<GameItem>& item,
                            std::shared_ptr<pf::WebRequest> request, const std::string& fileName) {
    if (item->productFormat == "z") {
        // A cached archive (left from an earlier run) is unpacked like a fetched one.
        unpackArchive(ctx, item, std::move(request), fileName);
        return;
    }
    item->assetFileName = FileUtils::getStoredFileName(ctx.apath, "", fileName);
    // The request travels with the task because readParameters() puts it on the item at the end,
    // where loadGameObject() has to find it.
    ctx.startTask(readParameters(ctx, item, std::move(request)));
}

pf::Task Downloads::readParameters(Context& ctx, std::shared_ptr<GameItem> item,
                                   std::shared_ptr<pf::WebRequest> request) {
    // The lines are fetched into locals of the coroutine and moved over when the fetch has ended,
    // so the item keeps its earlier lines until then.
    std::optional<TextLines> params;
    co_await ctx.fetchFile(ctx.apath, ctx.webAddress, ctx.appID, item->productIdentifier, item->productLocation,
                           "params.txt", ctx.deleteCache, params);
    item->paramLines = std::move(params);
    std::optional<TextLines> templateLines;
    co_await ctx.fetchSecondParamLines(item, templateLines);
    item->paramLines1 = std::move(templateLines);
    // loadGameObject() does nothing unless download is set, so the request serves as its go-ahead.
    // State 7 follows last, when both sets of lines are in place.
    item->download = std::move(request);
    item->state = 7;
}

void Downloads::unpackArchive(Context& ctx, const std::shared_ptr<GameItem>& item,
                              std::shared_ptr<pf::WebRequest> request, const std::string& fileName) {
    item->download.reset();
    // Tested before the task starts, so that the exception is thrown inside objHandler()'s try
    // block and ends as state 4.
    if (!pf::joinChecked(item->appDataPath, item->modelDirName))
        throw std::runtime_error("unsafe folder " + item->modelDirName);
    ctx.startTask(unpackInJob(ctx, item, std::move(request), fileName));
}

// Runs on the worker thread and gets its paths through work, not from the Context or the item. An
// empty result means success; any other text is the error to log.
std::string Downloads::unpackFiles(const UnpackWork& work) {
    const std::optional<fs::path> base = pf::joinChecked(work.appDataPath, work.modelDirName);
    if (!base) return "unsafe folder " + work.modelDirName;
    // A "data" folder that is already there is taken as the finished result. Nothing is unpacked
    // over it, and the archive is deleted at the end just as after a normal run.
    if (pf::FileIO::isDirectory(*base / "data")) {
        pf::Log::info(" file exists " + base->string() + "/data");
    } else {
        const fs::path archive = fs::path(work.apath) / work.fileName;
        // A model's files live in "data/", the folder that marks it ready at every start. An archive of another
        // layout is unpacked nowhere and stays in the cache: later starts find it there instead of fetching it.
        if (work.modelLayout && !givesDataFolder(archive))
            return work.fileName + " holds no \"data\" folder: it is not a model's archive";
        const pf::ZipExtractResult unpacked = pf::ZipExtractor::extractAll(archive, *base);
        if (!unpacked.ok) {
            // Neither the archive nor a partly unpacked "data" folder may pass for complete later.
            FileUtils::DeleteFile(work.roots, work.apath, "", work.fileName);
            FileUtils::DeleteDir(work.roots, work.appDataPath, work.modelDirName + "/data");
            return "cannot unpack " + work.fileName + ": " + unpacked.error;
        }
    }
    debugLine("Delete path=" + work.appDataPath + " filename=" + work.fileName);
    FileUtils::DeleteFile(work.roots, work.apath, "", work.fileName);
    return {};
}

pf::Task Downloads::unpackInJob(Context& ctx, std::shared_ptr<GameItem> item, std::shared_ptr<pf::WebRequest> request,
                                std::string fileName) {
    // The job lives in the coroutine's frame and so stays in place across the wait. The model test
    // is made here, before the thread starts, because it walks ctx.modelItems.
    UnpackJob job(UnpackWork{ctx.deletionRoots(), ctx.apath, item->appDataPath, item->modelDirName, fileName,
                             isModelItem(ctx, *item)});
    // Counted and held like a transfer, so that the browser's cancel (state 2) finds what it releases.
    item->download = request;
    ++ctx.dStarted;
    job.Start();
    const UnpackJob* const running = &job;
    // The condition leaves item->download out on purpose: a cancelled job is waited for too.
    // Returning earlier would destroy the job while it runs, and the join in its destructor would
    // block this thread.
    co_await pf::waitUntil([running] { return running->IsDone(); });
    if (item->download != request) co_return;  // cancelled: the browser has set the state and the count
    --ctx.dStarted;
    item->download.reset();
    if (!job.error().empty()) {
        pf::Log::warning("***objHandler: bundle exeption for " + item->productIdentifier + " " + job.error());
        item->state = 4;
        co_return;
    }
    // There is no bundle to open, so the item skips 7 and loadGameObject(). With download cleared
    // above, that call would return at once anyway.
    item->state = 1;
}

void Downloads::loadGameObject(Context& ctx, GameItem& item) {
    if (!item.download) return;
    // Clearing download makes this a one-time step: a second call returns at the test above. The
    // bytes of the request are not needed, as the bundle is opened by its file name.
    item.download.reset();
    pf::Resources* resources = ctx.resources();
    std::unique_ptr<pf::AssetBundle> opened =
        resources != nullptr ? pf::AssetBundle::open(item.assetFileName, *resources) : nullptr;
    if (!opened) {
        pf::Log::warning("objHandler: cannot open the bundle " + item.assetFileName + " of " + item.productIdentifier +
                         "; deleted, to be fetched again");
        // assetFileName is the name the bundle was opened by, so it is passed whole with no folder
        // in front. With the file gone, state 5 makes contentPass() fetch it again instead of
        // finding the same copy.
        FileUtils::DeleteFile(ctx.deletionRoots(), "", "", item.assetFileName);
        item.state = 5;
        return;
    }
    item.modelBundle = std::move(opened);
    ctx.bundleList.push_back(item.modelBundle);
    pf::AssetBundle& bundle = *item.modelBundle;

    // The model's object goes into the scene as "ModelObject" with its sound on; the crashed variant is silent.
    item.gobj = adjusted(loadIfNamed<pf::Prefab>(bundle, "Prefab"), "ModelObject", false);
    item.loadParams();
    // nullopt leaves the root's name as loaded; only the main object is renamed.
    item.gobj1 = adjusted(loadIfNamed<pf::Prefab>(bundle, "PrefabCrashed"), std::nullopt, true);
    debugLine(item.gobj1 ? "objHandler: crashed Object loaded " : "objHandler: crashed Object NOT loaded - is NULL");
    // Each of these is null when the bundle does not name it, and the item still reaches state 1.
    // Code that uses them has to test for null.
    item.cubeMap = loadIfNamed<pf::Cubemap>(bundle, "CubeMap");
    item.intObjBase = loadIfNamed<pf::Prefab>(bundle, "ObjectsBase");
    item.intObjAir = loadIfNamed<pf::Prefab>(bundle, "ObjectsAir");
    item.intObjWater = loadIfNamed<pf::Prefab>(bundle, "ObjectsWater");
    item.skyMat = loadIfNamed<pf::Material>(bundle, "SkyMat");
    item.state = 1;
    debugLine("objHandler: download activated for " + item.productIdentifier + " state= " + numberText(item.state));
}

}  // namespace rcsim
