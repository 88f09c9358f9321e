#pragma once
// The application context: the one long-lived object of the app (a component
// on the start screen's node, kept through screen changes), reached through
// Context::getContext(). It holds the edition's names and addresses, the data
// folder with the preferences, the request pool, and the catalogue of models
// and fields (GameItem) with the operations that build it.
//
// The catalogue tests make one without the staged start-up (see the block
// further down): an Engine (with a Resources module for shipped items),
// setFolders() on a temporary data folder, setEdition() and setContentRoot():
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
#include "core/GameContext.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/net/HttpOptions.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/task/Task.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {
class AdService;
class Camera;
class Engine;
class Node;
class Prefab;
class RigidBody;
class Preferences;
class RequestPool;
class Resources;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class AddManager;
class ContextSettings;
class ControlerData;
class Controller;
class ModelControl;
class ScreenCapture;
class ThreadedJob;
class UIUtil;
class Wind;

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
    pf::HttpOptions webOptions;       ///< limits of the context's text requests (lists, descriptions, options)
    /// Access code of the feedback service (its "appid" and "apiKey" form fields).
    std::string feedbackAccessCode = "QZX";
    /// Limits of sending a comment: the endpoint fetch and the post together wait at most totalTimeoutMs.
    pf::HttpOptions feedbackOptions{.connectTimeoutMs = 2000, .totalTimeoutMs = 5000, .maxBytes = 64 << 10};
    /// The store's app-page address without the application identifier (sharing, "Rate This App").
    std::string storeAddressPrefix = "https://play.google.com/store/apps/details?id=";
    /// A request of this start-up timed out: the others of the start-up skip the server (readWebFileLines).
    std::atomic<bool> serverUnreachable{false};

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
    float loadFileModels = 1;                                  ///< 1: scan the imported models at each build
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
    /// Mode 2 without blocking the frame: a task that sets lines to the shipped template, else to the
    /// server item's template file through fetchFile.
    pf::Task fetchSecondParamLines(std::shared_ptr<GameItem> item, std::optional<TextLines>& lines);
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
    /// reloadContent without blocking the frame (the content browser's check): a task that sets result.
    pf::Task fetchReloadContent(int& result);

private:
    std::optional<TextLines> readTemplateResource(const std::string& folder, const std::string& name);
    /// Folder and name of the template named on the item's first parameter line ("$folder name"), when
    /// it names one with plain parts (sets the item's secondParamName).
    std::optional<std::pair<std::string, std::string>> templateOf(GameItem& item);
    std::shared_ptr<GameItem> makeServerItem(const std::string& apath, const std::string& url, const std::string& appID,
                                             const std::vector<std::string>& words);
    std::shared_ptr<GameItem> readImportedModel(const std::filesystem::path& folder);
    /// Puts the imported models not yet listed in front of modelItems; false when none was added.
    bool addImportedModels();
    void readShippedIndex(std::string_view index, int type, GameItemList& into);
    void closeBundles();
    void findCurrentItems(const std::string& modelId, const std::string& landId);

    std::unique_ptr<pf::Preferences> preferences_;
    std::unique_ptr<pf::RequestPool> requestPool_;

    // =====================================================================================
    // Content cache and file fetch (ContentCache.cpp), downloads (Downloads.cpp), model import (Job.cpp),
    // product-id synchroniser (UpdateProducts.cpp). The catalogue above reads server files through getFile.
