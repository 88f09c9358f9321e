// The main menu's settings pages: camera mode, wind presets and detail, controls set-up, stick mode,
// device, saved game-pad controls, controls help, rates and touch, exit.

#include "aero/Wind.h"
#include "aero/WindScript.h"
#include "core/Context.h"
#include "core/GameContext.h"
#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "menus/MainMenu.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/ControlerData.h"

#include <array>
#include <cmath>

namespace rcsim {
namespace {

constexpr float kStrengthRange = 200;   ///< % at the strength slider's right end
constexpr float kDirectionRange = 360;  ///< degrees across the direction slider

// The fraction is dropped, not rounded, so 99.9 shows as 99 and -12.7 as -12.
std::string whole(float value) {
    return pf::TextNumbers::format(static_cast<long long>(std::trunc(value)));
}

// Boats and cars share one control layout, steering plus throttle, so the camera, stick mode and
// help pages branch on this test.
bool isVehicle(int mType) {
    return mType == ModelControl::M_BOAT || mType == ModelControl::M_CAR;
}

/// The help texts of an aircraft stick mode: right and left, in the touch and the short form.
struct StickHelp {
    const char* rightTouch;
    const char* leftTouch;
    const char* rightShort;
    const char* leftShort;
};

// Picks the help texts for stick modes 1 to 4; a mode outside that range gets four empty strings.
// The result holds bare pointers into the static table below, so they stay valid after the call
// returns.
StickHelp stickHelp(int controlMode) {
    static constexpr const char* kRight = "Right Stick Control Area\n\nThumb slide here to\n move the right stick.\n\n";
    static constexpr const char* kLeft = "Left Stick Control Area\n\nThumb slide here to\n move the left stick.\n\n";
    // Built once, on the first call. Each row keeps the long touch texts first and the short ones
    // after, in the same order as the fields of StickHelp; a change to one order needs the same
    // change in the other.
    static const std::array<std::array<std::string, 4>, 4> kModes = [] {
        const auto mode = [](const char* right, const char* left) {
            return std::array<std::string, 4>{std::string(kRight) + right, std::string(kLeft) + left, right, left};
        };
        return std::array<std::array<std::string, 4>, 4>{
            mode("Up/Down - Throttle\nSideways - Ailerons", "Up/Down - Elevator\nSideways - Rudder"),
            mode("Up/Down - Elevator\nSideways - Ailerons", "Up/Down - Throttle\nSideways - Rudder"),
            mode("Up/Down - Throttle\nSideways - Rudder", "Up/Down - Elevator\nSideways - Ailerons"),
            mode("Up/Down - Elevator\nSideways - Rudder", "Up/Down - Throttle\nSideways - Ailerons")};
    }();
    if (controlMode < 1 || controlMode > 4) return {"", "", "", ""};
    // Modes count from 1 and the table from 0, so mode 2 reads row 1: elevator and ailerons on the
    // right stick, throttle and rudder on the left.
    const auto& m = kModes[static_cast<std::size_t>(controlMode - 1)];
    return {m[0].c_str(), m[1].c_str(), m[2].c_str(), m[3].c_str()};
}

}  // namespace

// --- camera ----------------------------------------------------------------------------------------

void MainMenu::cameraPanel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // Makes the press handler for one camera mode. The mode is copied into the handler because it
    // runs long after this loop has ended, and the context is looked up again at the press instead
    // of being kept as a pointer.
    const auto choose = [this](float mode) {
        return [this, mode] {
            if (Context* c = context()) c->camMode = mode;
            menuState = static_cast<float>(Context::LEVEL_MENU);
        };
    };
    const float gameMode = ctx->getGX().gameMode;
    // The first button's camera depends on the game mode: game mode 0 offers camera 1, game mode 1
    // offers camera 8. For other game modes first is 0, which leaves the button without a label or
    // highlight, and a press then returns to the menu with the camera unchanged.
    const float first = gameMode == 0 ? 1.0f : gameMode == 1 ? 8.0f : 0.0f;
    const std::string firstName = gameMode == 0 ? ctx->camMode1 : gameMode == 1 ? ctx->camMode8 : "";
    add(p, ui_->CreateButton(0.15f, 0.30f, 0.3f, 0.1f, "b1", firstName, highlight(first > 0 && ctx->camMode == first),
                             [this, first] {
                                 if (Context* c = context(); c != nullptr && first > 0) c->camMode = first;
                                 menuState = static_cast<float>(Context::LEVEL_MENU);
                             }));
    // The other three cameras follow the kind of model picked: 5, 6 and 7 for boats and cars, 2, 3
    // and 4 for the rest.
    const int kind = pickedKind(*ctx);
    const bool vehicle = isVehicle(kind);
    const std::array<float, 3> modes = vehicle ? std::array<float, 3>{5, 6, 7} : std::array<float, 3>{2, 3, 4};
    const std::array<const std::string*, 3> names =
        vehicle ? std::array<const std::string*, 3>{&ctx->camMode5, &ctx->camMode6, &ctx->camMode7}
                : std::array<const std::string*, 3>{&ctx->camMode2, &ctx->camMode3, &ctx->camMode4};
    // Modes, names and places are read with the same index. The places fill the three corners of a
    // two by two grid left free by the first button at (0.15, 0.30).
    const std::array<std::array<float, 2>, 3> places = {{{0.55f, 0.30f}, {0.15f, 0.50f}, {0.55f, 0.50f}}};
    for (std::size_t i = 0; i < modes.size(); ++i)
        add(p, ui_->CreateButton(places[i][0], places[i][1], 0.3f, 0.1f, "b2", *names[i],
                                 highlight(ctx->camMode == modes[i]), choose(modes[i])));
    // The close-up switch below is offered for planes and helicopters alone; for other kinds the
    // page ends here.
    if (kind != ModelControl::M_PLANE && kind != ModelControl::M_HELI) return;
    const auto closeUpLabel = [](bool on) { return on ? "Close UP Camera ON" : "Close Up Camera OFF"; };
    // Unlike the camera buttons, this one stays on the page, so its handler must rewrite the label
    // itself. It finds the button again by the name "toggle", and it holds p by reference, so the
    // page object has to outlive the button.
    add(p, ui_->CreateButton(0.35f, 0.89f, 0.3f, 0.1f, "toggle", closeUpLabel(ctx->showCloseCam),
                             [this, &p, closeUpLabel] {
                                 Context* c = context();
                                 if (c == nullptr) return;
                                 c->showCloseCam = !c->showCloseCam;
                                 p.setBText("toggle", closeUpLabel(c->showCloseCam));
                             }));
}

