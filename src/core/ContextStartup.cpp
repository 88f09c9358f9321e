// Context: creation, edition set-up, the staged start-up and the start
// screen's GUI pass.
//
// Stage counter initState: 0 created; the first frame sets 1 and starts the
// start-up worker, which stores 2 (release) once the server lists are read
// (with ContextSettings::awaitStartupWorker the next frame waits for that);
// then one step per frame up to 9; at 9 it becomes 10 and Awake2 and Awake3
// run, so a failure there is not repeated every frame. With the worker done
// in frame N, Awake2 and Awake3 run in frame N + 8 and the loading page is
// requested in the GUI passes of frames N + 3 to N + 6.
//
// A start-up request that times out makes the rest of the start-up's requests
// (bootstrap file, server lists, descriptions, options) take the server as
// unreachable at once (Context::readWebFileLines).
//
// Bootstrap file: baseAddress1 + "/contentAndroidServerURL.txt", read with a
// blocking request with short time-outs. Its first line, trimmed, becomes the
// content root when it is an "http://" address with something after the
// scheme; anything else (an "https://" line included) keeps the built-in root.

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/ContextSettings.h"
#include "core/ScreenCapture.h"
#include "core/ThreadedLoad.h"
#include "core/UIUtil.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/net/Network.h"
#include "platform/render/Camera.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <thread>