public:
    /// The fetch rule: web first (flag set) or cache first; the lines, or nullopt. The product id, the
    /// location and the file name must be safe relative paths (checked join), else nullopt.
    std::optional<TextLines> getFile(const std::string& p, const std::string& url, const std::string& appID,
                                     const std::string& prodId, const std::string& prodLoc, const std::string& name,
                                     bool webFirst);
    /// The same with the flag taken from deleteCache.
    std::optional<TextLines> getFile(const std::string& p, const std::string& url, const std::string& appID,
                                     const std::string& prodId, const std::string& prodLoc, const std::string& name);
    /// getFile without blocking the frame: a task (started with startTask or awaited by one) that sets
    /// lines by the same rule; its web request is polled once per frame. lines belongs to the caller,
    /// which keeps it until the task ends.
    pf::Task fetchFile(std::string p, std::string url, std::string appID, std::string prodId, std::string prodLoc,
                       std::string name, bool webFirst, std::optional<TextLines>& lines);
    /// FileUtils::readWebFileLines with the context's webOptions. While the staged start-up runs, the
    /// first request that times out marks the server unreachable (serverUnreachable) and every later one
    /// of that start-up gives nothing at once, so the cached and shipped content is used as without a
    /// network; the mark is cleared when the start-up ends.
    std::optional<TextLines> readWebFileLines(const std::string& address);
    /// readWebFileLines without blocking the frame (see fetchFile).
    pf::Task fetchWebFileLines(std::string address, std::optional<TextLines>& lines);
    /// Where FileUtils::DeleteFile and DeleteDir may delete: the data folder, and below it the cache
    /// (appID) and imported-model (userModels) folders.
    FileUtils::DeleteRoots deletionRoots() const;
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
    // ===== end of the content cache and downloads block ===================================

    // =====================================================================================
    // Application context and staged start-up (ContextStartup.cpp), options (Options.cpp), per-frame
    // housekeeping (Housekeeping.cpp), model and field selection (Selection.cpp), field instantiation
    // (FieldInstantiation.cpp). The staged start-up runs when the engine has a ContextSettings module:
    //   creation (awake): Awake1, the edition, the bootstrap file, the content address;
    //   first frame (start): the UI builder and the loading page;
    //   per frame (update): initState 0 -> 1 starts the start-up worker, which stores 2; then one step
    //   per frame to 9; at 9 Awake2 (options, advertisements, catalogue) and Awake3 (first model and
    //   field, next screen), then 10 and the per-frame housekeeping from the next frame on;
    //   GUI pass (onGui): the loading page while initState is 5 to 8, an error page when the
    //   catalogue could not be built.