// --- wind ------------------------------------------------------------------------------------------

void MainMenu::loadWindIfChosen() {
    // selWind is the preset picked on the page and curWind the one in use. A difference means a
    // pick is waiting, and that preset is loaded. curWind is not assigned here, which is what lets
    // cancelWind go back to it later.
    Context* ctx = context();
    if (ctx != nullptr && ctx->curWind != ctx->selWind) ctx->loadWind(ctx->selWind);
}

void MainMenu::weather1Panel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // Each number is an index into wName, and -1 leaves the place empty. The indices run from 0 to
    // 14, each used once, so wName must hold at least 15 entries. The free place at the end of the
    // last row is where the Back button goes.
    static constexpr std::array<std::array<int, 4>, 5> kGrid = {
        {{9, 10, 11, 12}, {1, 2, 3, 4}, {5, 6, 7, 8}, {14, -1, -1, 13}, {0, -1, -1, -1}}};
    static constexpr std::array<float, 5> kRows = {0.10f, 0.28f, 0.46f, 0.64f, 0.80f};
    static constexpr std::array<float, 4> kColumns = {0.04f, 0.28f, 0.52f, 0.74f};
    for (std::size_t row = 0; row < kGrid.size(); ++row)
        for (std::size_t column = 0; column < kColumns.size(); ++column) {
            const int index = kGrid[row][column];
            if (index < 0) continue;
            add(p, ui_->CreateButton(kColumns[column], kRows[row], 0.2f, 0.1f, std::nullopt,
                                     ctx->wName[static_cast<std::size_t>(index)], highlight(ctx->curWind == index),
                                     [this, index] {
                                         // The press just records the pick. The load follows from
                                         // loadWindIfChosen when the page closes.
                                         if (Context* c = context()) c->selWind = index;
                                         menuState = static_cast<float>(Context::LEVEL_WEATHER1);
                                     }));
        }
    add(p, ui_->CreateButton(0.74f, 0.80f, 0.2f, 0.1f, std::nullopt, "Back", [this] {
        // Making the two indices equal withdraws any pick, so the load test on closing finds no
        // difference and the wind in use is left alone.
        if (Context* c = context()) c->selWind = c->curWind;
        menuState = static_cast<float>(Context::LEVEL_MENU);
    }));
    // The handler flips the flag and nothing more; weather1PanelUpdate rewrites the label by the
    // name "toggle1", so the text given here lasts until the first update.
    add(p, ui_->CreateButton(0.4f, 0.88f, 0.2f, 0.1f, "toggle1",
                             ctx->showWindsock ? "Show Windsock ON" : "Show Windsock Off", [this] {
                                 if (Context* c = context()) c->showWindsock = !c->showWindsock;
                             }));
    // A pick that is already waiting when the page opens is loaded at once, without waiting for
    // the page to close.
    loadWindIfChosen();
}

