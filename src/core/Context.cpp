/*
 * Keeps the process-wide pointer to the application context and fills that context with its
 * folders, edition names and addresses. awake() publishes the pointer before the staged start-up
 * begins, and destruction withdraws it. setFolders() has to succeed before preferences() may be
 * used, while the request pool and the advertising service are made on first use. setEdition()
 * works in two steps: the identifier gives a model type, and the model type is then the index of
 * the content names.
 */
#include "core/Context.h"

#include "core/ContextSettings.h"
#include "core/ScreenCapture.h"
#include "core/ThreadedJob.h"
#include "core/UIUtil.h"
#include "aero/Wind.h"

#include "core/AddManager.h"
#include "platform/services/NullAdService.h"

#include "platform/Assert.h"
#include "platform/io/AtomicFileWriter.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/net/RequestPool.h"
#include "platform/res/AssetBundle.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <array>
#include <chrono>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

/// The one context: the single process-wide object the design allows besides the log.
Context* ctx = nullptr;

/// Temp files of transfers and saves untouched this long were left by a killed run.
constexpr std::chrono::seconds kStaleTempAge = std::chrono::minutes(10);

// The views point at string literals, so rows can be constexpr and copied freely. The two integers
// decide the edition; modelAndAppType is only text for the log.
struct EditionRow {
    std::string_view identifier;
    int modelType;
    int appType;
    std::string_view modelAndAppType;
};

// Row order is free because the identifiers are distinct. The array size has to follow the number
// of rows: a larger size would add rows with an empty identifier and zero codes.
constexpr std::array<EditionRow, 12> kEditions{{
    {"com.larkhaven.boat1", Context::APP_BOATS, Context::APP_IAP, "modelType = APP_BOATS; appType = APP_IAP;"},
    {"com.larkhaven.vtplane2", Context::APP_PLANE, Context::APP_IAP, "modelType = APP_PLANE; appType = APP_IAP;"},
    {"com.larkhaven.vtapp1", Context::APP_HELI, Context::APP_FULL, "modelType = APP_HELI; appType = APP_FULL;"},
    {"com.larkhaven.vtplane1", Context::APP_PLANE, Context::APP_FULL, "modelType = APP_PLANE; appType = APP_FULL;"},
    {"com.larkhaven.vtall", Context::APP_ALL, Context::APP_IAP, "modelType = APP_ALL; appType = APP_IAP;"},
    {"com.larkhaven.vtfull", Context::APP_ALL, Context::APP_FULL, "modelType = APP_ALL; appType = APP_FULL;"},
    {"com.larkhaven.vtheli2", Context::APP_HELI, Context::APP_IAP, "modelType = APP_HELI; appType = APP_IAP;"},
    {"com.larkhaven.vtheli1", Context::APP_HELI, Context::APP_IAP, "modelType = APP_HELIS; appType = APP_IAP;"},
    {"com.larkhaven.mac", Context::APP_ALL, Context::APP_FULL, "modelType = APP_ALL; appType = APP_FULL;"},
    {"com.larkhaven.playmac", Context::APP_ALL, Context::APP_IAP,
     "modelType = APP_ALL; appType = APP_IAP; com.*.playmac"},
    {"com.larkhaven.playwin", Context::APP_ALL, Context::APP_IAP,
     "modelType = APP_ALL; appType = APP_IAP; com.*.playwin"},
    {"com.larkhaven.player", Context::APP_ALL, Context::APP_IAP,
     "modelType = APP_ALL; appType = APP_IAP; com.*.player"},
}};

// Position is the key here: row n belongs to model type n, so the rows must keep the order of the
// APP_ codes 0 to 3.
struct ContentNames {
    std::string_view appID;
    std::string_view modelList;
    std::string_view landscapeList;
    std::string_view cacheFileName;
};

/// Cache and list names by edition model type (APP_HELI .. APP_BOATS).
constexpr std::array<ContentNames, 4> kContentNames{{
    {"vtheli2ver335", "V335modelsHeliANDR-V1.txt", "V335landscapesHeliANDR-V1.txt", "InitFilesAndrHeli.zip"},
    {"vtplane2ver335", "V335modelsPlaneANDR-V1.txt", "V335landscapesPlaneANDR-V1.txt", "InitFilesAndrPlane.zip"},
    {"vtallver335", "V335modelsAllANDR-V1.txt", "V335landscapesAllANDR-V1.txt", "InitFilesAndrAll.zip"},
    {"vtboatsver335", "V335modelsBoatsANDR-V1.txt", "V335landscapesBoatsANDR-V1.txt", "InitFilesAndrBoats.zip"},
}};

struct DesktopPlayer {
    std::string_view identifier;
    float winFlag;
};

// Consulted only after kEditions has matched, so a desktop identifier needs a row in both tables.
constexpr std::array<DesktopPlayer, 3> kDesktopPlayers{
    {{"com.larkhaven.playmac", 2}, {"com.larkhaven.playwin", 1}, {"com.larkhaven.player", 0}}};

}  // namespace

Context* Context::getContext() {
    return ctx;
}

// Stores the pointer without taking ownership; an earlier context is neither destroyed nor told.
void Context::setContext(Context* c) {
    ctx = c;
}

bool Context::isCreated() {
    return ctx != nullptr;
}

Context::Context() = default;

Context::~Context() {
    // The comparison keeps the destruction of an older context from clearing the pointer to a
    // newer one.
    if (ctx == this) ctx = nullptr;
}

