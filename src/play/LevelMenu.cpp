/*
 * Runs the play screen: it sets up the model, field and pages, ticks the pages each frame and
 * handles a crash. update() first passes a few checks, then calls init() until it has succeeded or
 * failed for good, and after that drives pages, timers and the game clock. The page flags are the
 * shared state: buttons, timers and the crash set them, and tickPages() hands each one to its
 * page. Named buttons and texts made by the build functions are filled in later by the matching
 * update functions.
 */
#include "play/LevelMenu.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/GameContext.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Prefab.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Graphic.h"
#include "play/WorldControl.h"
#include "radio/Controller.h"

#include <cmath>

namespace rcsim {
namespace {

constexpr const char* kCameraName = "GameCamera";
constexpr float kAmbientGrey = 0.5f;
constexpr float kMinSpeedFps = 23;  ///< the speed readout needs a frame rate above this
constexpr std::array<const char*, 4> kStickPictures = {"LStick", "RStick", "LStickBase", "RStickBase"};

std::string whole(long long value) {
    return pf::TextNumbers::format(value);
}

/// "stem:On" / "stem:Off" for a switch.
std::string onOff(const std::string& stem, float flag) {
    return stem + (flag == 1 ? ":On" : ":Off");
}

// A flag other than 1 or 2 reads as off, which fits the cycle 0, 1, 2 that stepSmoke() runs
// through.
std::string smokeLabel(const std::string& stem, float smokeFlag) {
    if (smokeFlag == 1) return stem + ":1";
    if (smokeFlag == 2) return stem + ":2";
    return stem + ":Off";
}

void setCameraClear(pf::Engine& engine, pf::CameraClearFlags flags) {
    if (pf::Node* node = engine.find(kCameraName))
        if (auto* camera = node->getComponent<pf::Camera>()) camera->setClearFlags(flags);
}

/// The stick layout texts of one stick mode: left and right, long (touch) or short.
struct StickTexts {
    const char* leftLong;
    const char* rightLong;
    const char* leftShort;
    const char* rightShort;
};

// Null for a mode outside 1 to 4, which buildHelpPanel() turns into empty texts. Rows are picked
// by mode - 1, so they must stay in mode order; the table is static, so the returned pointer stays
// valid.
const StickTexts* stickTexts(int controlMode) {
    static const StickTexts kModes[4] = {
        {"Left Stick Control Area\n\nThumb slide here to\n move the left stick.\n\nUp/Down - Elevator\nSideways - "
         "Rudder",
         "Right Stick Control Area\n\nThumb slide here to\n move the right stick.\n\nUp/Down - Throttle\nSideways - "
         "Ailerons",
         "Up/Down - Elevator\nSideways - Rudder", "Up/Down - Throttle\nSideways - Ailerons"},
        {"Left Stick Control Area\n\nThumb slide here to\n move the left stick.\n\nUp/Down - Throttle\nSideways - "
         "Rudder",
         "Right Stick Control Area\n\nThumb slide here to\n move the right stick.\n\nUp/Down - Elevator\nSideways - "
         "Ailerons",
         "Up/Down - Throttle\nSideways - Rudder", "Up/Down - Elevator\nSideways - Ailerons"},
        {"Left Stick Control Area\n\nThumb slide here to\n move the left stick.\n\nUp/Down - Elevator\nSideways - "
         "Ailerons",
         "Right Stick Control Area\n\nThumb slide here to\n move the right stick.\n\nUp/Down - Throttle\nSideways - "
         "Rudder",
         "Up/Down - Elevator\nSideways - Ailerons", "Up/Down - Throttle\nSideways - Rudder"},
        {"Left Stick Control Area\n\nThumb slide here to\n move the left stick.\n\nUp/Down - Throttle\nSideways - "
         "Ailerons",
         "Right Stick Control Area\n\nThumb slide here to\n move the right stick.\n\nUp/Down - Elevator\nSideways - "
         "Rudder",
         "Up/Down - Throttle\nSideways - Ailerons", "Up/Down - Elevator\nSideways - Rudder"},
    };
    return controlMode >= 1 && controlMode <= 4 ? &kModes[controlMode - 1] : nullptr;
}

}  // namespace

LevelMenu::LevelMenu() : menuState(static_cast<float>(Context::G_DEFAULT)) {}
LevelMenu::~LevelMenu() = default;

// Copies just the two settings. Pages and handles are left to the copy's own start() and init(),
// because the page callbacks capture the this of the menu that built them.
std::unique_ptr<pf::Component> LevelMenu::clone() const {
    auto copy = std::make_unique<LevelMenu>();
    copy->showHelpTime = showHelpTime;
    copy->menuNum = menuNum;
    return copy;
}

Context* LevelMenu::context() const {
    return Context::getContext(const_cast<LevelMenu*>(this)->engine());
}

// Null for a slot that is out of range or was not filled, so tickPages() needs no checks of its
// own. The sign is tested before the cast, since -1 would become a huge index.
UIMenu* LevelMenu::page(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < mn_.size() ? mn_[static_cast<std::size_t>(slot)].get()
                                                                    : nullptr;
}

// --- lifecycle -------------------------------------------------------------------------------------

void LevelMenu::awake() {
    registerGameMessages();
    if (Context* ctx = context()) ctx->initController();
}

void LevelMenu::start() {
    // Makes update() run init() on the first frame that gets past its opening checks.
    inited = 0;
    // Looked up once here; a picture missing from the scene leaves an empty handle, which
    // showTouchSticks() skips.
    for (std::size_t i = 0; i < kStickPictures.size(); ++i)
        if (const pf::Node* node = engine().find(kStickPictures[i]))
            if (pf::Graphic* picture = node->getComponent<pf::Graphic>())
                stickPictures_[i] = picture->handle<pf::Graphic>();
    if (const pf::Node* node = engine().find("CloseUpCam"))
        if (pf::Camera* camera = node->getComponent<pf::Camera>()) closeUpCamera_ = camera->handle<pf::Camera>();
    if (Context* ctx = context(); ctx != nullptr && ctx->addMan) ctx->addMan->loadCount += 1;
    setCameraClear(engine(), pf::CameraClearFlags::Nothing);  // no frame is cleared before set-up
}

void LevelMenu::onDestroy() {
    // The stick display flag lives in the context and not in this menu, so it is put back to 0
    // when the menu goes away.
    if (Context* ctx = Context::getContext()) ctx->showControlSticks = 0;
}

void LevelMenu::update() {
    Context* ctx = context();
    // Set-up waits here too: init() is not reached until the context has its input hub.
    if (ctx == nullptr || !ctx->ctl) return;
    showTouchSticks(*ctx);
    showCloseUp(*ctx);
    const float dt = engine().time().deltaTime();
    if (ctx->addMan) {
        ctx->addMan->Update(dt, static_cast<float>(Context::LEVEL_PLAY), false);
        // Holds back the rest of the frame in this state, set-up and crash timing included; the
        // sticks and the inset above are still refreshed.
        if (ctx->addMan->addState == AddManager::ADD_STATE3) return;
    }
    if (inited == 0) {
        // A failed set-up is not tried again, so the pages and the game clock stay off for the
        // life of this menu.
        if (setupFailed_) return;
        init();
        // init() returns with inited still 0 when there is no context or the UI could not be
        // created; the pages must not be ticked then.
        if (inited == 0) return;
    }
    tickPages();
    // time is the crash clock that handleModelCrash() runs further down. The flags are written
    // after tickPages(), so the crash page gets its flag on the next frame. They are written again
    // each frame past the limit, which puts the main page, readouts, Show button and help panel
    // back to 0 even if a button has set one of them.
    if (time > kCrashPageAfter) {
        mainMenuFlag = speedTextFlag = showMenuFlag = ctrlHelpPanelFlag = 0;
        afterCrashMenuFlag = 1;
    }
    takeWorldControl(*ctx);
    time1 += dt;
    showHelpTimer -= dt;
    // Once the timer has run out it stays below 0 and this clears the flag every frame, so whoever
    // reopens the panel must reload the timer as flipHelp() does.
    if (showHelpTimer < 0) ctrlHelpPanelFlag = 0;
    handleModelCrash(*ctx);
    if (const auto* input = engine().module<pf::Input>(); input != nullptr && input->getKeyDown(pf::KeyCode::Escape)) {
        // Returns at once so that the game clock is not stepped for a screen that is being left.
        ctx->loadScreen(Context::LEVEL_MENU);
        return;
    }
    menuState = static_cast<float>(ctx->gType);
    stepGameClock(*ctx, dt);
}

void LevelMenu::showTouchSticks(const Context& ctx) {
    // Controller type 0 is touch, as the table in buildHelpPanel() shows; with a gamepad or
    // keyboard the flat pictures stay off even when the stick display is on.
    const bool shown = ctx.showControlSticks == 1 && ctx.controllerType == 0;
    for (const pf::Handle<pf::Graphic>& handle : stickPictures_)
        if (pf::Graphic* picture = handle.get()) picture->setEnabled(shown);
}

void LevelMenu::showCloseUp(const Context& ctx) {
    pf::Camera* inset = closeUpCamera_.get();
    if (inset == nullptr || ctx.demoMode >= 2) return;  // a demonstration keeps the inset off by itself
    // The same vehicle and camMode tests stand in CamStickControl::update(), which switches the
    // same camera, so a change here belongs there as well.
    const bool vehicle = ctx.mType == ModelControl::M_BOAT || ctx.mType == ModelControl::M_CAR;
    const bool ridesOrChases = ctx.camMode == 3 || ctx.camMode == 4;
    inset->setEnabled(ctx.showCloseCam && !vehicle && !ridesOrChases);
}

// The model and field are built first, then the UI, then the pages, and inited is set last so that
// an early return leaves it at 0. A missing context lets update() try again on the next frame,
// while a failed UI blocks that through setupFailed_.
void LevelMenu::init() {
    gameState = GAME_NOT_STARTED;
    setCameraClear(engine(), pf::CameraClearFlags::Skybox);
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctx->lakeLevel = ctx->lakeLevelStart;
    ctx->instantiateModel();
    ctx->instantiateLandscape();
    time1 = timeSecF = 0;
    // The stored choice is copied into the live flag. The sticks button and onDestroy() change
    // only the live one, so the choice itself is kept.
    ctx->showControlSticks = ctx->showInplaySticks;
    getAPValues();
    setAPValues();
    applyStoredPropDamping();
    if (auto* render = engine().module<pf::RenderWorld>()) {
        render->settings().ambientMode = pf::AmbientMode::Flat;
        render->settings().ambientLight = pf::Color(kAmbientGrey, kAmbientGrey, kAmbientGrey, 1);
    }
    if (ctx->addMan) ctx->addMan->Update(engine().time().deltaTime(), static_cast<float>(Context::LEVEL_PLAY), true);

    ui_ = std::make_unique<UIUtil>(engine());
    // A result above 0 counts as failure; the pages, mode and inited are then left unset.
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + whole(static_cast<long long>(state)));
        ui_.reset();
        setupFailed_ = true;  // the model and field are built: a retry would build them again
        return;
    }
    const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel);
    // The item can be null, for which the event goes out without a title.
    Context::CustomEvent("LevelStart", item ? std::optional<std::string_view>(item->title) : std::nullopt);

    mn_.clear();
    // Sized for the help slot at least, whatever menuNum says, because slot() below indexes
    // without a range check. kHelpSlot therefore has to stay the highest slot number.
    mn_.resize(static_cast<std::size_t>(std::max(menuNum, kHelpSlot + 1)));
    const auto slot = [this](int index, UIMenu::Callback build, UIMenu::Callback tick) {
        mn_[static_cast<std::size_t>(index)] = std::make_unique<UIMenu>(1, std::move(build), std::move(tick), nullptr);
    };
    // Pages given a null second callback have nothing to refresh each frame; their texts are fixed
    // when they are built.
    slot(
        kShowSlot, [this](UIMenu& p) { buildShowPage(p); }, nullptr);
    slot(
        kHudSlot, [this](UIMenu& p) { buildHud(p); }, [this](UIMenu& p) { updateHud(p); });
    slot(
        kReadoutSlot, [this](UIMenu& p) { buildReadouts(p); }, [this](UIMenu& p) { updateReadouts(p); });
    slot(
        kApPlaneSlot, [this](UIMenu& p) { buildApPanel(p, false); }, [this](UIMenu& p) { updateApPanel(p, false); });
    slot(
        kApHeliSlot, [this](UIMenu& p) { buildApPanel(p, true); }, [this](UIMenu& p) { updateApPanel(p, true); });
    slot(
        kCrashSlot, [this](UIMenu& p) { buildCrashPage(p); }, nullptr);
    slot(
        kHelpSlot, [this](UIMenu& p) { buildHelpPanel(p); }, nullptr);

    // The help panel starts open beside the HUD and closes by itself when the timer, loaded here
    // from showHelpTime, runs out in update().
    mainMenuFlag = speedTextFlag = 1;
    showHelpTimer = showHelpTime;
    ctrlHelpPanelFlag = 1;

    ModelControl* model = ctx->getModelControl();
    // Left empty when the model has no ModelControl; users of mc test it, and layoutMode() is then
    // given subtype 0.
    mc = model != nullptr ? model->handle<ModelControl>() : pf::Handle<ModelControl>();
    const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape);
    // The page functions pick their buttons and texts by mode, so it has to be settled before the
    // first tickPages().
    mode = layoutMode(item ? item->loadMethod : 0, ctx->modelTransState, model != nullptr ? model->modelSubType : 0,
                      ctx->gType, field ? field->landBoatFlag : 0);
    inited = 1;
}