void MainMenu::weather1PanelUpdate(UIMenu& p) {
    const Context* ctx = context();
    if (ctx == nullptr) return;
    const std::string label = ctx->showWindsock ? "Show Windsock" : "Hide Windsock";
    p.setBText("toggle1", label);
    if (Context::debugFlag) pf::Log::debug("text=" + label);
}

void MainMenu::weather1PanelClosed(UIMenu& /*p*/) {
    loadWindIfChosen();
}

// Shows the picked wind with sliders for strength and direction. The sliders write straight into
// strength and dir, while the context receives them when Select is pressed; the copies taken first
// are what cancelWind restores.
void MainMenu::weather2Panel(UIMenu& p) {
    // These three lines come before the early return below because weather2PanelClosed may call
    // cancelWind even for a page that was left empty, and it needs fresh copies to restore.
    windChosen_ = false;
    strengthShown_ = strength;
    dirShown_ = dir;
    Context* ctx = context();
    if (ctx == nullptr || !ctx->wind || ctx->wind->loadFlag == 1) return;
    if (const WindScript* ws = ctx->wind->ws.get()) {
        std::string description;
        for (const std::string& line : ws->description) description += line + "\n";
        // A script with wind definitions gets the sliders. One without them has its name and
        // description shown alone, lower on the page; Cancel and Select are added in both cases.
        if (!ws->winDef.empty()) {
            add(p, ui_->CreateText(0.1f, 0.05f, 0.8f, 0.4f, std::nullopt, ws->name + description));
            add(p, ui_->CreateText(0.35f, 0.34f, 0.3f, 0.1f, "Strength", "Strenght: " + whole(strength) + "%"));
            // The slider works from 0 to 1. A strength of 100 % gives 100 / 200 = 0.5, the middle,
            // and moving it to 0.75 stores 150 %.
            add(p, ui_->CreateSlider(0.1f, 0.42f, 0.8f, 0.035f, "slider1", nullptr, strength / kStrengthRange,
                                     [this](float value) { strength = value * kStrengthRange; }));
            const std::array<std::pair<float, const char*>, 3> scale = {
                {{0.06f, "0%"}, {0.45f, "100%"}, {0.85f, "200%"}}};
            for (const auto& [x, label] : scale) add(p, ui_->CreateText(x, 0.44f, 0.1f, 0.1f, std::nullopt, label));
            add(p, ui_->CreateText(0.35f, 0.54f, 0.3f, 0.1f, "Direction", "Direction: " + whole(dir) + " degree"));
            add(p, ui_->CreateText(0.0f, 0.54f, 0.2f, 0.1f, std::nullopt, "-180 deg"));
            add(p, ui_->CreateText(0.8f, 0.54f, 0.2f, 0.1f, std::nullopt, "180 deg"));
            // Direction runs from -180 to 180 degrees, so it is shifted before scaling: 90 degrees
            // gives (90 + 180) / 360 = 0.75, and the handler turns 0.75 back into (0.75 - 0.5) *
            // 360 = 90.
            add(p, ui_->CreateSlider(0.1f, 0.62f, 0.8f, 0.035f, "slider2", nullptr, (dir + 180) / kDirectionRange,
                                     [this](float value) { dir = (value - 0.5f) * kDirectionRange; }));
            // The names sit under the slider positions they stand for: North at 0 degrees in the
            // middle, East at 90, West at -90, and South at both ends, since -180 and 180 are the
            // same direction.
            const std::array<std::pair<float, const char*>, 5> compass = {
                {{0.06f, "South"}, {0.25f, "West"}, {0.45f, "North"}, {0.65f, "East"}, {0.85f, "South"}}};
            for (const auto& [x, label] : compass) add(p, ui_->CreateText(x, 0.64f, 0.1f, 0.1f, std::nullopt, label));
        } else {
            pf::Log::info("222 " + ws->name + description);
            add(p, ui_->CreateText(0.1f, 0.4f, 0.8f, 0.4f, std::nullopt, ws->name + description));
        }
    }
    add(p, ui_->CreateButton(0.14f, 0.8f, 0.2f, 0.1f, std::nullopt, "Cancel", [this] {
        // cancelWind also sets windChosen_, so the closing handler that follows does not cancel a
        // second time.
        cancelWind();
        menuState = static_cast<float>(Context::LEVEL_MENU);
    }));
    add(p, ui_->CreateButton(0.64f, 0.8f, 0.2f, 0.1f, std::nullopt, "Select", [this] {
        Context* c = context();
        if (c == nullptr) return;
        // Marks the page as settled before it closes; otherwise weather2PanelClosed would take the
        // departure for a cancel and bring the old values back.
        windChosen_ = true;
        c->curWind = c->selWind;
        // The load comes before windCoef and windDir are written, so the slider values have the
        // last word whatever the load does to them. The strength is turned from per cent into a
        // factor: 150 becomes 1.5.
        c->loadWind(c->curWind);
        // The strength and direction chosen on the page take effect with the setting.
        c->windCoef = strength / 100;
        c->windDir = dir;
        menuState = static_cast<float>(Context::LEVEL_MENU);
    }));
}

