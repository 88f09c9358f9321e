#pragma once
// The application context: the one long-lived object of the app (a component
// on the start screen's node, kept through screen changes), reached through
// Context::getContext(). It holds the edition's names and addresses, the data
// folder with the preferences, the request pool, and the catalogue of models
// and fields (GameItem) with the operations that build it.
//
// This issue gives it the fields and members of the content catalogue; the
// staged start-up and the rest of the context come later. Tests make one with
// an Engine (with a Resources module for shipped items), setFolders() on a
// temporary data folder, setEdition() and setContentRoot():
//
//   pf::Engine engine;
//   engine.addModule<pf::Resources>(resourcesDir);
//   Context& ctx = engine.createNode("Context").addComponent<Context>();
//   ctx.setFolders(dataDir, shippedDir);
//   ctx.setEdition("com.larkhaven.vtall");
//   ctx.setContentRoot(server.url(""));
//
// Threads: everything runs on the main thread except the start-up worker
// (ThreadedLoad), which writes storeModList and storeLanList and then stores 2
// into initState (release); the main thread reads initState (acquire) before
// it touches those lists.

#include "core/FileUtils.h"
#include "core/GameItem.h"
#include "platform/net/HttpOptions.h"
#include "platform/scene/Component.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Preferences;
class RequestPool;
class Resources;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class Context : public pf::Component {
public:
    // --- edition codes -------------------------------------------------------------------------
    static constexpr int APP_HELI = 0;
    static constexpr int APP_PLANE = 1;
    static constexpr int APP_ALL = 2;
    static constexpr int APP_BOATS = 3;
    static constexpr int APP_IAP = 0;   ///< edition with advertisements
    static constexpr int APP_FULL = 1;  ///< full edition

    // --- class-wide state ----------------------------------------------------------------------
    /// Detailed debug-log traces of the catalogue and model loading.
    static inline bool debugFlag = false;
    /// 1 once a catalogue build has completed.
    static inline float loadingAllContentFinished = 0;

    /// The one context, null when none exists.
    static Context* getContext();
    static void setContext(Context* c);
    static bool isCreated();

    Context();
    ~Context() override;
    /// The one context is never copied; cloning it is a programmer error.
    std::unique_ptr<pf::Component> clone() const override;
    void awake() override;
    void onDestroy() override;

    // --- set-up (the start-up sequence calls these; tests call them directly) -------------------
    /// Sets apath / persistentDataPath (created when missing) and streamingAssetsPath, and opens the
    /// preferences "preferences.json" in the data folder. False with a log line when the data
    /// folder cannot be created.
    bool setFolders(const std::filesystem::path& dataFolder, const std::filesystem::path& shippedFiles);
    /// Applies the edition table row of the application identifier (an empty one is the Windows player
    /// edition): appIdentifier, modelType, appType, modelAndAppType, appID, modelList, landscapeList,
    /// cacheFileName. False (modelType -1) when no row matches.
    bool setEdition(std::string_view identifier);
    /// baseAddress := root (a trailing '/' dropped); webAddress := baseAddress + "/" + appWebID.
    void setContentRoot(std::string_view root);

    /// The preference store; valid after setFolders.
    pf::Preferences& preferences();
    bool hasPreferences() const { return preferences_ != nullptr; }
    /// Asynchronous transfers of the downloads.
    pf::RequestPool& requestPool();
    /// The shipped resources (the engine's Resources module), null when the engine has none.
    pf::Resources* resources() const;

    // --- edition and addresses -----------------------------------------------------------------
    std::string appIdentifier = "com.larkhaven.com.none";
    std::string modelAndAppType = "ERROR: modelAndAppType Undefined !!!";
    int modelType = APP_HELI;  ///< edition model type; -1 while unmatched
    int appType = APP_IAP;
    std::string appID;                                   ///< content id: name of the edition's cache folder
    std::string appWebID = "common-v6";                  ///< server folder shared by all editions
    std::string baseAddress1 = "http://127.0.0.1:8000";  ///< built-in content root
    std::string baseAddress;                             ///< content root in use
    std::string webAddress;                              ///< baseAddress + "/" + appWebID
    std::string modelList = "models.txt";
    std::string landscapeList = "landscapes.txt";
    std::string cacheFileName = "Archive.zip";  ///< initial content archive among the shipped files
    std::string cacheDataVersionName = "CacheDataVersion";
    std::string cacheDataVersion = "001";
    std::string foundDataVersion = "none";
    std::string assetName = "bundle-mobile.zip";  ///< server bundle name; "bundle-desktop.zip" on the desktop
    std::string apath;                            ///< persistent data folder (root of the cache)
    std::string persistentDataPath;
    std::string streamingAssetsPath;  ///< folder of files shipped with the app
    bool useRemoteContent = false;    ///< the start-up worker reads the server lists
    bool internetConnect = false;     ///< network reachable
    float winFlag = 0;                ///< desktop edition: 2 macOS player, 1 Windows player, 0 otherwise
    pf::HttpOptions webOptions;       ///< limits of the context's blocking requests

    // --- start-up hand-over --------------------------------------------------------------------
    /// Start-up stage; the start-up worker stores 2 (release) once the store lists are written.
    std::atomic<float> initState{0};

    // --- catalogue -----------------------------------------------------------------------------
    GameItemList modelItems;                                   ///< models, in display order
    GameItemList landItems;                                    ///< fields, in display order
    int curModel = 0;                                          ///< index into modelItems
    int curLandscape = 0;                                      ///< index into landItems
    std::optional<GameItemList> storeModList;                  ///< server models read at start-up (nullopt: none read)
    std::optional<GameItemList> storeLanList;                  ///< server fields read at start-up
    GameItemList localModList;                                 ///< shipped models of the last build
    GameItemList localLanList;                                 ///< shipped fields of the last build
    std::map<std::string, std::string> resourceTable;          ///< product id → shipped folder ("path/")
    std::vector<std::shared_ptr<pf::AssetBundle>> bundleList;  ///< bundles opened by the downloads
    float loadFileModels = 0;                                  ///< 1: scan the imported models at each build
    std::string userModels = "UserModels";                     ///< imported models below apath