// Each page is handed its flag every frame, 0 as well as 1, so clearing a flag anywhere is enough
// to tell the page on the next tick.
void LevelMenu::tickPages() {
    const auto tick = [this](int slot, int flag) {
        if (UIMenu* p = page(slot)) p->update(flag);
    };
    tick(kShowSlot, showMenuFlag);
    tick(kHudSlot, mainMenuFlag);
    tick(kReadoutSlot, speedTextFlag);
    tick(kApPlaneSlot, apPlaneMenuFlag);
    tick(kApHeliSlot, apHeliMenuFlag);
    tick(kCrashSlot, afterCrashMenuFlag);
    tick(kHelpSlot, ctrlHelpPanelFlag);
}

void LevelMenu::takeWorldControl(Context& ctx) {
    // Asked for again until the handle resolves. updateHud() calls this itself because it runs
    // from tickPages(), ahead of the call in update().
    if (!wc.get()) wc = ctx.getGX().getWorldControl();
}

void LevelMenu::showMainMenu() {
    // The help flag is left as it is, so coming back from a hidden HUD does not reopen the help
    // panel.
    mainMenuFlag = speedTextFlag = 1;
    showMenuFlag = apPlaneMenuFlag = apHeliMenuFlag = afterCrashMenuFlag = 0;
}