// Puts back the strength and direction saved when the page was built and reloads the wind in use.
// Setting selWind to curWind afterwards drops the pick, so loadWindIfChosen will not load it
// again. The slider values are restored even when there is no context.
void MainMenu::cancelWind() {
    windChosen_ = true;
    strength = strengthShown_;
    dir = dirShown_;
    if (Context* c = context()) {
        c->loadWind(c->curWind);
        c->selWind = c->curWind;
    }
}

// The slider handlers store numbers without touching the texts, so the readings follow the sliders
// through this update.
void MainMenu::weather2PanelUpdate(UIMenu& p) {
    p.setTText("Strength", "Strenght: " + whole(strength) + "%");
    p.setTText("Direction", "Direction: " + whole(dir) + " degree");
}

void MainMenu::weather2PanelClosed(UIMenu& /*p*/) {
    // Leaving by the back key (or a page request) is a cancel: the wind in use comes back. A screen-size
    // change closes the page only to build it again, with the choice kept.
    if (!windChosen_ && !resizing_) cancelWind();
}

// --- controls --------------------------------------------------------------------------------------

void MainMenu::saveControllerType() {
    // The type is kept as a float in the context and stored as one. Without preferences the choice
    // lives in the context alone and does not outlast the run.
    Context* ctx = context();
    if (ctx == nullptr) return;
    if (ctx->hasPreferences()) {
        ctx->preferences().setFloat("controllerType", ctx->controllerType);
        ctx->preferences().save();
    }
    pf::Log::info("saved controller type=" + whole(ctx->controllerType));
}

