// The play screen's timed games: balloon pop (count down, pop every balloon, beat the best time) and sector
// targets (hit every target of each course sector until the level is completed). Their texts and buttons
// live on the HUD page in layout modes 7 and 8; their clock runs in the frame step.
#include "core/Context.h"
#include "core/GameContext.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "core/UIUtil.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "play/LevelMenu.h"
#include "play/SectorObject.h"
#include "play/WorldControl.h"
#include "radio/Controller.h"

#include <cmath>

namespace rcsim {
namespace {

// The game starts once time1 exceeds this value, so the label passes through 3, 2, 1 and 0 on the
// way.
constexpr float kCountdown = 3;  ///< s before a game starts by itself
constexpr const char* kBalloonIntro = "Pop all balloons for the fastest time";
constexpr const char* kSectorIntro = "Hit all targets to finish the sector";
constexpr const char* kGameTexts[4] = {"boat7x1", "boat7x2", "boat7x3", "boat7x4"};

// A time that is not finite prints as 0.00, so a bad clock value never reaches the label.
std::string twoDecimals(float value) {
    return pf::TextNumbers::formatFixed(std::isfinite(value) ? value : 0.0f, 2);
}

std::string whole(long long value) {
    return pf::TextNumbers::format(value);
}

// Any source other than 0 or 2 falls through to the neutral "Ctl".
std::string controlLabel(float source) {
    if (source == 0) return "Jstk";
    if (source == 2) return "Tilt";
    return "Ctl";
}

// Fractions are cut, so 2.5 gives "Cam:2". Outside 1..4, or for NaN, both comparisons cannot hold
// and the button text is empty.
std::string camLabel(float cam) {
    return cam >= 1 && cam <= 4 ? "Cam:" + whole(static_cast<long long>(cam)) : "";
}

}  // namespace

void LevelMenu::addBaloon(int) {
    balTot += 1;
}

void LevelMenu::popBaloon(int) {
    balPop += 1;
}

// Both counters must fall together, because the games judge progress only by balTot - balPop.
void LevelMenu::resetBaloons() {
    balPop = balTot = 0;
}

// The message payload is ignored and a fixed 1 is passed, as the handlers only count and do not
// tell one balloon from another.
void LevelMenu::registerGameMessages() {
    registerMessage("addBaloon", [this](const std::any&) { addBaloon(1); });
    registerMessage("popBaloon", [this](const std::any&) { popBaloon(1); });
    registerMessage("resetBaloons", [this](const std::any&) { resetBaloons(); });
}

// Does nothing while there is no context or no input hub, so the game state can advance without
// either.
void LevelMenu::lockThrottle(float value, float flag) {
    if (Context* ctx = context())
        if (Controller* hub = ctx->ctl.get()) hub->LockThrottle(value, flag);
}

// Reached from the Start button or from the countdown running out. Zeroing the clock here matters
// for the sector game, whose clock also ticks during the countdown.
void LevelMenu::startGameNow() {
    gameState = GAME_RUNNING;
    timeSecF = 0;
    lockThrottle(-0.5f, 0);
}

// Builds every element of the game once, whatever its state; showGameTexts then picks the ones to
// display by name. Other layout modes get nothing.
void LevelMenu::buildGameElements(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr || (mode != MODE_BALLOONS && mode != MODE_SECTORS)) return;
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    if (mode == MODE_BALLOONS) {
        // The intro, result and running texts overlap in the strip at the top of the screen, so
        // they rely on showGameTexts to keep the idle ones hidden.
        add(ui_->CreateText(0.2f, 0.01f, 0.6f, 0.07f, "boat7x1", kBalloonIntro));
        add(ui_->CreateButton(0.4f, 0.94f, 0.2f, 0.05f, "boat7x2", "Start", [this] { startGameNow(); }));
        // The result doubles as the replay button: pressing it loads the play screen again. The
        // context is looked up at press time instead of being captured.
        add(ui_->CreateButton(0.3f, 0.01f, 0.4f, 0.07f, "boat7x3", "Your time", [this] {
            if (Context* c = context()) c->loadScreen(Context::LEVEL_PLAY);
        }));
        add(ui_->CreateText(0.3f, 0.01f, 0.4f, 0.07f, "boat7x4", "Baloons="));
        return;
    }
    add(ui_->CreateButton(p.getVRect(1, 1), "boatctl", controlLabel(ctx->getGX().getControlSource()),
                          [this] { switchControl(); }));
    add(ui_->CreateButton(p.getVRect(2, 1), "boatcam", camLabel(cam), [this] { switchCamera(); }));
    // In the sector game the intro is a button, not a text, and pressing it skips the sector.
    // showGameTexts has to set its caption accordingly.
    add(ui_->CreateButton(0.3f, 0.01f, 0.4f, 0.07f, "boat7x1", kSectorIntro, [this] { skipSector(); }));
    add(ui_->CreateButton(0.4f, 0.94f, 0.2f, 0.05f, "boat7x2", "Start:", [this] { startGameNow(); }));
    add(ui_->CreateButton(0.2f, 0.3f, 0.6f, 0.07f, "boat7x3", "Level", [this] {
        if (Context* c = context()) c->loadScreen(Context::LEVEL_PURCHASE);
    }));
    add(ui_->CreateText(0.3f, 0.01f, 0.4f, 0.07f, "boat7x4", "Sector"));
}