void LevelMenu::hideMainMenu() {
    // Leaves the autopilot and crash flags alone, unlike showMainMenu(), which clears them.
    mainMenuFlag = speedTextFlag = showMenuFlag = ctrlHelpPanelFlag = 0;
}

void LevelMenu::modelFreese(int fr) {
    const bool freeze = fr != 0;
    // A repeated call changes nothing, so a second unfreeze in a row does not undo the time scale
    // of 0 that a crash sets.
    if (freeze == frState) return;
    frState = freeze;
    if (ModelControl* model = mc.get()) model->muteSound(freeze ? 1 : 0);
    engine().time().setTimeScale(freeze ? 0.0f : 1.0f);
}

// --- pure rules ------------------------------------------------------------------------------------

int LevelMenu::layoutMode(float loadMethod, int modelTransState, float modelSubType, int gameType, float landBoatFlag) {
    // A loadMethod above 0 means a model built from files. For these the game type counts only if
    // the model transforms: with modelTransState 1, G_BALPOP2 and landBoatFlag 1 the layout is
    // MODE_SECTORS, and on a field without that flag MODE_CONVERTIBLE. Other models go by the game
    // type alone.
    if (loadMethod > 0) {
        if (modelTransState != 0)
            return landBoatFlag == 1 && gameType == Context::G_BALPOP2 ? MODE_SECTORS : MODE_CONVERTIBLE;
        // Subtype 0 is also what init() passes when no ModelControl was found.
        if (modelSubType == 0) return MODE_FILES;
        return modelSubType == ModelControl::MODELSUBTYPE_DRONE ? MODE_DRONE : MODE_VEHICLE;
    }
    if (gameType == Context::G_BALPOP1) return MODE_BALLOONS;
    if (gameType == Context::G_BALPOP2) return MODE_SECTORS;
    return MODE_STOCK;
}