// The hub of the control pages: device, stick mode, rates and help each open from here, and their
// choices lead back here. Its labels are made while the page is built, so a new choice shows when
// the page is built again on return.
void MainMenu::ctlSetupPanel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // The sticks shown on this page follow the in-play setting from the start, so the player sees
    // what the switch below stands for.
    ctx->showControlSticks = ctx->showInplaySticks;
    const std::string device = deviceName(ctx->controllerType, "3");
    const std::string mode = modeName(ctx->controlMode, ctx->controlModeBoat, ctx->mType);
    // One handler factory for the buttons that do nothing but change page; the state is copied
    // into the handler.
    const auto goTo = [this](int state) { return [this, state] { menuState = static_cast<float>(state); }; };
    add(p, ui_->CreateButton(0.025f, 0.40f, 0.3f, 0.1f, std::nullopt, "Controls: " + device,
                             goTo(Context::LEVEL_CTLSELECT)));
    add(p,
        ui_->CreateButton(0.35f, 0.40f, 0.3f, 0.1f, std::nullopt, "Controls: " + mode, goTo(Context::LEVEL_CTLMODE)));
    add(p, ui_->CreateButton(0.675f, 0.40f, 0.3f, 0.1f, std::nullopt, "Control rates: " + ratesName(ctx->curSkill),
                             goTo(Context::LEVEL_SKILL)));
    add(p, ui_->CreateButton(0.188f, 0.55f, 0.3f, 0.1f, "Ctlsticks",
                             ctx->showInplaySticks == 1 ? "Hide Control Sticks" : "Show Control Sticks", [this] {
                                 Context* c = context();
                                 if (c == nullptr) return;
                                 // The setting is a float used as a flag, with 1 meaning shown.
                                 // Both fields are written together so the sticks on this page
                                 // change at once; the label follows in ctlSetupPanelUpdate.
                                 c->showInplaySticks = c->showInplaySticks == 1 ? 0.0f : 1.0f;
                                 c->showControlSticks = c->showInplaySticks;
                             }));
    add(p, ui_->CreateButton(0.512f, 0.55f, 0.3f, 0.1f, std::nullopt, "Help: " + device + ", " + mode,
                             goTo(Context::LEVEL_CTLHELP)));
    // Accept is where this page writes the device choice to the preferences. Leaving by the other
    // buttons keeps it in the context without saving.
    add(p, ui_->CreateButton(0.4f, 0.89f, 0.2f, 0.1f, std::nullopt, "Accept", [this] {
        menuState = static_cast<float>(Context::LEVEL_MENU);
        saveControllerType();
    }));
}

void MainMenu::ctlSetupPanelUpdate(UIMenu& p) {
    if (const Context* ctx = context())
        p.setBText("Ctlsticks", ctx->showInplaySticks == 1 ? "Hide Control Sticks" : "Show Control Sticks");
}

// Offers two throttle sides for boats and cars, or the four stick modes for aircraft. Either
// choice goes back to the controls set-up page.
void MainMenu::ctlModePanel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    if (isVehicle(ctx->mType)) {
        // A vehicle choice sets two fields that must agree. Throttle on the left is boat mode 6
        // with stick mode 2, and on the right boat mode 5 with stick mode 1; those stick modes
        // have the throttle on the same side in the aircraft help table.
        const auto pick = [this](int boatMode, int mode) {
            return [this, boatMode, mode] {
                if (Context* c = context()) {
                    c->controlModeBoat = boatMode;
                    c->controlMode = mode;
                }
                menuState = static_cast<float>(Context::LEVEL_CTLSETUP);
            };
        };
        add(p, ui_->CreateButton(0.1f, 0.45f, 0.3f, 0.1f, std::nullopt, "Throttle on Left", pick(6, 2)));
        add(p, ui_->CreateButton(0.6f, 0.45f, 0.3f, 0.1f, std::nullopt, "Throttle on Right", pick(5, 1)));
        return;
    }
    const std::array<std::array<float, 2>, 4> places = {{{0.15f, 0.2f}, {0.55f, 0.2f}, {0.15f, 0.4f}, {0.55f, 0.4f}}};
    // Aircraft modes write controlMode and leave controlModeBoat as it was. The place of a button
    // is found at mode - 1.
    for (int mode = 1; mode <= 4; ++mode) {
        const auto& at = places[static_cast<std::size_t>(mode - 1)];
        add(p,
            ui_->CreateButton(at[0], at[1], 0.3f, 0.1f, std::nullopt, "Controls: Mode" + pf::TextNumbers::format(mode),
                              highlight(ctx->controlMode == mode), [this, mode] {
                                  if (Context* c = context()) c->controlMode = mode;
                                  menuState = static_cast<float>(Context::LEVEL_CTLSETUP);
                              }));
    }
}