namespace rcsim {

namespace {

// setEdition sets winFlag for these rows, but Awake1 also needs to know that the identifier is one
// of them at all, because the generic player has winFlag 0. isDesktopPlayer compares the whole
// string, so a longer identifier that merely begins like one of these does not match.
constexpr std::array<std::string_view, 3> kDesktopPlayers{"com.larkhaven.playmac", "com.larkhaven.playwin",
                                                          "com.larkhaven.player"};
// Stands in when the settings carry no identifier. It is also in kDesktopPlayers, so such a run
// counts as a desktop player.
constexpr std::string_view kDefaultIdentifier = "com.larkhaven.playwin";
constexpr std::string_view kMobileBundle = "bundle-mobile.zip";
constexpr std::string_view kDesktopBundle = "bundle-desktop.zip";
// The leading slash is part of the name because it is appended directly to baseAddress1, from
// which Awake1 removes one trailing slash when the root comes from the settings.
constexpr std::string_view kBootstrapFile = "/contentAndroidServerURL.txt";

// Both views point at string literals, so they stay valid for the whole run. bildWindNames copies
// name to wName and script to wfName under the same index.
struct WindSetting {
    std::string_view name;
    std::string_view script;
};

// The position in this table is the index into wName and wfName, so inserting or moving a row
// renumbers the winds. The size must match the number of rows: a larger one would leave empty
// names at the end, and both target arrays must hold at least this many entries.
constexpr std::array<WindSetting, 15> kWindSettings{{
    {"No Wind", "DeadCalm"},
    {"Gusty Day 1", "GustyDay1"},
    {"Gusty Day 2", "GustyDay2"},
    {"Gusty Day 3", "GustyDay3"},
    {"Gusty Day 4", "GustyDay4"},
    {"Windy Day 1", "WindyDay1"},
    {"Windy Day 2", "WindyDay2"},
    {"Windy Day 3", "WindyDay3"},
    {"Windy Day 4", "WindyDay4"},
    {"Summer Day 1", "SummerDay1"},
    {"Summer Day 2", "SummerDay2"},
    {"Summer Day 3", "SummerDay3"},
    {"Summer Day 4", "SummerDay4"},
    {"Steady Wind", "Constant1"},
    {"Steady Updraft", "ConstantUp1"},
}};

// Callers cast integers to long long on purpose: an int or a size_t converts equally well to long
// long and to float, so the call would be ambiguous.
std::string number(long long value) {
    return pf::TextNumbers::format(value);
}

std::string number(float value) {
    return pf::TextNumbers::format(value);
}

bool isDesktopPlayer(std::string_view identifier) {
    return std::find(kDesktopPlayers.begin(), kDesktopPlayers.end(), identifier) != kDesktopPlayers.end();
}

/// An "http://" address with something after the scheme.
bool isWebRoot(std::string_view line) {
    // The scheme has 7 characters, so a line needs at least 8 to pass; the bare scheme is refused.
    // The comparison is case-sensitive.
    constexpr std::string_view kScheme = "http://";
    return line.starts_with(kScheme) && line.size() > kScheme.size();
}

}  // namespace

// --- class-wide services ---------------------------------------------------------------------------

Context* Context::getContext(pf::Engine& engine) {
    // When no context exists and start-up is not blocked, this asks for the start screen but still
    // returns null. Callers must therefore cope with null now and ask again later.
    Context* current = getContext();
    if (current != nullptr || noStart) return current;
    if (pf::Screens* screens = engine.module<pf::Screens>()) screens->load(LEVEL_START);
    return nullptr;
}

std::vector<std::string> Context::GetJoystickNames(const pf::Engine& engine) {
    const pf::Input* input = engine.module<pf::Input>();
    return input != nullptr ? input->joystickNames() : std::vector<std::string>{};
}

void Context::ScreenVisit(std::string_view name, std::optional<std::string_view> data) {
    if (analyticsDebug)
        pf::Log::debug(std::string(anDelim) + "ScreenVisit " + std::string(name) + " " +
                       std::string(data.value_or("")));
}

void Context::CustomEvent(std::string_view id, std::optional<std::string_view> data) {
    if (analyticsDebug)
        pf::Log::debug(std::string(anDelim) + "Custom Event " + std::string(id) + " " + std::string(data.value_or("")));
}

// --- creation --------------------------------------------------------------------------------------

void Context::creationStep(const ContextSettings& settings) {
    // start, update and onGui return at once while this is false, which keeps a context set up by
    // hand out of the staged start-up. It is set before the folders are checked, so it also holds
    // for a context that stops below.
    launched_ = true;
    const pf::AppInfo& info = settings.info;
    if (!setFolders(info.dataFolder, info.resourcesFolder)) {
        pf::Log::error("Context: no usable data folder; the start-up stops");
        noStart = true;
        return;
    }
    pf::Log::info("=1= memory=" + number(static_cast<long long>(info.systemMemoryMb)) +
                  " graph. mem=" + number(static_cast<long long>(info.graphicsMemoryMb)) +
                  " model=" + info.deviceModel + " name=" + info.deviceName + " type=" + info.deviceType);
    pf::Log::info(std::string("noStart=") + (noStart ? "True" : "False"));
    // noStart can already be set when this step begins; Awake1 and its blocking request are then
    // skipped.
    if (noStart) return;
    // An unknown graphics memory (0) does not make the desktop a low-end device.
    lowEnd = info.graphicsMemoryMb > 0 && info.graphicsMemoryMb < 200;
    makeStartupWorker_ = settings.makeStartupWorker;
    awaitStartupWorker_ = settings.awaitStartupWorker;
    // Must be in place before Awake1, which makes the first blocking request when it reads the
    // bootstrap file.
    webOptions = settings.requestOptions;
    // Raised before the bootstrap request so that this request already counts as part of the
    // start-up; startupStep lowers it after Awake2.
    startingUp_.store(true, std::memory_order_release);
    Awake1();
}

void Context::Awake1() {
    const ContextSettings* settings = engine().module<ContextSettings>();
    const pf::AppInfo info = settings != nullptr ? settings->info : pf::AppInfo{};

    useContentFolders = true;
    appWebID = "common-v6";
    debugFlag = false;

    appIdentifier = info.identifier.empty() ? std::string(kDefaultIdentifier) : info.identifier;
    pf::Log::info("App identifier=" + appIdentifier + " name=" + info.productName);
    pf::Log::info("App version=" + info.version + " engine " + info.version);
    // setEdition has to come before the code below that reads winFlag and modelType. When it
    // refuses the identifier, the method ends before gx exists and before a content root is set,
    // and noStart keeps start and update from running.
    if (!setEdition(appIdentifier)) {
        pf::Log::error("************** FATAL ERROR ***************");
        pf::Log::error("Improper model type; Please check the app package name - must be one of the published list");
        noStart = true;
        return;
    }

    storageType = STORAGE_COMMON;
    assetName = kMobileBundle;
    // Identifier and version are joined without a separator, so a new version gives a different
    // string. foundDataVersion is "none" when no earlier value is stored.
    cacheDataVersion = appIdentifier + info.version;
    foundDataVersion = preferences().getString(cacheDataVersionName, "none");
    pf::Log::info("Cache file name=" + cacheFileName);
    bildWindNames();

    test = 0;
    useRemoteContent = true;
    loadFileModels = 1;
    enableReveiwPrompt = 1;
    // The desktop player rows: setEdition gave winFlag (2 macOS, 1 Windows, 0 the generic player).
    standAloneRun = isDesktopPlayer(appIdentifier);
    // True for winFlag 1 and 2. The generic player has winFlag 0 and gets false, although
    // standAloneRun is true for it.
    showNoAdds = standAloneRun && winFlag > 0;
    deleteCache = false;
    forceLoadParams = false;
    demoMode = 0;
    dStarted = 0;

    // The integer stored under the same key is the fallback for the float, and 0 is the result
    // when neither is there.
    controllerType =
        preferences().getFloat("controllerType", static_cast<float>(preferences().getInt("controllerType", 0)));
    // Only an unset or zero choice is replaced by 2, in the editor or on the Windows and macOS
    // players; any other stored value is kept.
    if ((info.runningInEditor || winFlag > 0) && controllerType == 0) controllerType = 2;
    if (winFlag > 0) assetName = kDesktopBundle;
    pf::Log::info("Using modellist=" + modelList + " and landlist=" + landscapeList);

    controlMode = 2;
    groundLevel = -1.7f;
    controlModeBoat = 6;
    curSkill = 2;
    // modelType comes from setEdition. The boats edition replaces the skill of 2 set just above
    // with 3.
    if (modelType == APP_BOATS) {
        curSkill = 3;
        camMode = 5;
    }
    curLandobject = 0;
    gx = std::make_unique<GameContext>();
    camMode1 = "Zoomed View";
    camMode2 = "Real View";
    camMode3 = "Pilot View";
    camMode4 = "Follow";
    camMode5 = "Follow (Far)";
    camMode6 = "Follow (Close)";
    camMode7 = "Pilot View (FPV)";
    camMode8 = "Track Follow";
    if (engine().module<pf::Screens>() != nullptr) pf::Screens::keepAlive(node());
    // Has to follow the reset of test to 0 above, or the developer's setting would be lost before
    // Awake3 reads it.
    if (settings != nullptr) test = settings->test;
    if (settings != nullptr) startModel = settings->startModel;

    if (settings != nullptr && !settings->contentRoot.empty()) {
        // The view only avoids a copy while the slash is cut off; the assignment to baseAddress1
        // copies the text. Just one trailing slash is removed, so that adding the bootstrap file
        // name does not produce two.
        std::string_view root = settings->contentRoot;
        if (root.ends_with('/')) root.remove_suffix(1);
        baseAddress1 = root;
    }
    // Needs the final baseAddress1, and must precede the log line below, which prints the
    // webAddress in use.
    readBootstrapFile();
    pf::Log::info("Build 927, using content URL: webAddress=" + webAddress);
    checkInternet();
    internetConnectOld = internetConnect;
}

// Starts from baseAddress1 and replaces it only with a valid first line. A missing file, an empty
// one, an unusable line and a caught exception all leave the starting root in force.
void Context::readBootstrapFile() {
    std::string root = baseAddress1;
    try {
        // No value means the file could not be had and is logged; a value without lines is an
        // empty file and silently keeps the root.
        const std::optional<TextLines> lines = readWebFileLines(baseAddress1 + std::string(kBootstrapFile));
        if (!lines) {
            pf::Log::info("Load base address is null, use default");
        } else if (!lines->empty()) {
            const std::string_view first = pf::TextTokens::trim(lines->front());
            if (isWebRoot(first)) root = first;
        }
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("Load base address exception") + failure.what());
    }
    // Outside the try block, so that a root is set after a failed read as well.
    setContentRoot(root);
}