int LevelMenu::speedMph(float metresPerSecond) {
    // Converting NaN or infinity to an integer is undefined, so these read as 0.
    if (!std::isfinite(metresPerSecond)) return 0;
    // Cut to tenths and then to whole miles per hour, not rounded: 10 m/s is 22.37 mph, which
    // gives 223 tenths and shows as 22.
    const auto tenths = static_cast<long long>(metresPerSecond * 3600.0f * 0.621371f / 1000.0f * 10.0f);
    return static_cast<int>(tenths / 10);
}

int LevelMenu::heightFeet(float groundDistance) {
    if (!std::isfinite(groundDistance)) return 0;
    // One foot is taken off and the rest cut to a whole number: 10 m gives 32.8 - 1 = 31.8 and
    // shows as 31. Below about 0.6 m, negative distances included, the height shows as 0.
    const auto feet = static_cast<long long>(groundDistance * 3.28f - 1.0f);
    return feet > 0 ? static_cast<int>(feet) : 0;
}

int LevelMenu::landTypeFor(float plane, float heli, float boat, float car, int previous) {
    // Later tests overrule earlier ones, so their order is the priority: a helicopter-only field
    // is first set to 1 and then to 2, and a field with both boat and car at 1 ends as 4. The
    // previous value survives only when boat is neither 0 nor 1 and car is not 1.
    int type = previous;
    if (boat == 0) type = 1;
    if (heli == 1 && plane == 0 && boat == 0 && car == 0) type = 2;
    if (boat == 1) type = 3;
    if (car == 1) type = 4;
    return type;
}

// --- crash -----------------------------------------------------------------------------------------