// Shows two of the three devices, which the help pages tell apart as 0 for touch, 1 for game pad
// and 2 for keyboard. Desktop offers 1 and 2, other platforms 0 and 1.
void MainMenu::ctlSelectPanel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    add(p, ui_->CreateButton(0.4f, 0.89f, 0.2f, 0.1f, std::nullopt, "Accept", [this] {
        if (Context* c = context()) c->mainMenuSubmenu = Context::LEVEL_CTLSETUP;
        menuState = static_cast<float>(Context::LEVEL_MENU);
        saveControllerType();
    }));
    const bool desktop = ctx->winFlag > 0;
    // Touch is not offered on desktop, so a stored 0 becomes 1. This must come before the buttons
    // are made, since their highlight compares against controllerType.
    if (desktop && ctx->controllerType == 0) ctx->controllerType = 1;
    const auto device = [this](float type, int next) {
        return [this, type, next] {
            if (Context* c = context()) c->controllerType = type;
            menuState = static_cast<float>(next);
        };
    };
    // The game pad is the left button on desktop and the right one elsewhere. In both layouts it
    // leads to LEVEL_CTLSELECT1, where its controls are chosen, while the other device needs no
    // such step and returns straight to the set-up page.
    const float left = desktop ? 1.0f : 0.0f;
    const float right = desktop ? 2.0f : 1.0f;
    const int leftNext = desktop ? Context::LEVEL_CTLSELECT1 : Context::LEVEL_CTLSETUP;
    const int rightNext = desktop ? Context::LEVEL_CTLSETUP : Context::LEVEL_CTLSELECT1;
    add(p, ui_->CreateButton(0.29f, 0.5f, 0.2f, 0.1f, std::nullopt, deviceName(left, ""),
                             highlight(ctx->controllerType == left), device(left, leftNext)));
    add(p, ui_->CreateButton(0.51f, 0.5f, 0.2f, 0.1f, std::nullopt, deviceName(right, ""),
                             highlight(ctx->controllerType == right), device(right, rightNext)));
}

// Asks whether to reuse the saved game-pad controls or assign new ones.
void MainMenu::ctlSelect1Panel(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // With no saved controls there is nothing to reuse, so the assignment screen is loaded
    // directly and no buttons are made.
    if (ctx->controllerDataExist == 0) {
        ctx->loadScreen(Context::LEVEL_CONTROLLER_SETUP);
        return;
    }
    add(p, ui_->CreateText(0.2f, 0.4f, 0.6f, 0.1f, std::nullopt, "For new GamePad you need to assign the controls"));
    add(p, ui_->CreateButton(0.19f, 0.5f, 0.3f, 0.1f, std::nullopt, "Use Saved Controls", [this] {
        if (Context* c = context()) {
            c->controllerType = 1;
            // The controller data object may be absent, so the connected mark is set only when
            // there is one; the device choice is made either way.
            if (c->cd) c->cd->ctlConnected = 1;
        }
        menuState = static_cast<float>(Context::LEVEL_CTLSETUP);
    }));
    add(p, ui_->CreateButton(0.51f, 0.5f, 0.3f, 0.1f, std::nullopt, "Assign Controls", [this] {
        if (Context* c = context()) c->loadScreen(Context::LEVEL_CONTROLLER_SETUP);
    }));
    add(p, ui_->CreateButton(0.4f, 0.89f, 0.3f, 0.1f, std::nullopt, "Cancel", [this] {
        if (Context* c = context()) {
            c->mainMenuSubmenu = Context::LEVEL_CTLSETUP;
            // Cancelling gives up the game pad for the device that needs no assignment: keyboard
            // (2) on desktop, touch (0) elsewhere. The device used before is not remembered.
            c->controllerType = c->winFlag > 0 ? 2.0f : 0.0f;
        }
        menuState = static_cast<float>(Context::LEVEL_MENU);
    }));
}