void Context::checkInternet() {
    try {
        // If this throws, internetConnect keeps its previous value; the failure is logged only
        // with debugFlag on.
        internetConnect = pf::Network::reachability() != pf::Reachability::NotReachable;
    } catch (const std::exception& failure) {
        if (debugFlag) pf::Log::debug(std::string("checkInternet: ") + failure.what());
    }
}

void Context::bildWindNames() {
    for (std::size_t i = 0; i < kWindSettings.size(); ++i) {
        wName[i] = kWindSettings[i].name;
        wfName[i] = kWindSettings[i].script;
    }
}

// --- first frame and GUI pass ----------------------------------------------------------------------

void Context::start() {
    if (!launched_ || noStart) return;
    pf::Log::info("Context Start method called");
    ui = std::make_unique<UIUtil>(engine());
    // A result above 0 means failure. ui then becomes null again, which loadingMenu and
    // startupErrorMenu test, so the start-up goes on without drawing those pages.
    if (const float state = ui->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + number(state));
        ui.reset();
    }
    // onGui addresses these pages by position: 0 is the loading page and 1 the error page, so they
    // must be added in this order.
    mn.clear();
    mn.reserve(menuNum);
    mn.emplace_back(
        1, [this](UIMenu& uim) { loadingMenu(uim); }, nullptr, nullptr);
    mn.emplace_back(
        1, [this](UIMenu& uim) { startupErrorMenu(uim); }, nullptr, nullptr);
    pf::Log::info("Context UI Created");
}