void LevelMenu::handleModelCrash(Context& ctx) {
    const std::shared_ptr<GameItem> item = ctx.getModelGameItem(ctx.curModel);
    const bool filesModel = item && item->loadMethod > 0;
    ModelControl* model = mc.get();
    // A model from files reports a crash through its own flag, besides the context's crashFlag. In
    // both, 1 stands for a crash still to be dealt with.
    const bool modelCrashed = filesModel && model != nullptr && model->modelCrashFlag == 1;
    // The handle is tested first because the branch for other models dereferences it.
    if (ctx.modelObject && (modelCrashed || ctx.crashFlag == 1)) {
        Context::CustomEvent("LevelCrash", item ? std::optional<std::string_view>(item->title) : std::nullopt);
        if (filesModel && model != nullptr) {
            model->modelCrashFlag = 2;  // the model breaks up by itself
        } else {
            pf::Node& object = *ctx.modelObject.get();
            // The pose is read before the node is destroyed, since the wreck is placed with it.
            rot = object.rotation();
            pos = object.position();
            engine().destroy(object);
            if (item && item->gobj1) {
                pf::Node& crashed = item->gobj1->instantiate(engine());
                crashed.setPosition(pos);
                crashed.setRotation(rot);
                crashed.setName("ModelObject");
                if (Context::debugFlag) pf::Log::debug("Loaded crashed model " + crashed.name());
            }
            // Moves the flag on from 1, or the next frame would handle the same crash again.
            ctx.crashFlag = 2;
        }
        // A negative time stands for no crash. Setting it to 0 starts the clock, and the block
        // below already counts this frame.
        time = 0;
    }
    if (time >= 0) {
        time += engine().time().deltaTime();
        // update() compares the same clock with kCrashPageAfter to open the crash page.
        if (time > kFreezeAfter) engine().time().setTimeScale(0);
    }
}

// The event is sent before the screen change, with the title of the model in play. Going to
// LEVEL_PLAY from here starts the same play over, which is how Reset works.
void LevelMenu::leaveTo(int screen, const char* event) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel);
    Context::CustomEvent(event, item ? std::optional<std::string_view>(item->title) : std::nullopt);
    ctx->loadScreen(screen);
}

// --- pages -----------------------------------------------------------------------------------------

void LevelMenu::buildShowPage(UIMenu& p) {
    // This button is for the time the HUD is hidden: it and the HUD's Hide button set the same
    // flags in opposite ways. The help panel, which Hide also closes, stays closed.
    if (pf::Node* button = ui_->CreateButton(p.getHRect(1, 0), std::nullopt, "Show", [this] {
            mainMenuFlag = speedTextFlag = 1;
            showMenuFlag = 0;
        }))
        p.goList.push_back(button->handle());
}

void LevelMenu::buildHud(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    // The names given to buttons and texts here are the keys that updateHud() passes to setBText()
    // and setTText(), so a renamed one has to change in both places.
    add(ui_->CreateButton(p.getHRect(1, 0), std::nullopt, "Hide", [this] {
        showMenuFlag = 1;
        mainMenuFlag = speedTextFlag = ctrlHelpPanelFlag = 0;
    }));
    add(ui_->CreateButton(p.getHRect(2, 0), "sticks", "", [this] {
        // The callbacks fetch the context again when pressed and do not rely on the pointer taken
        // while building.
        if (Context* c = context()) c->showControlSticks = c->showControlSticks == 0 ? 1.0f : 0.0f;
    }));
    add(ui_->CreateButton(p.getHRect(3, 0), "help", "Help:On", [this] { flipHelp(); }));
    // Among stock models only helicopters get the button for the inset. With camMode 4 none is
    // built, since showCloseUp() keeps the inset off in that view.
    const bool closeUpToggle = mode == MODE_FILES || mode == MODE_DRONE || mode == MODE_CONVERTIBLE ||
                               (mode == MODE_STOCK && ctx->mType == ModelControl::M_HELI);
    if (closeUpToggle && ctx->camMode != 4) {
        // Made once and kept as a member, because the button is given only a bare pointer to it.
        if (!transparentButton_)
            transparentButton_ = std::make_unique<UIStyle>(engine(), "ButtonTransp0", std::nullopt, std::nullopt);
        add(ui_->CreateButton(0.43f, 0.86f, 0.14f, 0.14f, "cam", "", transparentButton_.get(), [this] {
            if (Context* c = context()) c->showCloseCam = !c->showCloseCam;
        }));
    }
    add(ui_->CreateButton(p.getVRect(1, 0), "bl1", "Home", [this] { leaveTo(Context::LEVEL_MENU, "LevelLeave"); }));
    add(ui_->CreateButton(p.getVRect(2, 0), "bl2", "Reset", [this] { leaveTo(Context::LEVEL_PLAY, "LevelReset"); }));
    if (mode == MODE_FILES || mode == MODE_CONVERTIBLE)
        add(ui_->CreateButton(p.getVRect(3, 0), "bl3", autoPilotOn != 0 ? "AP: On" : "AP: Off",
                              [this] { openAutoPilot(); }));
    add(ui_->CreateText(0.2f, 0.12f, 0.6f, 0.1f, "courseError", ""));
    buildHudColumns(p);
    buildGameElements(p);
}