std::unique_ptr<pf::Component> Context::clone() const {
    RCSIM_ASSERT(false && "the application context is never copied");
    return nullptr;
}

void Context::awake() {
    // Comes before the creation step so that code run from there can already reach this object
    // through getContext().
    setContext(this);
    registerMessage("OnPauseGame", [this](const std::any&) { paused = true; });
    registerMessage("OnResumeGame", [this](const std::any&) { paused = false; });
    // Without a ContextSettings module the staged start-up is skipped, and the caller makes the
    // set-up calls itself.
    if (const ContextSettings* settings = engine().module<ContextSettings>()) creationStep(*settings);
}

void Context::onDestroy() {
    if (ctx == this) ctx = nullptr;
}

bool Context::setFolders(const fs::path& dataFolder, const fs::path& shippedFiles) {
    std::error_code error;
    // With the error_code overload a failed creation is reported by returning false, not by
    // throwing. A folder that already exists is no error.
    fs::create_directories(dataFolder, error);
    if (error || !fs::is_directory(dataFolder)) {
        pf::Log::error("Context: cannot create the data folder " + dataFolder.string());
        return false;
    }
    // The data folder holds the cache, the imported models and the preferences: all our temp files.
    if (const std::size_t swept = pf::AtomicFileWriter::removeStaleTemps(dataFolder, kStaleTempAge); swept > 0)
        pf::Log::info("Context: removed " + std::to_string(swept) + " stale temp files below " + dataFolder.string());
    // Reached only with a usable folder, so a failed call leaves the earlier paths and preference
    // store as they were.
    apath = dataFolder.string();
    persistentDataPath = apath;
    streamingAssetsPath = shippedFiles.string();
    // A second successful call replaces the store, which ends the life of references obtained from
    // preferences() before.
    preferences_ = std::make_unique<pf::Preferences>(dataFolder / "preferences.json");
    return true;
}

bool Context::setEdition(std::string_view identifier) {
    appIdentifier = identifier.empty() ? "com.larkhaven.playwin" : std::string(identifier);
    // Reset first so that a type from an earlier call cannot pass for a match; -1 is also what the
    // check after the loop tests.
    modelType = -1;
    for (const EditionRow& row : kEditions) {
        if (row.identifier != appIdentifier) continue;
        modelType = row.modelType;
        appType = row.appType;
        modelAndAppType = row.modelAndAppType;
    }
    // Logged before the check, so a new context without a matching row writes its default error
    // text here.
    pf::Log::info(modelAndAppType);
    if (modelType < 0) {
        pf::Log::error("Context: no edition for the application identifier " + appIdentifier);
        return false;
    }
    // The index is valid because -1 has returned above and the table holds only codes 0 to 3. For
    // example, com.larkhaven.vtall has type 2, which selects the third row and the appID
    // vtallver335.
    const ContentNames& names = kContentNames[static_cast<std::size_t>(modelType)];
    appID = names.appID;
    modelList = names.modelList;
    landscapeList = names.landscapeList;
    cacheFileName = names.cacheFileName;
    winFlag = 0;
    // Runs after the general names are set because it overrides some of them. For
    // com.larkhaven.playwin, winFlag becomes 1 and appID changes from vtallver335 to members1,
    // while cacheFileName stays InitFilesAndrAll.zip.
    for (const DesktopPlayer& player : kDesktopPlayers) {
        if (player.identifier != appIdentifier) continue;
        winFlag = player.winFlag;
        appID = "members1";
        modelList = "V335modelsNorvikRC.txt";
        landscapeList = "V335landscapesNorvikRC.txt";
    }
    return true;
}

void Context::setContentRoot(std::string_view root) {
    // Drops one slash at most: "root/" gives the baseAddress "root" and, with the default
    // appWebID, the webAddress "root/common-v6". A later change of appWebID needs another call.
    if (root.ends_with('/')) root.remove_suffix(1);
    baseAddress = root;
    webAddress = baseAddress + "/" + appWebID;
}

pf::Preferences& Context::preferences() {
    RCSIM_ASSERT(preferences_ != nullptr);
    return *preferences_;
}

pf::RequestPool& Context::requestPool() {
    // Created at the first request and then kept, so a context that transfers nothing makes no
    // pool.
    if (!requestPool_) requestPool_ = std::make_unique<pf::RequestPool>(2);
    return *requestPool_;
}

pf::Resources* Context::resources() const {
    return engine().module<pf::Resources>();
}

void Context::closeBundles() {
    for (const std::shared_ptr<pf::AssetBundle>& bundle : bundleList)
        if (bundle) bundle->unload(true);
    // Empties the list after unloading and gives up its share of each bundle; other holders of a
    // shared pointer keep an object that has been unloaded.
    bundleList.clear();
}

// ===== UI toolkit and advertisements ====================================================

pf::AdService& Context::adService() {
    if (!adService_) adService_ = std::make_unique<pf::NullAdService>();
    return *adService_;
}

void Context::setAdService(std::unique_ptr<pf::AdService> service) {
    // Replacing the service destroys the previous one, so a scheduler that already exists would be
    // left with a dangling reference.
    RCSIM_ASSERT(addMan == nullptr && "the scheduler keeps a reference to the service");
    RCSIM_ASSERT(service != nullptr);
    adService_ = std::move(service);
}

// ===== end of the UI toolkit block ======================================================

}  // namespace rcsim