public:
    // --- screens and main-menu pages -----------------------------------------------------------
    static constexpr int LEVEL_START = 0;
    static inline int LEVEL_MENU = 1;  ///< main menu screen; LEVEL_NEWMENU once useNewMenu was seen
    static constexpr int LEVEL_PLAY = 2;
    static constexpr int LEVEL_PURCHASE = 3;  ///< content browser
    static constexpr int LEVEL_HOME = 4;
    static constexpr int LEVEL_CONTROLLER_SETUP = 5;
    static constexpr int LEVEL_IMPORT = 6;
    static constexpr int LEVEL_NEWMENU = 9;
    static constexpr int LEVEL_HELP = 4;
    static constexpr int LEVEL_CTLMODE = 5;
    static constexpr int LEVEL_CTLHELP = 6;
    static constexpr int LEVEL_EXIT = 7;
    static constexpr int LEVEL_SKILL = 8;
    static constexpr int LEVEL_LANDOBJECTS = 9;
    static constexpr int LEVEL_CAMERA = 11;
    static constexpr int LEVEL_WEATHER = 12;
    static constexpr int LEVEL_WEATHER1 = 13;
    static constexpr int LEVEL_CTLSELECT = 15;
    static constexpr int LEVEL_CTLSETUP = 17;
    static constexpr int LEVEL_CTLSELECT1 = 18;
    static constexpr int LEVEL_REVIEW1 = 19;
    static constexpr int LEVEL_REVIEW2 = 20;
    static constexpr int LEVEL_REVIEW3 = 21;
    static constexpr int menuNum = 3;  ///< pages of the start screen (only page 0 is the loading page)

    // --- field codes ---------------------------------------------------------------------------
    static constexpr int G_DEFAULT = 0;  ///< game type of a field (gType)
    static constexpr int G_BALPOP1 = 1;
    static constexpr int G_BALPOP2 = 2;
    static constexpr int G_SKILL = 3;
    static constexpr int L_DEFAULT = 3;  ///< content type of a field (lType)
    static constexpr int L_BOATS_TRACK = 4;
    static constexpr int L_CUSTOM = 5;
    static constexpr int L_BOAT = 6;
    static constexpr float NO_WATER = -1000;  ///< water level meaning no water, m
    static constexpr float STORAGE_OLD = 0;
    static constexpr float STORAGE_COMMON = 1;
    static constexpr float totalUseDelta1 = 30;  ///< s between saves of the use time

    // --- class-wide state ----------------------------------------------------------------------
    /// Set for good when the application identifier has no edition: no start-up, no per-frame work.
    static inline bool noStart = false;
    /// The analytics hooks write their debug-log line.
    static inline bool analyticsDebug = false;
    static constexpr std::string_view anDelim = "*** *** *** ";
    /// Relaxes the list filters and the proper-model / proper-field choices (the content browser sets it).
    static inline bool boolTest1 = false;
    /// Copy of mType for the course tiles.
    static inline int mTYPE = 0;

    /// The context; when there is none (and noStart is clear) asks the engine's Screens for the start
    /// screen, whose component becomes the new context, and returns null meanwhile.
    static Context* getContext(pf::Engine& engine);
    static float getNOWATER() { return NO_WATER; }
    /// Design size of the immediate-mode GUI coordinates.
    static float getDesignWidth() { return 2048; }
    static float getDesignHeight() { return 1536; }
    /// Names of the connected game pads and joysticks (none without an Input module).
    static std::vector<std::string> GetJoystickNames(const pf::Engine& engine);
    /// Analytics hooks: one debug-log line while analyticsDebug is set; nothing is sent.
    static void ScreenVisit(std::string_view name, std::optional<std::string_view> data);
    static void CustomEvent(std::string_view id, std::optional<std::string_view> data);

    // --- engine hooks ----------------------------------------------------------------------------
    void start() override;
    void update() override;
    void onGui() override;
    void onApplicationPause(bool status) override;

    // --- start-up --------------------------------------------------------------------------------
    /// Edition, defaults, bootstrap file and content address (creation step).
    void Awake1();
    /// Options, advertisement scheduler, catalogue, content version (initState 9).
    void Awake2();
    /// Browser start tab, first model and field, next screen (initState 9, after Awake2).
    void Awake3();
    /// Start-up stage step while initState < 10, the per-frame housekeeping after.
    void Update1();
    /// internetConnect := the network is reachable.
    void checkInternet();
    /// Fills wName and wfName.
    void bildWindNames();
    /// Page builder of the loading page: the text "Still loading...".
    void loadingMenu(UIMenu& uim);
    /// f clamped to 0..1 times the design width / height.
    float getX(float f) const;
    float getY(float f) const;
    /// resRefres := the screen size differs from the stored one (which is then updated).
    void updateResolution();
    GameContext& getGX() { return *gx; }
    /// The controller on the current model's root node; null without a model or controller.
    ModelControl* getModelControl() const;
    const std::string& getAssetName() const { return assetName; }
    const std::string& getAPath() const { return apath; }
    float getExitFlag() const { return exitFlag; }
    void setExitFlag(float fl) { exitFlag = fl; }
    bool isLowEnd() const { return lowEnd; }
    void setLowEnd() { lowEnd = true; }

    // --- options -------------------------------------------------------------------------------
    /// Reads "options.txt": the server first, then the server through the cache (copy kept), else none.
    void getOptions();

    // --- per-frame housekeeping ----------------------------------------------------------------
    /// New wind field with script wfName[i], its load flag set, advanced once by the frame time.
    void loadWind(int i);
    /// Ground probe and use time of a body (null: nothing); dt in s.
    void updateModelUse(float dt, pf::RigidBody* body);
    /// Seconds of use (loaded from the preference "totalUseTime" when still -1), truncated; -1 if none.
    int getTotalUseTime();
    void computeFPS();
    void computeFPS1();
    /// Moves the model node from the hub's axes while demoMode > 0.
    void demoControls();

    // --- selection -----------------------------------------------------------------------------
    /// Item i is shown (showState 1) and passes the filter: type 0 models of kind modelType, type 1
    /// fields for model kind modelType, any other type every item.
    static bool showItem(const GameItemList& items, int i, int type, int modelType);
    /// The next index after curInd (wrapping) that showItem accepts; curInd -1 starts at 0. When none
    /// is accepted (or the list is empty) curInd itself, so the current item stays.
    static int getNext(const GameItemList& items, int curInd, int type, int modelType);
    /// The same backwards.
    static int getPrev(const GameItemList& items, int curInd, int type, int modelType);
    /// curLandscape := a field that suits the current model.
    void getProperLandscape();
    /// curModel := a model that suits the current field.
    void getProperModel();
    /// Element i of modelItems; null for an index outside the list.
    std::shared_ptr<GameItem> getModelGameItem(int i) const;
    /// Element i of landItems; null for an index outside the list.
    std::shared_ptr<GameItem> getLandGameItem(int i) const;
    /// The names of go's ancestors and go joined by "-", followed by the counter mk (which then grows).
    std::string getFullName(const pf::Node& go);

    // --- field instantiation -------------------------------------------------------------------
    /// Builds the current field in the scene: tile manager, sky or scene object, water, floor,
    /// decoration and extra objects by its content type and the current model's kind.
    void instantiateLandscape();
    /// Re-binds the sky shader of ga's renderers (null: nothing).
    void landscapeRenderFix(pf::Node* ga);
    /// Deactivates and destroys the default floor nodes.
    void removeDefaultFloor();
    /// The extra objects of a custom field.
    void loadExtraObjects();
    std::shared_ptr<pf::Prefab> getLandscape(int i) const;
    /// landscapeObject1..3 for i 0..2; null otherwise.
    std::shared_ptr<pf::Prefab> getLandscapeObject(int i) const;
    void setActiveWaterId(int i) { waterId = i; }
    int getActiveWaterId() const { return waterId; }
    void setWaterLevel(float f) { waterLevel1 = f; }
    float getWaterLevel() const { return waterLevel1; }
    void setGameCamera(pf::Handle<pf::Node> go) { gameCamera = go; }
    const pf::Handle<pf::Node>& getGameCamera() const { return gameCamera; }

    // --- edition and start-up state ------------------------------------------------------------
    float storageType = STORAGE_COMMON;
    bool useContentFolders = false;   ///< cache and product files live in folders
    bool standAloneRun = false;       ///< a desktop player edition
    bool showNoAdds = false;          ///< the advertisement scheduler shows nothing
    bool useNewMenu = false;          ///< Awake3 points LEVEL_MENU to LEVEL_NEWMENU
    int test = 0;                     ///< 2: the start-up opens the play screen
    std::string startModel;           ///< product id the start-up picks as the current model (empty: none)
    bool lowEnd = false;              ///< graphics memory below 200 MB
    bool internetConnectOld = false;  ///< internetConnect at creation
    float enableReveiwPrompt = 1;
    bool forceLoadParams = false;  ///< re-read a scene-object model's parameter files before building it

    // --- control settings ----------------------------------------------------------------------
    pf::Handle<Controller> ctl;         ///< the scene's input hub
    std::shared_ptr<ControlerData> cd;  ///< the game-pad calibration
    float controllerDataExist = 0;
    float controllerType = 0;  ///< 0 touch sticks, 1 game pad, 2 keyboard
    int controlMode = 2;       ///< stick mode 1-4 for aircraft
    int controlModeBoat = 6;   ///< stick mode 5 or 6 for boats and cars
    float curTouch = 2;        ///< touch sensitivity 1 low, 2 medium, 3 high
    float fixedTouch = 1;
    float showInplaySticks = 1;
    float showControlSticks = 0;
    float deadBand = 0;  ///< stick dead band, axis units
    int demoMode = 0;    ///< > 0: demonstration controls; 2 also skips the field
    int curSkill = 1;    ///< skill level 1-3

    // --- camera and views ----------------------------------------------------------------------
    float camMode = 1;  ///< camera mode 1-8
    std::string camMode1, camMode2, camMode3, camMode4, camMode5, camMode6, camMode7, camMode8;
    bool showCloseCam = true;
    bool showWindsock = true;
    pf::Handle<pf::Node> gameCamera;  ///< the play screen's camera node
    pf::Handle<pf::Node> skyDome;     ///< the field's sky dome
    float isRecording = 0;
    float rotSpeed = 25;  ///< degrees per second of the main menu's turntable

    // --- current model and field ---------------------------------------------------------------
    pf::Handle<pf::Node> model;        ///< root node of the instantiated model
    pf::Handle<pf::Node> modelObject;  ///< the node moved by the model's controller
    pf::Handle<pf::Node> mobj;         ///< the model's "body" node
    int mType = 0;                     ///< kind of the current model (ModelControl::M_HELI ...)
    int lType = 0;                     ///< content type of the current field (L_DEFAULT ...)
    int gType = 0;                     ///< game type of the current field (G_DEFAULT ...)
    int modelTransState = 0;           ///< mode bits of a convertible model, as ModelControl holds them
    float throttleHold = 0;
    float idleUp = 0;
    float crashFlag = 0;

    bool crashTest = false;  ///< any contact of a stock helicopter's main rotor crashes it, not just the floor's
    bool fire = false;       ///< a fire request for the stock helicopter, cleared when it is served

    float groundLevel = -1.7f;                     ///< m, height of the ground under the model
    float groundDistance = 0;                      ///< m, height of the model above the ground
    bool overWater = false;                        ///< the ground probe hit water
    pf::Handle<pf::Node> landscape;                ///< the instantiated field object, null with a sky material or none
    std::shared_ptr<pf::Prefab> landscapeObject1;  ///< decoration templates of default fields
    std::shared_ptr<pf::Prefab> landscapeObject2;
    std::shared_ptr<pf::Prefab> landscapeObject3;
    std::shared_ptr<pf::Prefab> floorObject1;  ///< floor template of default fields
    std::shared_ptr<pf::Prefab> lakeObject1;   ///< the common water object, once loaded
    int curLandobject = 0;                     ///< index of the decoration placed
    float lakeLevelStart = -2;                 ///< m, water level of tile courses at start
    float lakeLevel = -2;                      ///< m, and now
    pf::Vec3 sectorStartPos{3, -1.25f, 0};     ///< m, start of a tile course's first sector
    int waterId = 0;                           ///< the active water volume of a tile course
    float waterLevel1 = 0;                     ///< m, water level set by the tile-course world
    std::unique_ptr<GameContext> gx;
    /// The item of the stock model being run (set by the stock model controller).
    std::shared_ptr<GameItem> curItem;

    // --- wind, frame rate, use time ------------------------------------------------------------
    std::shared_ptr<Wind> wind;                                    ///< the wind field, shared with the model
    int curWind = 0;                                               ///< wind setting in use, 0-14
    int selWind = 0;                                               ///< wind setting picked on the weather page
    float windDir = 0;                                             ///< degrees
    float windCoef = 0;                                            ///< strength factor
    std::array<std::string, 15> wName;                             ///< display names of the wind settings
    std::array<std::string, 15> wfName;                            ///< their script names
    float updateInterval = 3, accum = 0, timeleft = 0, fps = 100;  ///< s, frames per s; 3 s window
    int frames = 0;
    float updateInterval1 = 1, accum1 = 0, timeleft1 = 0, fps1 = 0;  ///< the 1 s window
    int frames1 = 0;
    float totalUseTime = -1;               ///< s of use, -1 until loaded
    float totalUseDelta = totalUseDelta1;  ///< s until the next save of the use time
    float maxSpeed = 4;                    ///< m/s, speed threshold of the use rule
    pf::Handle<pf::RigidBody> body;        ///< the body moved by the demonstration controls
    bool takeHiResShot = false;            ///< screenshot key held since the last capture
    int imgInd = 0;                        ///< number of the last screenshot

    // --- screens and menus ---------------------------------------------------------------------
    int mainMenuSubmenu = 0;  ///< page the main menu opens next (0 none)
    float exitFlag = 0;       ///< 1: the main menu shows its exit page
    int showVideoChannel = 0;
    std::string sName1 = "Rates: Low", sName2 = "Rates: Medium", sName3 = "Rates: High";
    std::unique_ptr<UIUtil> ui;      ///< the start screen's UI builder; null when it could not be built
    std::vector<UIMenu> mn;          ///< the start screen's pages: 0 the loading page, 1 the start-up error page
    int loadingScreenFlag = 0;       ///< 1 while the loading page is requested
    pf::Handle<pf::Node> camObject;  ///< the start screen's node "Camera"
    pf::Handle<pf::Camera> cam;
    int wscr = 0, hscr = 0;  ///< pixels, screen size of the last updateResolution
    bool resRefres = false;  ///< the screen size changed at the last updateResolution
    bool paused = false;     ///< the scene messages OnPauseGame / OnResumeGame
    bool paused1 = false;    ///< the application pause notification
    int mk = 1;              ///< counter of getFullName
    /// Why the start-up stopped on the start screen (shown by its error page); empty while all is well.
    std::string startupError;

    // --- options -------------------------------------------------------------------------------
    std::optional<TextLines> optionLines;  ///< lines of the options file; none when no copy could be read
    /// Keyword → values of every options line with a keyword and at least one value (first line wins).
    std::map<std::string, std::vector<std::string>, std::less<>> optionValues;
    /// Loads the screen (LEVEL_*) at the end of the frame; a missing one other than the main menu falls back to
    /// the main menu.
    void loadScreen(int screen);