void LevelMenu::buildHudColumns(UIMenu& p) {
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    // One pair of switches serves two kinds of model: updateHud() labels throttleHold and idleUp
    // as gear and flaps, or as throttle hold and idle up for a helicopter.
    const auto flipHold = [this] {
        if (Context* c = context()) c->throttleHold = c->throttleHold == 0 ? 1.0f : 0.0f;
    };
    const auto flipIdle = [this] {
        if (Context* c = context()) c->idleUp = c->idleUp == 0 ? 1.0f : 0.0f;
    };
    if (mode == MODE_FILES) {
        add(ui_->CreateButton(p.getVRect(1, 1), "br1", "", flipHold));
        add(ui_->CreateButton(p.getVRect(2, 1), "br2", "", flipIdle));
        add(ui_->CreateButton(p.getVRect(3, 1), "br3", "", [this] { stepSmoke(); }));
    }
    if (mode != MODE_CONVERTIBLE) return;
    // The order helicopter, plane, boat, car, drone is shared with the progress array in
    // updateHud() and with the switches and capability bits in pressTransform(); all of them must
    // change together.
    static constexpr const char* kLabels[5] = {"He:0", "Pl:100", "Bt:0", "Ca:0", "Dr:0"};
    for (int i = 0; i < 5; ++i)
        add(ui_->CreateButton(p.getVRect(i + 1, 1), "btr" + whole(i + 1), kLabels[i],
                              [this, i] { pressTransform(i); }));
    add(ui_->CreateButton(p.getVRect(4, 0), "bl4", "", flipHold));
    add(ui_->CreateButton(p.getVRect(5, 0), "bl5", "", flipIdle));
    add(ui_->CreateButton(p.getVRect(6, 0), "bl6", "", [this] { stepSmoke(); }));
}

void LevelMenu::updateHud(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    p.setBText("sticks", ctx->showControlSticks == 0 ? "NoStks" : "Stks");
    p.setBText("help", ctrlHelpPanelFlag == 1 ? "Help:On" : "Help:Off");
    takeWorldControl(*ctx);
    const WorldControl* course = wc.get();
    // An empty text is written when there is no course, so an old error does not stay on screen.
    p.setTText("courseError", course != nullptr ? course->courseError : "");
    // In the sectors layout nothing further is filled in until the course world exists.
    if (mode == MODE_SECTORS && course == nullptr) return;
    if (mode == MODE_BALLOONS || mode == MODE_SECTORS) showGameTexts(p, *ctx);
    ModelControl* model = mc.get();
    if (!ctx->model || model == nullptr) return;

    std::string first = "Gear";
    std::string second = "Flaps";
    std::string smoke = "Smoke";
    // Later choices overrule earlier ones: plane words by default, helicopter words by model type,
    // then short forms for a transforming model whose plane or helicopter switch is 1. At 2, the
    // value pressTransform() sets, the earlier words stay.
    if (model->modelType == ModelControl::MODELTYPE_HELI) {
        first = "ThrHld";
        second = "IdlUp";
    }
    if (model->modelTransCapab > 0 && model->transPlaneSwitch == 1) {
        first = "Gr", second = "Fl", smoke = "Sm";
    } else if (model->modelTransCapab > 0 && model->transHeliSwitch == 1) {
        first = "THld", second = "IdUp", smoke = "Sm";
    }
    const std::string smokeText = smokeLabel(smoke, model->smokeFlag);
    const std::string firstText = onOff(first, ctx->throttleHold);
    const std::string secondText = onOff(second, ctx->idleUp);
    if (mode != MODE_CONVERTIBLE) {
        p.setBText("br1", firstText);
        p.setBText("br2", secondText);
        p.setBText("br3", smokeText);
        return;
    }
    const float progress[5] = {model->transHeliConv, model->transPlaneConv, model->transBoatConv, model->transCarConv,
                               model->transDroneConv};
    // Progress is shown as a percentage cut to a whole number, so 0.5 puts 50 behind the button's
    // stem.
    for (int i = 0; i < 5; ++i)
        p.setBText("btr" + whole(i + 1),
                   stModes[static_cast<std::size_t>(i)] + whole(static_cast<long long>(progress[i] * 100)));
    // Autopilot, the two switches and smoke are offered only with the plane or helicopter switch
    // at 1. A boat, a car or a switch still at 2 hides these four buttons.
    const bool flying = model->transPlaneSwitch == 1 || model->transHeliSwitch == 1;
    for (const char* name : {"bl3", "bl4", "bl5", "bl6"})
        if (pf::Node* node = p.getObject(name)) node->setActive(flying);
    p.setBText("bl4", firstText);
    p.setBText("bl5", secondText);
    p.setBText("bl6", smokeText);
}

void LevelMenu::buildReadouts(UIMenu& p) {
    // The number picks the place in the row, and the name is the key updateReadouts() writes to.
    for (const auto& [name, index] : {std::pair{"Speed", 2}, std::pair{"Height", 3}})
        if (pf::Node* text = ui_->CreateText(p.getHRect(index, 1), name, "")) p.goList.push_back(text->handle());
}