void MainMenu::ctlHelpPanel(UIMenu& p) {
    const Context* ctx = context();
    if (ctx == nullptr) return;
    add(p, ui_->CreateButton(0.01f, 0.01f, 0.24f, 0.07f, std::nullopt, "Back To Controls",
                             [this] { menuState = static_cast<float>(Context::LEVEL_CTLSETUP); }));
    if (isVehicle(ctx->mType))
        ctlHelpVehicle(p, *ctx);
    else
        ctlHelpAircraft(p, *ctx);
}

// For touch, the two halves of the help are drawn as large areas where the thumbs go. For the
// other devices short texts are placed at the lower left and right, with the header between them.
void MainMenu::ctlHelpAircraft(UIMenu& p, const Context& ctx) {
    const StickHelp help = stickHelp(ctx.controlMode);
    const std::string device = deviceName(ctx.controllerType, "");
    // The same 1 to 4 range as in stickHelp, so a mode without help texts also has no name in the
    // header.
    const std::string mode =
        ctx.controlMode >= 1 && ctx.controlMode <= 4 ? "Mode" + pf::TextNumbers::format(ctx.controlMode) : "";
    const std::string header = "Controls Help\nController: " + device + "\nControl mode: " + mode;
    if (ctx.controllerType == 0) {
        // Buttons are used here for their visible area; the empty handlers mean a press does
        // nothing.
        add(p, ui_->CreateButton(0.01f, 0.39f, 0.4f, 0.6f, std::nullopt, help.leftTouch, [] {}));
        add(p, ui_->CreateButton(0.59f, 0.39f, 0.4f, 0.6f, std::nullopt, help.rightTouch, [] {}));
        add(p, ui_->CreateText(0.2f, 0.05f, 0.6f, 0.4f, std::nullopt, header));
        return;
    }
    // Keyboard users get the key names above the stick texts: w, s, a and d act as the left stick
    // and the arrows as the right. A game pad (1) skips this and gets the stick texts alone.
    if (ctx.controllerType == 2) {
        add(p, ui_->CreateText(0.0f, 0.5f, 0.3f, 0.2f, std::nullopt, "Keys w,s - Up/Down\nKeys a,d - Left/Right"));
        add(p, ui_->CreateText(0.68f, 0.5f, 0.3f, 0.2f, std::nullopt, "L/R Arrows - Left/Right\nU/D Arrows - Up/Down"));
    }
    add(p, ui_->CreateText(0.0f, 0.8f, 0.3f, 0.2f, std::nullopt, help.leftShort));
    add(p, ui_->CreateText(0.68f, 0.8f, 0.3f, 0.2f, std::nullopt, help.rightShort));
    add(p, ui_->CreateText(0.2f, 0.3f, 0.6f, 0.4f, std::nullopt, header));
}