// Toggles ctrlMode between 0 and 1, which map to control sources 0 and 2. From the initial 0, the
// first press selects source 2 and the label becomes "Tilt".
void LevelMenu::switchControl() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctrlMode = ctrlMode == 0 ? 1.0f : 0.0f;
    ctx->getGX().setControlSource(ctrlMode == 0 ? 0.0f : 2.0f);
    // The label is read back from the settings, so the button shows the source actually stored
    // there.
    const std::string label = controlLabel(ctx->getGX().getControlSource());
    if (UIMenu* hud = page(kHudSlot)) hud->setBText("boatctl", label);
    pf::Log::info("ctlMode=" + pf::TextNumbers::format(ctrlMode) + " str=" + label);
}

// Cycles cam through 1, 2, 3, 4 and back to 1. The wrap has to come before the table lookup, since
// cam - 1 is the index.
void LevelMenu::switchCamera() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    cam += 1;
    if (cam > 4) cam = 1;
    // Entry cam - 1 is the context's camera mode: going from cam 1 to 2 selects 5, and wrapping
    // from 4 to 1 selects 8.
    static constexpr float kModes[4] = {8, 5, 6, 7};
    ctx->camMode = kModes[static_cast<int>(cam) - 1];
    if (UIMenu* hud = page(kHudSlot)) hud->setBText("boatcam", camLabel(cam));
}

void LevelMenu::skipSector() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    // The index is advanced on the field's catalogue item before the play screen is loaded again.
    // Without an item the screen simply reloads.
    if (const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape)) field->curInd += 1;
    ctx->loadScreen(Context::LEVEL_PLAY);
}

// Drives the state from not started to running as well as drawing it. The state checks are
// separate ifs, so a change made in one block can be picked up by a later block in the same call.
void LevelMenu::showGameTexts(UIMenu& p, Context& ctx) {
    // Runs once per game: it moves the state on at once and restarts time1, from which the
    // countdown is measured.
    if (gameState == GAME_NOT_STARTED) {
        lockThrottle(-1, 1);
        gameState = GAME_COUNTDOWN;
        time1 = 0;
    }
    // Everything is hidden first and the current state turns its own elements back on, so no text
    // of an earlier state lingers.
    for (const char* name : kGameTexts)
        if (pf::Node* node = p.getObject(name)) node->setActive(false);
    const auto show = [&p](const char* name, const std::string& what, bool button) {
        if (pf::Node* node = p.getObject(name)) node->setActive(true);
        if (button)
            p.setBText(name, what);
        else
            p.setTText(name, what);
    };
    const bool sectors = mode == MODE_SECTORS;
    if (gameState == GAME_COUNTDOWN) {
        show("boat7x1", sectors ? kSectorIntro : kBalloonIntro, sectors);
        // The cast truncates: at time1 = 0.5 the remaining 2.5 shows as 2, and the last second
        // shows 0.
        show("boat7x2", "Start: " + whole(static_cast<long long>(kCountdown - time1)), true);
        // After this call the running text below appears in the same pass, while the Start button
        // stays visible until the next one.
        if (time1 > kCountdown) startGameNow();
    }
    if (gameState == GAME_FINISHED) {
        // finishGame has already updated bestTime, so a first run of 42.5 s reads "Your time=42.50
        // Best time=42.50".
        const std::string best = bestTime == kNoBestTime ? "" : " Best time=" + twoDecimals(bestTime);
        const std::string result =
            sectors ? "Level" + whole(ctx.curLandscape + 1) + " Completed. Time=" + twoDecimals(lapTime) + best
                    : "Your time=" + twoDecimals(lapTime) + best;
        show("boat7x3", result, true);
    }
    if (gameState == GAME_RUNNING) {
        const long long remaining = balTot - balPop;
        if (sectors) {
            // Without a course the last known sector number stays on display.
            if (const WorldControl* course = wc.get()) lev = course->curInd;
            show("boat7x4", "Sector" + whole(lev) + " Targets: " + whole(remaining) + " Time=" + twoDecimals(timeSecF),
                 false);
        } else {
            show("boat7x4", " Balloons=" + whole(remaining) + " Seconds=" + twoDecimals(timeSecF), false);
        }
    }
}

// Chooses by the context's game type, not by the layout mode. The texts only read what this step
// leaves in timeSecF and gameState.
void LevelMenu::stepGameClock(Context& ctx, float dt) {
    const bool noneRemain = balTot - balPop <= 0;
    if (ctx.gType == Context::G_BALPOP1) {
        if (gameState != GAME_RUNNING) return;
        // The frame that finds no balloon left ends the game without adding its dt.
        if (noneRemain)
            finishGame();
        else
            timeSecF += dt;
        return;
    }
    if (ctx.gType != Context::G_BALPOP2) return;
    WorldControl* course = wc.get();
    if (course == nullptr) return;
    timeSecF += dt;
    if (gameState != GAME_RUNNING || !noneRemain) return;
    // Completing a sector only sets a flag on the course. The game ends when the course reports
    // the whole level completed; until then this repeats harmlessly while no target remains.
    if (course->curLevel && course->curLevel->curSector) course->curLevel->curSector->sectorCompleted = true;
    if (course->curLevel && course->curLevel->levelCompleted) finishGame();
}

void LevelMenu::finishGame() {
    gameState = GAME_FINISHED;
    // The result is kept apart because timeSecF goes on counting in the sector game after the
    // finish.
    lapTime = timeSecF;
    if (timeSecF < bestTime) bestTime = timeSecF;
}

}  // namespace rcsim