    /// Rebuilds modelItems and landItems from the shipped resources, the store lists and the imported
    /// models, and stores the date and time under the preference "loadContent". The current model and
    /// field are found again by product id. Never throws.
    void loadContent();
    /// One shipped item folder (type 1 model, 2 field); null when it lacks a required resource.
    std::shared_ptr<GameItem> loadResource(std::string_view path, int type);
    /// The folder "Model<number>" (type 1) or "Landscape<number>" (type 2).
    std::shared_ptr<GameItem> loadResource(int number, int type);
    /// Lines of a shipped text resource (empty ones kept); nullopt when missing or without a line.
    std::optional<TextLines> readResourceText(std::string_view path);
    std::shared_ptr<pf::Texture2D> readResourceImage(std::string_view path);
    std::shared_ptr<pf::Material> readResourceMaterial(std::string_view path);
    /// Lines of the template parameter file named on the first line ("$folder name") of the item's
    /// parameter file; mode 0 shipped, 1 made of files, 2 server item.
    std::optional<TextLines> getSecondParamLines(int mode, GameItem* item);
    /// One server list and each listed item's "desc.txt"; runs on the start-up worker. Lines whose
    /// product id or location is not a safe relative path are skipped with a log line.
    std::optional<GameItemList> readGameItems(const std::string& apath, const std::string& url,
                                              const std::string& appID, const std::string& listname);
    /// The trimmed line's words (split at spaces); nullopt for fewer than two.
    static std::optional<std::vector<std::string>> geTwoEntries(std::string_view line);
    /// a, then b, then c; a null list counts as empty.
    static GameItemList buildGameItems(const GameItemList* a, const GameItemList* b, const GameItemList* c);
    /// Removes from server every item whose product id a shipped item has.
    static void prune(const GameItemList* local, GameItemList* server);
    /// Stable: items in a state other than 0 first, then those in state 0.
    static void reorder(GameItemList& items);
    /// Puts imported models found in apath/UserModels and not yet listed in front of modelItems; the
    /// current model is found again by product id.
    void loadDownloadedModels();
    /// The "modelType" written in an imported model's parameter file: -1 without the file or when
    /// the value does not parse, -2 without the key.
    int getModelType(const std::string& appDataPath, const std::string& path, const std::string& pName);
    /// 1 when the server's lists differ in line count from the cached ones (or a cached one is
    /// missing), 0 otherwise or offline.
    int reloadContent();

private:
    std::optional<TextLines> readTemplateResource(const std::string& folder, const std::string& name);
    std::shared_ptr<GameItem> makeServerItem(const std::string& apath, const std::string& url, const std::string& appID,
                                             const std::vector<std::string>& words);
    std::shared_ptr<GameItem> readImportedModel(const std::filesystem::path& folder);
    void readShippedIndex(std::string_view index, int type, GameItemList& into);
    void closeBundles();
    void findCurrentItems(const std::string& modelId, const std::string& landId);

    std::unique_ptr<pf::Preferences> preferences_;
    std::unique_ptr<pf::RequestPool> requestPool_;

    // =====================================================================================
    // Content cache, downloads, import (helper B's block: ContentCache.cpp, Downloads.cpp ...).
    // The catalogue above calls getFile; B owns and extends this block.
public:
    /// The fetch rule: web first (flag set) or cache first; the lines, or nullopt. The product id, the
    /// location and the file name must be safe relative paths (checked join), else nullopt.
    std::optional<TextLines> getFile(const std::string& p, const std::string& url, const std::string& appID,
                                     const std::string& prodId, const std::string& prodLoc, const std::string& name,
                                     bool webFirst);
    /// The same with the flag taken from deleteCache.
    std::optional<TextLines> getFile(const std::string& p, const std::string& url, const std::string& appID,
                                     const std::string& prodId, const std::string& prodLoc, const std::string& name);
    /// FileUtils::readWebFileLines with the context's webOptions.
    std::optional<TextLines> readWebFileLines(const std::string& address);
    /// FileUtils::ReadAllLines of base / folder / name.
    std::optional<TextLines> readFileLines(const std::string& appPath, const std::string& path,
                                           const std::string& name);
    /// The start-up preload (extraction, server lists into storeModList / storeLanList, product ids);
    /// runs on the start-up worker (ThreadedLoad) and catches its own failures.
    void preloadFiles(const std::string& p);
    /// Unpacks the shipped initial content archive into apath unless foundDataVersion is this build's
    /// cacheDataVersion; sets cacheExtracted when the cache is up to date afterwards.
    void extractCachedFiles();
    /// Stores cacheDataVersion under cacheDataVersionName, only when cacheExtracted is set, so a failed
    /// extraction is tried again at the next start.
    void extractCachedFilesDelete();

    bool deleteCache = false;         ///< prefer the server over the cache; delete cached content files before use
    bool cacheExtracted = false;      ///< the initial content archive is unpacked for this version (worker writes)
    int dStarted = 0;                 ///< picture and content transfers in flight (Downloads)
    pf::HttpOptions transferOptions;  ///< limits of one picture or content transfer of the downloads
    pf::HttpOptions importOptions;    ///< limits of one archive or list fetch of the model import (Job)
    /// Development only: UpdateProducts rewrites the productId.txt files of the shipped resource tree.
    bool updateProductIds = false;
    // ===== end of helper B's block ========================================================
};

}  // namespace rcsim