void Context::loadingMenu(UIMenu& uim) {
    if (!ui) return;
    if (pf::Node* text = ui->CreateText(0.3f, 0.45f, 0.4f, 0.1f, std::nullopt, "Still loading..."))
        uim.goList.push_back(text->handle());
}

void Context::startupErrorMenu(UIMenu& uim) {
    if (!ui) return;
    if (pf::Node* text = ui->CreateText(0.1f, 0.45f, 0.8f, 0.1f, std::nullopt, startupError))
        uim.goList.push_back(text->handle());
}

void Context::onGui() {
    if (!launched_) return;
    // Comes before the noStart test, so a pending capture is finished even when the start-up has
    // stopped.
    if (capture_) capture_->finish();
    if (mn.size() >= 2) {
        // Uses the flag left by the previous GUI pass, since the flag is worked out again further
        // down. The page therefore appears and disappears one pass after the stage asks for it.
        mn[0].update(loadingScreenFlag);
        mn[1].update(startupError.empty() ? 0 : 1);
    }
    if (noStart) return;
    loadingScreenFlag = 0;
    const float stage = initState.load(std::memory_order_acquire);
    // Lets stages 5 to 8 through; the other stages leave the flag at 0.
    if (!(stage > 4 && stage < 9)) return;
    loadingScreenFlag = 1;
    if (!camObject) camObject = pf::Handle<pf::Node>(engine().find("Camera"));
    if (pf::Node* camera = camObject.get(); camera != nullptr && !cam)
        cam = pf::Handle<pf::Camera>(camera->getComponent<pf::Camera>());
    if (pf::Camera* camera = cam.get()) camera->setClearFlags(pf::CameraClearFlags::Nothing);
    updateResolution();
}

// The fraction is limited to 0 to 1 before scaling: with a design width of 800, 0.25 gives 200 and
// 1.5 gives 800.
float Context::getX(float f) const {
    return std::clamp(f, 0.0f, 1.0f) * getDesignWidth();
}