void LevelMenu::updateReadouts(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // When a condition fails the speed text keeps its last value, while the height below is
    // refreshed every time. A model root without a rigid body reads 0 mph.
    if (ctx->modelObject && ctx->fps > kMinSpeedFps && ctx->showCloseCam) {
        float speed = 0;
        if (pf::Node* root = ctx->model.get())
            if (const auto* body = root->getComponent<pf::RigidBody>()) speed = body->velocity().magnitude();
        p.setTText("Speed", "S: " + whole(speedMph(speed)) + " mph");
    }
    p.setTText("Height", "H: " + whole(heightFeet(ctx->groundDistance)) + " ft");
}

void LevelMenu::buildCrashPage(UIMenu& p) {
    if (pf::Node* text = ui_->CreateText(0.4f, 0.5f, 0.2f, 0.1f, "crash", "Crash!")) p.goList.push_back(text->handle());
    p.lMargin = 0.19f;
    p.rMargin = 0.19f;
    p.topMargin = 0.7f;
    p.bXSize = 0.2f;
    p.bYSize = 0.1f;
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    add(ui_->CreateButton(p.getHorSpaced(1, 3), "b1", "Try Another Model", [this] { pickAnotherModel(); }));
    add(ui_->CreateButton(p.getHorSpaced(2, 3), "b3", "Reset", [this] {
        // Goes straight to loadScreen(), so unlike the HUD's Reset it sends no LevelReset event.
        if (Context* c = context()) c->loadScreen(Context::LEVEL_PLAY);
    }));
    add(ui_->CreateButton(p.getHorSpaced(3, 3), "b2", "Try Another Field", [this] { pickAnotherField(); }));
}

void LevelMenu::buildHelpPanel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    const auto text = [&](float x, float y, std::string_view what, float w = 0.3f, float h = 0.1f) {
        add(ui_->CreateText(x, y, w, h, std::nullopt, what));
    };
    const int controller = static_cast<int>(ctx->controllerType);
    if (!helpSprite_) helpSprite_ = std::make_unique<UIStyle>(engine(), std::nullopt, std::nullopt, "SpriteWBTrans0");
    // On a touch screen the two help areas are large buttons, not texts, so that a tap on either
    // closes the panel.
    const auto touchButton = [&](const char* name, float x, std::string_view label) {
        add(ui_->CreateButton(x, 0.37f, 0.4f, 0.55f, name, label, helpSprite_.get(),
                              [this] { ctrlHelpPanelFlag = 0; }));
    };
    const bool vehicle = ctx->mType == ModelControl::M_BOAT || ctx->mType == ModelControl::M_CAR;
    if (!vehicle) {
        static constexpr const char* kControllers[3] = {"Touch", "GamePad", "Keyboard"};
        // A controller type or mode outside its range gives an empty name, where indexing the
        // table would read past its end.
        const std::string controllerName = controller >= 0 && controller <= 2 ? kControllers[controller] : "";
        const std::string modeName =
            ctx->controlMode >= 1 && ctx->controlMode <= 4 ? "Mode" + whole(ctx->controlMode) : "";
        const StickTexts* sticks = stickTexts(ctx->controlMode);
        // Touch gets the long text, which also explains the slide area; the other controllers get
        // only what each direction does.
        const std::string left = sticks == nullptr ? "" : controller == 0 ? sticks->leftLong : sticks->leftShort;
        const std::string right = sticks == nullptr ? "" : controller == 0 ? sticks->rightLong : sticks->rightShort;
        if (controller == 0) {
            touchButton("LeftHelp", 0.01f, left);
            touchButton("RightHelp", 0.59f, right);
        } else {
            // The key texts belong to a side and not to a function, so they hold in all four
            // modes: letters for the left stick, arrows for the right.
            if (controller == 2) {
                text(0, 0.58f, "Keys w,s - Up/Down\nKeys a,d - Left/Right");
                text(0.68f, 0.58f, "U/D Arrows - Up/Down\nL/R Arrows - Left/Right");
            }
            text(0, 0.82f, left);
            text(0.68f, 0.82f, right);
        }
        const std::string title = "Controls Help\nController: " + controllerName + "\nControl mode: " + modeName;
        if (controller == 0)
            text(0.2f, 0.05f, title, 0.6f, 0.4f);
        else
            text(0.4f, 0.7f, title, 0.2f, 0.2f);
        return;
    }
    const bool car = ctx->mType == ModelControl::M_CAR;
    const std::string steering = car ? "Steering Control Area\n\nSlide sideways controls steering"
                                     : "Rudder Control Area\n\nSlide sideways controls steering";
    const std::string title = car ? "RC Cars use Throtle and Steering." : "RC Boats use Throttle and Rudder.";
    const int boatMode = ctx->controlModeBoat;
    // Puts the steering text a and the throttle text b in left and right order: mode 5 keeps them,
    // mode 6 swaps them, and another mode gives two empty strings.
    const auto pair = [boatMode](std::string a, std::string b) {
        if (boatMode == 5) return std::pair{a, b};
        if (boatMode == 6) return std::pair{b, a};
        return std::pair<std::string, std::string>{};
    };
    const auto [padLeft, padRight] = pair("Left/Right controls steering", "Up/Down controls Throttle");
    if (controller == 0) {
        text(0.2f, 0.1f, title, 0.6f, 0.2f);
        const auto [left, right] = pair(steering, "Throttle Control Area\n\nSlide Up/Down controls Throttle");
        touchButton("LeftHelp", 0.01f, left);
        touchButton("RightHelp", 0.59f, right);
        return;
    }
    if (controller == 2) {
        // Boats and cars use one axis on each side, so only the keys of that axis are listed: in
        // mode 5 a and d steer and the up and down arrows work the throttle.
        if (boatMode == 5) {
            text(0, 0.58f, "Keys a,d - Left/Right");
            text(0.68f, 0.58f, "U/D Arrows - Up/Down");
        } else if (boatMode == 6) {
            text(0, 0.58f, "Keys w,s - Up/Down");
            text(0.68f, 0.58f, "L/R Arrows - Left/Right");
        }
    }
    text(0.2f, 0.3f, title, 0.6f, 0.1f);
    text(0.01f, 0.82f, padLeft);
    text(0.7f, 0.82f, padRight);
}