private:
    void creationStep(const ContextSettings& settings);
    void readBootstrapFile();
    void startupStep();
    /// Page builder of the start-up error page: the text startupError.
    void startupErrorMenu(UIMenu& uim);
    /// Blocks until the start-up worker has stored 2 or ended.
    void awaitStartupWorker();
    void housekeeping();
    /// curModel := the model named by startModel (a warning line when there is none), then a field to suit.
    void pickStartModel();
    /// Runs one housekeeping step; a failure is logged the first time that step fails.
    template <class Step>
    void runFrameStep(int index, std::string_view name, Step step);
    void takeScreenshot();
    void pushIntoController(Controller& hub);
    void pushIntoModel(ModelControl& mc);
    void probeGround(pf::RigidBody& probed);
    void countUseTime(float dt);
    void placeFieldObjects(GameItem& field);
    pf::Node* instantiateAtOrigin(const pf::Prefab& templ);
    bool fitsEdition(const GameItem& item) const;
    void logCatalogue() const;

    bool launched_ = false;  ///< the staged start-up runs (ContextSettings present)
    /// From the creation step until the second start-up step has run; read by the start-up worker too.
    std::atomic<bool> startingUp_{false};
    std::function<std::unique_ptr<ThreadedJob>(Context&)> makeStartupWorker_;
    std::unique_ptr<ThreadedJob> startupWorker_;
    bool awaitStartupWorker_ = false;     ///< see ContextSettings::awaitStartupWorker
    std::uint32_t failedFrameSteps_ = 0;  ///< bit i: housekeeping step i failed and was logged
    bool updateFailureLogged_ = false;
    std::unique_ptr<ScreenCapture> capture_;
    // ===== end of the start-up and housekeeping block =====================================

    // =====================================================================================
    // Model instantiation (ModelInstantiation.cpp): the current model into the screen's scene. A model
    // made of files (load method 1) or a scene object with parameter files (2) is built by ModelControl,
    // gets its switches and crash state, and rests 0.01 m above the ground plane at -1.7 m on the field's
    // start pose. A failed build leaves nothing behind: model, modelObject and mobj stay empty.