// Car and boat help differ in wording alone; the throttle side decides which text goes left and
// which right.
void MainMenu::ctlHelpVehicle(UIMenu& p, const Context& ctx) {
    const bool car = ctx.mType == ModelControl::M_CAR;
    const std::string steering = car ? "Steering Control Area\n\nSlide sideways controls steering"
                                     : "Rudder Control Area\n\nSlide sideways controls steering";
    const std::string throttle = "Throttle Control Area\n\nSlide Up/Down controls Throttle";
    const std::string header = car ? "RC Cars use Throtle and Steering." : "RC Boats use Throttle and Rudder.";
    // Boat mode 5 puts the throttle on the right, matching what ctlModePanel stores. Any other
    // value is treated as throttle on the left.
    const bool rightThrottle = ctx.controlModeBoat == 5;
    add(p, ui_->CreateText(0.2f, 0.1f, 0.6f, 0.2f, std::nullopt, header));
    if (ctx.controllerType == 0) {
        add(p, ui_->CreateButton(0.01f, 0.39f, 0.4f, 0.6f, std::nullopt, rightThrottle ? steering : throttle, [] {}));
        add(p, ui_->CreateButton(0.59f, 0.39f, 0.4f, 0.6f, std::nullopt, rightThrottle ? throttle : steering, [] {}));
        return;
    }
    const std::string upDown = "Up/Down controls Throttle";
    const std::string sideways = "Left/Right controls steering";
    if (ctx.controllerType == 2) {
        // The keys swap with the throttle side. With the throttle on the right, a and d steer and
        // the up and down arrows drive; on the left, w and s drive and the left and right arrows
        // steer.
        add(p, ui_->CreateText(0.0f, 0.5f, 0.3f, 0.2f, std::nullopt,
                               rightThrottle ? "Keys a,d - Left/Right" : "Keys w,s - Up/Down"));
        add(p, ui_->CreateText(0.68f, 0.5f, 0.3f, 0.2f, std::nullopt,
                               rightThrottle ? "U/D Arrows -  - Up/Down" : "L/R Arrows - Left/Right"));
    }
    add(p, ui_->CreateText(0.01f, 0.9f, 0.4f, 0.1f, std::nullopt, rightThrottle ? sideways : upDown));
    add(p, ui_->CreateText(0.59f, 0.9f, 0.4f, 0.1f, std::nullopt, rightThrottle ? upDown : sideways));
}

// Picks one of three rate levels and returns to the set-up page; the touch setting is changed in
// place.
void MainMenu::ctlSkillPanel(UIMenu& p) {
    const Context* ctx = context();
    if (ctx == nullptr) return;
    const std::array<const std::string*, 3> names = {&ctx->sName1, &ctx->sName2, &ctx->sName3};
    const std::array<float, 3> rows = {0.20f, 0.35f, 0.50f};
    for (int level = 1; level <= 3; ++level)
        add(p, ui_->CreateButton(0.35f, rows[static_cast<std::size_t>(level - 1)], 0.3f, 0.1f, std::nullopt,
                                 *names[static_cast<std::size_t>(level - 1)], highlight(ctx->curSkill == level),
                                 [this, level] {
                                     if (Context* c = context()) c->curSkill = level;
                                     menuState = static_cast<float>(Context::LEVEL_CTLSETUP);
                                 }));
    add(p, ui_->CreateButton(0.3f, 0.89f, 0.4f, 0.1f, "touch", touchLabel(ctx->curTouch), [this] {
        Context* c = context();
        if (c == nullptr) return;
        // Steps through 1, 2, 3 and back to 1: a value of 3 becomes 4 and then wraps.
        // ctlSkillPanelUpdate puts the new name on the button.
        c->curTouch += 1;
        if (c->curTouch > 3) c->curTouch = 1;
    }));
}

void MainMenu::ctlSkillPanelUpdate(UIMenu& p) {
    if (const Context* ctx = context()) p.setBText("touch", touchLabel(ctx->curTouch));
}

// --- exit ------------------------------------------------------------------------------------------

void MainMenu::exitPanel(UIMenu& p) {
    // Runs while the page is built, so the visit is reported once for each build and not on every
    // update.
    Context::ScreenVisit("Exit", std::nullopt);
    add(p, ui_->CreateText(0.2f, 0.25f, 0.6f, 0.1f, std::nullopt, "Get the best sim for Windows PC:"));
    add(p,
        ui_->CreateButton(0.2f, 0.4f, 0.6f, 0.1f, std::nullopt, desktopSimName, [this] { urlOpener.open(makerSite); }));
    add(p, ui_->CreateText(0.2f, 0.55f, 0.6f, 0.1f, std::nullopt, "Wind or rain outside, start flying now!"));
    add(p, ui_->CreateButton(0.2f, 0.7f, 0.2f, 0.1f, std::nullopt, "Back",
                             [this] { menuState = static_cast<float>(Context::LEVEL_MENU); }));
    // Raises a flag and leaves the page as it is; the handler itself ends nothing.
    add(p, ui_->CreateButton(0.6f, 0.7f, 0.2f, 0.1f, std::nullopt, "Exit", [this] { exitFlag = true; }));
}

}  // namespace rcsim