float Context::getY(float f) const {
    return std::clamp(f, 0.0f, 1.0f) * getDesignHeight();
}

// resRefres describes only the latest call: it is true when width or height differs from the
// stored size, and the next call with the same size clears it.
void Context::updateResolution() {
    resRefres = false;
    const pf::ScreenMetrics& screen = engine().screen();
    if (screen.width != wscr) {
        wscr = screen.width;
        resRefres = true;
    }
    if (screen.height != hscr) {
        hscr = screen.height;
        resRefres = true;
    }
}

void Context::onApplicationPause(bool status) {
    paused1 = status;
}

// --- per frame ---------------------------------------------------------------------------------------

void Context::update() {
    if (!launched_ || noStart) return;
    try {
        Update1();
    } catch (const std::exception& failure) {
        // A step that fails in every frame is logged once, while the frames go on and the step is
        // tried again.
        if (!updateFailureLogged_) pf::Log::warning(std::string("Context: frame step failed: ") + failure.what());
        updateFailureLogged_ = true;
    }
}

void Context::Update1() {
    if (initState.load(std::memory_order_acquire) < 10) {
        startupStep();
        return;
    }
    housekeeping();
}

void Context::startupStep() {
    const float stage = initState.load(std::memory_order_acquire);
    if (stage == 0) {
        // Stored before the worker starts. Storing it afterwards could overwrite the worker's 2
        // with 1, and the start-up would never move on.
        initState.store(1, std::memory_order_release);
        if (makeStartupWorker_) {
            startupWorker_ = makeStartupWorker_(*this);
        } else {
            auto preload = std::make_unique<ThreadedLoad>();
            preload->setContext(this, apath);
            startupWorker_ = std::move(preload);
        }
        startupWorker_->Start();
        return;
    }
    // The worker is still running. Even when the wait below ends with stage 2, this frame returns,
    // and the step from 2 to 3 belongs to the next frame.
    if (stage < 2) {
        if (awaitStartupWorker_) awaitStartupWorker();
        return;
    }
    if (stage == 9) {
        // Counted first: a failure below must not run the blocking requests again next frame.
        initState.store(10, std::memory_order_release);
        // This catch lets the code below run after a failed Awake2, so the start-up flags are
        // still cleared and Awake3 can decide whether to leave the start screen.
        try {
            Awake2();
        } catch (const std::exception& failure) {
            pf::Log::error(std::string("Context: second start-up step failed: ") + failure.what());
            startupError = "The start-up failed: " + std::string(failure.what());
        }
        // The start-up's requests are over: later ones try the server again.
        startingUp_.store(false, std::memory_order_release);
        serverUnreachable.store(false, std::memory_order_release);
        Awake3();
        return;
    }
    // Reached for stages 2 to 8, after the worker has stored its 2. Seven frames lead from 2 to 9,
    // and the eighth takes the branch above.
    initState.store(stage + 1, std::memory_order_release);
}