// --- buttons ---------------------------------------------------------------------------------------

void LevelMenu::flipHelp() {
    if (ctrlHelpPanelFlag == 1) {
        ctrlHelpPanelFlag = 0;
        return;
    }
    ctrlHelpPanelFlag = 1;
    // The flag alone would not do: after the first timeout the timer is below 0, and update()
    // would close the panel again in the same frame or the next.
    showHelpTimer = kHelpReopenTime;
}

void LevelMenu::pressTransform(int index) {
    ModelControl* model = mc.get();
    Context* ctx = context();
    if (model == nullptr || ctx == nullptr || index < 0 || index > 4) return;
    // Each bit of modelTransCapab allows one shape. A value of 5 has bits 0 and 2 set, so only the
    // helicopter and boat buttons respond.
    if ((model->modelTransCapab & (1 << index)) == 0) return;
    float* switches[5] = {&model->transHeliSwitch, &model->transPlaneSwitch, &model->transBoatSwitch,
                          &model->transCarSwitch, &model->transDroneSwitch};
    float& own = *switches[index];
    if (own == 0) {
        // Clearing all five first keeps at most one switch above 0. The new one gets 2, not the 1
        // that updateHud() takes for a plane or helicopter in force.
        for (float* other : switches) *other = 0;
        own = 2;
        // The shared switches get a start value that suits the new shape: both off for a
        // helicopter, but idleUp at 1 for a plane, which the HUD then shows as Fl:On.
        if (index == 0) ctx->throttleHold = ctx->idleUp = 0;
        if (index == 1) ctx->throttleHold = 0, ctx->idleUp = 1;
    } else if (own > 0) {
        // Pressing the chosen shape again drops it and leaves all five switches at 0.
        own = 0;
    }
}

void LevelMenu::stepSmoke() {
    ModelControl* model = mc.get();
    if (model == nullptr) return;
    model->smokeFlag += 1;
    // Wraps around, so repeated presses give 1, 2, 0.
    if (model->smokeFlag > 2) model->smokeFlag = 0;
    // The flag has already moved on, so the HUD label follows even for a model without a smoke
    // system. Going from 1 to 2 calls play() again.
    if (pf::ParticleSystem* smoke = model->smoke1System.get()) {
        if (model->smokeFlag == 0)
            smoke->stop();
        else
            smoke->play();
    }
}

void LevelMenu::pickAnotherModel() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // The purchase screen's start state is passed through static fields, so they are all set
    // before loadScreen(). Type 0 goes with the model list here and type 1 with the field list in
    // pickAnotherField().
    PurchaseMenu::gInd = ctx->curModel;
    PurchaseMenu::gItems = ctx->modelItems;
    PurchaseMenu::type = 0;
    // If the current model has no item, the start type from an earlier visit is kept.
    if (const std::shared_ptr<GameItem> item = ctx->getModelGameItem(ctx->curModel))
        PurchaseMenu::modelTypeStart = item->mType;
    ctx->loadScreen(Context::LEVEL_PURCHASE);
}

void LevelMenu::pickAnotherField() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    PurchaseMenu::gInd = ctx->curLandscape;
    PurchaseMenu::gItems = ctx->landItems;
    PurchaseMenu::type = 1;
    // The old landTypeStart goes in as the previous value, so it is kept when the field's flags
    // decide nothing.
    if (const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape))
        PurchaseMenu::landTypeStart = landTypeFor(field->landPlaneFlag, field->landHeliFlag, field->landBoatFlag,
                                                  field->landCarFlag, PurchaseMenu::landTypeStart);
    ctx->loadScreen(Context::LEVEL_PURCHASE);
}

}  // namespace rcsim
