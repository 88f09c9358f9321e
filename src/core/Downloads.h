#pragma once
// The catalogue downloads: server items' pictures and content files reach the
// download cache (P = the data folder) and are read back and opened there.
//
// Files of a server item, on the server below webAddress/<productLocation>/ and
// in the cache below P/appID/<productId>/:
//   "image.jpg"     every server item: its picture
//   assetName       format other than "z": asset bundle with "Prefab",
//                   "PrefabCrashed", "ObjectsBase", "ObjectsAir",
//                   "ObjectsWater", "SkyMat" (each may be absent)
//   "Archive.zip"   format "z": unpacked into the item's cache folder (its
//                   "data" folder holds a model made of files), then deleted
//
// downloadPass runs once per frame on the main thread (per-frame housekeeping).
// It starts at most one transfer at a time as a task owned by the context;
// dStarted counts the transfers in flight, pictures go first, models before
// fields. Item states (GameItem::state):
//   5 -> 8   pass: content file cached                 5 -> 2  pass: fetch started
//   2 -> 8   fetched (format other than "z")          2 -> 1  fetched and unpacked ("z"; unpacked by a
//                                                              job, counted in dStarted meanwhile)
//   2 -> 4   fetch, store or unpack failed             2 -> 6  browser cancel
//   4, 6 -> 5  browser retry                           8 -> 9  browser select
//   9 -> 10  pass: cache-or-server read started        10 -> 7 read (fetched when it was missing), then
//                                                              its parameters fetched (cache first)
//   10 -> 5  cached file unreadable (deleted)          7 -> 1  loadGameObject
//   a "z" model whose "data" folder exists is 1 in every pass (states 0 and 3 excepted)
// Picture (showState): 0 -> 2 started; 2 -> 1 read or stored; 2 -> 3 fetch failed; 2 -> 0 cached picture
// unreadable or not a picture (deleted, fetched again by the next pass).
//
// Every web request of a pass is asynchronous and polled by the task that made it, so no frame waits
// for the server: the transfers, and the parameter and template files of an item read for use (state 10
// until they have come).
//
// Transfers stream into a temporary file renamed into the cache only when complete and successful (an
// HTTP status >= 400 is a failure), so a failed or cancelled transfer never leaves a file a later pass
// takes as complete. The browser cancels by releasing item.download, setting state 6 and lowering
// dStarted; the running task then sees that its request is no longer the item's, cancels it and ends
// without touching dStarted or the item.

#include "core/FileUtils.h"
#include "platform/task/Task.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {
class WebRequest;
}
namespace pf = rcsim::platform;

namespace rcsim {

class Context;
class GameItem;

class Downloads {
public:
    /// Handler codes of a transfer task.
    static constexpr int TEXTURE_HANDLER = 1;
    static constexpr int OBJ_HANDLER = 2;
    /// Result codes (dflag) handed to a handler.
    static constexpr int CACHE_READ = 0;
    static constexpr int CACHE_READ_FAILED = 1;
    static constexpr int WEB_FAILED = 2;
    static constexpr int WEB_OK = 3;

    /// The per-frame pass over ctx.modelItems and ctx.landItems (file comment).
    static void downloadPass(Context& ctx);

    /// Task: fetches the item's file from the server into the cache, then calls the handler.
    static pf::Task webDownload(Context& ctx, std::shared_ptr<GameItem> item, std::string url, std::string appID,
                                std::string name, int handler);
    /// Task: reads the item's cached file when present, else fetches it as webDownload, then calls the handler.
    static pf::Task webDownloadOrLoadFile(Context& ctx, std::shared_ptr<GameItem> item, std::string url,
                                          std::string appID, std::string name, int handler);
    /// True when P/appID/<productId>/name exists; with ctx.deleteCache such a file is deleted and the result
    /// is false.
    static bool fileExist(Context& ctx, const GameItem& item, std::string_view appID, std::string_view name);

    /// Picture result; fileName is the stored name below P (appID/productId/name).
    static void textureHandler(Context& ctx, GameItem& item, std::shared_ptr<pf::WebRequest> request, int dflag,
                               const std::string& fileName);
    /// Content result; fileName as above. A read content file leaves the item in 10 until its parameters
    /// have come (a task of the context), then 7.
    static void objHandler(Context& ctx, const std::shared_ptr<GameItem>& item, std::shared_ptr<pf::WebRequest> request,
                           int dflag, const std::string& fileName);
    /// For an item in state 7 holding its read request: opens the cached bundle, takes its objects and the
    /// parameters, state 1. The model object (gobj) is renamed "ModelObject" with its root's sound source
    /// unmuted, the crashed variant's (gobj1) is muted. Nothing without a held request. A bundle that cannot
    /// be opened is deleted from the cache and the item goes back to 5, so the next pass fetches it again.
    static void loadGameObject(Context& ctx, GameItem& item);

    /// What unpacking an item's archive needs, copied so that the job's thread touches neither the item nor
    /// the context.
    struct UnpackWork {
        FileUtils::DeleteRoots roots;
        std::string apath;         ///< the data folder
        std::string appDataPath;   ///< the item's
        std::string modelDirName;  ///< the item's
        std::string fileName;      ///< the archive below apath
        bool modelLayout = false;  ///< a model's archive: refused unless it holds a "data" folder
    };
    /// Unpacks apath/fileName into appDataPath + modelDirName unless its "data" folder exists, then deletes
    /// the archive; a failure removes the archive and any partial "data" folder. The failure's text, or
    /// empty. Any thread.
    static std::string unpackFiles(const UnpackWork& work);

private:
    /// Starts the server fetch of the item's file into the cache; null (with a log line) for an unsafe part.
    static std::shared_ptr<pf::WebRequest> startFetch(Context& ctx, const GameItem& item, const std::string& url,
                                                      const std::string& appID, const std::string& name);
    /// Holds the request in the item, counts it in dStarted, waits for it and calls the handler. Nested in the
    /// two tasks above, whose locals the references name (they outlive this task).
    static pf::Task transfer(Context& ctx, const std::shared_ptr<GameItem>& item,
                             const std::shared_ptr<pf::WebRequest>& request, int handler, const std::string& fileName,
                             bool fromCache);
    static void callHandler(Context& ctx, const std::shared_ptr<GameItem>& item,
                            std::shared_ptr<pf::WebRequest> request, int handler, int dflag,
                            const std::string& fileName);
    /// A "z" item is unpacked; any other starts readParameters, its request held for loadGameObject.
    static void readContent(Context& ctx, const std::shared_ptr<GameItem>& item,
                            std::shared_ptr<pf::WebRequest> request, const std::string& fileName);
    /// Task: paramLines ("params.txt") and paramLines1 (the template) without blocking, then state 7.
    static pf::Task readParameters(Context& ctx, std::shared_ptr<GameItem> item,
                                   std::shared_ptr<pf::WebRequest> request);
    /// Starts unpackInJob; throws for an unsafe folder.
    static void unpackArchive(Context& ctx, const std::shared_ptr<GameItem>& item,
                              std::shared_ptr<pf::WebRequest> request, const std::string& fileName);
    /// Task: unpacks the archive on a job's thread (a frame would wait for it), counted in dStarted and held
    /// in item.download meanwhile (the item stays in its state), then state 1, or 4 when it failed.
    static pf::Task unpackInJob(Context& ctx, std::shared_ptr<GameItem> item, std::shared_ptr<pf::WebRequest> request,
                                std::string fileName);
    static void contentPass(Context& ctx, bool models);
};

}  // namespace rcsim