void Context::awaitStartupWorker() {
    // The IsDone test ends the wait for a worker that finishes without storing 2; the stage then
    // stays at 1. The sleep blocks the frame but spares the CPU.
    while (initState.load(std::memory_order_acquire) < 2 && startupWorker_ && !startupWorker_->IsDone())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Context::Awake2() {
    // The steps run in order, and an exception skips the rest; startupStep turns it into
    // startupError. The catalogue is logged last, once loadContent has run.
    getOptions();
    pf::Log::info("before add man");
    addMan = std::make_unique<AddManager>(*this);
    pf::Log::info("after add man");
    loadContent();
    extractCachedFilesDelete();
    logCatalogue();
}

bool Context::fitsEdition(const GameItem& item) const {
    // The all-models edition accepts planes only, so its default pick in Awake3 is a plane.
    // Unknown types fit no edition.
    switch (item.mType) {
        case ModelControl::M_PLANE:
            return modelType == APP_PLANE || modelType == APP_ALL;
        case ModelControl::M_HELI:
            return modelType == APP_HELI;
        case ModelControl::M_BOAT:
            return modelType == APP_BOATS;
        default:
            return false;
    }
}

void Context::Awake3() {
    try {
        if (const std::shared_ptr<GameItem> current = getModelGameItem(curModel)) {
            if (current->mType == ModelControl::M_HELI) PurchaseMenu::modelTypeStart = 1;
            if (current->mType == ModelControl::M_PLANE) PurchaseMenu::modelTypeStart = 2;
            if (current->mType == ModelControl::M_BOAT) PurchaseMenu::modelTypeStart = 3;
        }
        getProperLandscape();
        // Replaced before target is computed, so both the target and the fallback in loadScreen
        // lead to the new menu.
        if (useNewMenu) LEVEL_MENU = LEVEL_NEWMENU;
        const int target = test == 2 ? LEVEL_PLAY : LEVEL_MENU;
        // Picks the first model with state 1 that fits the edition. If there is none, curModel
        // stays as it was, with the landscape chosen for it above.
        for (std::size_t i = 0; i < modelItems.size(); ++i) {
            const GameItem& item = *modelItems[i];
            if (item.state != 1 || !fitsEdition(item)) continue;
            curModel = static_cast<int>(i);
            getProperLandscape();
            break;
        }
        // Runs after the default pick so that it can override it; without a match the default pick
        // stands.
        if (!startModel.empty()) pickStartModel();
        // A message already set by a failed Awake2 is kept, because it names the cause more
        // closely than the general one here.
        if (loadingAllContentFinished != 1) {
            pf::Log::error("Context: the catalogue could not be built; the app stays on the start screen");
            if (startupError.empty()) startupError = "The content could not be loaded (see rcsim.log)";
            return;
        }
        loadScreen(target);
    } catch (const std::exception& failure) {
        pf::Log::error(std::string("Context: third start-up step failed: ") + failure.what());
    }
}

void Context::pickStartModel() {
    for (std::size_t i = 0; i < modelItems.size(); ++i) {
        // State 1 is required, but fitsEdition is not asked, so an explicit product id can select
        // a model type the default pick would skip.
        if (modelItems[i]->productIdentifier != startModel || modelItems[i]->state != 1) continue;
        curModel = static_cast<int>(i);
        getProperLandscape();
        return;
    }
    pf::Log::warning("Context: no model with product id " + startModel + "; starting with " +
                     (getModelGameItem(curModel) ? getModelGameItem(curModel)->title : std::string("none")));
}

// Tries the requested screen, then the main menu, and sets startupError only when the menu fails
// too. A failed request for the menu itself is not repeated. Without a Screens module there is
// only a warning.
void Context::loadScreen(int screen) {
    pf::Screens* screens = engine().module<pf::Screens>();
    if (screens == nullptr) {
        pf::Log::warning("Context: no screens to switch to screen " + number(static_cast<long long>(screen)));
        return;
    }
    if (screens->load(screen)) return;
    if (screen != LEVEL_MENU) {
        pf::Log::info("Context: screen " + number(static_cast<long long>(screen)) +
                      " does not exist yet; opening the main menu");
        if (screens->load(LEVEL_MENU)) return;
    }
    startupError = "The main menu screen is missing";
}

void Context::logCatalogue() const {
    const auto titles = [](const GameItemList& items) {
        std::string text;
        // The separator goes before each title except while the text is still empty, so two items
        // give "A, B".
        for (const std::shared_ptr<GameItem>& item : items) text += (text.empty() ? "" : ", ") + item->title;
        return text;
    };
    pf::Log::info("Catalogue models (" + number(static_cast<long long>(modelItems.size())) +
                  "): " + titles(modelItems));
    pf::Log::info("Catalogue fields (" + number(static_cast<long long>(landItems.size())) + "): " + titles(landItems));
}

}  // namespace rcsim