public:
    static constexpr float kGroundPlaneHeight = -1.7f;  ///< m, the ground a new model is rested on
    static constexpr float kStartClearance = 0.01f;     ///< m between the model's lowest point and the ground

    pf::Vec3 modelStartPos{4, -1.3f, 0};             ///< m, start position when the field gives none
    pf::Vec3 modelStartRotDeg{0, -90, 0};            ///< degrees, start rotation when the field gives none
    pf::Vec3 modelStartPos1{4, -1.3f, 0};            ///< m, start position of the model being instantiated
    pf::Vec3 modelStartRotDeg1{0, 0, 0};             ///< degrees, its start rotation
    pf::Quat modelStartRot1 = pf::Quat::identity();  ///< the same as a rotation

    /// Puts the current model into the scene; every failure is caught and logged, and leaves no node.
    void instantiateModel();
    /// Builds a model of load method 1 or 2 through ModelControl and places it; throws on failure after
    /// destroying what it built.
    void instantiateModelVeltara();
    /// ctl := the input hub on the node "Controller2" (error lines when there is none).
    void initController();
    /// The start pose of a model made of files: field pose (or the defaults), yaw turned by the
    /// transformation state, height from the model's lowest point. Sets modelStartPos1, modelStartRotDeg1
    /// and modelStartRot1.
    void computeModelStartPose(GameItem* field, float fieldBoatFlag, float lowestPoint);

private:
    /// Drops the half-built model (if any) and empties model, modelObject and mobj.
    void discardModel(pf::Node* root);
    // ===== end of the model instantiation block ===========================================

    // =====================================================================================
    // UI toolkit and advertisements (UIUtil, UIMenu, UIStyle, AddManager). The start-up creates addMan
    // after reading the options; every screen ticks it and every page tick reads its bannerShown.
public:
    /// The advertising service the scheduler uses: a NullAdService (every request fails) until one is set.
    pf::AdService& adService();
    /// Replaces the advertising service; only before addMan exists (the scheduler keeps a reference).
    void setAdService(std::unique_ptr<pf::AdService> service);

private:
    std::unique_ptr<pf::AdService> adService_;  // declared before addMan, which refers to it

public:
    std::unique_ptr<AddManager> addMan;  ///< the advertisement scheduler; null until the start-up makes it
    // ===== end of the UI toolkit block ===================================================
};

}  // namespace rcsim
