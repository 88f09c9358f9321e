/*
 * Walks the user through a fixed series of stages that tie stick movements to calibration entries.
 * The member stage drives it all: onGui() passes it to the pages, and buttons and axisStep() move
 * it on. update() feeds the frame time to the meter, while axisStep(), run from the open page,
 * asks the meter for a result and stores it. start() must have made the meter and the interface
 * before a page is built. Save, Cancel and the back key each end direct drive before they load the
 * main menu.
 */
#include "menus/ControllerMenu.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/UIMenu.h"
#include "core/UIUtil.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "radio/Meter1.h"

#include <cstddef>

namespace rcsim {
namespace {

constexpr float kAmbientGrey = 0.5f;
constexpr int kStickAxes = 4;

}  // namespace

ControllerMenu::ControllerMenu() = default;
ControllerMenu::~ControllerMenu() = default;

std::unique_ptr<pf::Component> ControllerMenu::clone() const {
    auto copy = std::make_unique<ControllerMenu>();
    copy->stickWaitTime = stickWaitTime;
    copy->stickSampleTime = stickSampleTime;
    return copy;
}

const std::array<ControllerMenu::AxisStage, 4>& ControllerMenu::axisStages() {
    // The rows are static because buildPages() keeps references to them in the page callbacks.
    // drive[i] goes to chExt1[i + 1], so the row of stage 2 with {0, 0, 1, 0} sets chExt1[3] to 1
    // and indices 1, 2 and 4 to 0.
    static const std::array<AxisStage, 4> stages = {{
        {2, {0, 0, 1, 0}, 2, "1. Hold LEFT stick full FORWARD"},
        {3, {0, 0, 0, 1}, 3, "2. Hold LEFT stick full RIGHT"},
        {4, {0, 1, 0, 0}, 1, "4. Hold RIGHT stick full FORWARD"},
        {5, {1, 0, 0, 0}, 0, "4. Hold RIGHT stick full RIGHT"},
    }};
    return stages;
}

Context* ControllerMenu::context() const {
    return Context::getContext(const_cast<ControllerMenu*>(this)->engine());
}

UIMenu* ControllerMenu::page(int stageNumber) const {
    // Stages count from 1 and slots from 0: stage 6 is slot 5. Stage 0 gives slot -1 and so null,
    // as does any stage before the pages are built.
    const int slot = stageNumber - kFirstStage;
    return slot >= 0 && static_cast<std::size_t>(slot) < mn_.size() ? mn_[static_cast<std::size_t>(slot)].get()
                                                                    : nullptr;
}

pf::Node* ControllerMenu::add(UIMenu& p, pf::Node* node) {
    if (node != nullptr) p.goList.push_back(node->handle());
    return node;
}

// --- lifecycle -------------------------------------------------------------------------------------

void ControllerMenu::awake() {
    if (Context* ctx = context()) ctx->initController();
}

void ControllerMenu::start() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctx->instantiateLandscape();
    if (auto* render = engine().module<pf::RenderWorld>()) {
        render->settings().ambientMode = pf::AmbientMode::Flat;
        render->settings().ambientLight = pf::Color(kAmbientGrey, kAmbientGrey, kAmbientGrey, 1);
    }
    // Without an input module the meter gets an empty reader, so met1_ exists in either case.
    if (const auto* input = engine().module<pf::Input>())
        met1_ = std::make_unique<Meter1>(*input);
    else
        met1_ = std::make_unique<Meter1>(Meter1::AxisReader{});
    ctx->controllerType = 0;

    ui_ = std::make_unique<UIUtil>(engine());
    // A positive state means the interface failed. Returning before buildPages() leaves mn_ empty,
    // so onGui() has no page to run and no builder reaches the null ui_.
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + pf::TextNumbers::format(static_cast<long long>(state)));
        ui_.reset();
        return;
    }
    pf::Log::info("UI Created");
    buildPages();
}

void ControllerMenu::buildPages() {
    mn_.clear();
    // One slot more than there are stages: the last stays null, which is why onGui() tests each
    // entry.
    mn_.resize(menuNum);
    mn_[0] = std::make_unique<UIMenu>(
        kFirstStage, [this](UIMenu& p) { startPage(p); }, nullptr, nullptr);
    for (const AxisStage& s : axisStages())
        mn_[static_cast<std::size_t>(s.stage - kFirstStage)] = std::make_unique<UIMenu>(
            s.stage, [this, &s](UIMenu& p) { axisPage(p, s); }, [this, &s](UIMenu&) { axisStep(s); }, nullptr);
    mn_[kDoneStage - kFirstStage] = std::make_unique<UIMenu>(
        kDoneStage, [this](UIMenu& p) { donePage(p); }, nullptr, nullptr);
    mn_[kTimedOutStage - kFirstStage] = std::make_unique<UIMenu>(
        kTimedOutStage, [this](UIMenu& p) { timedOutPage(p); }, nullptr, nullptr);
}

void ControllerMenu::update() {
    Context* ctx = context();
    const float dt = engine().time().deltaTime();
    if (ctx != nullptr && ctx->addMan) ctx->addMan->Update(dt, static_cast<float>(Context::LEVEL_PLAY), false);
    if (met1_) met1_->update(dt);
    if (ctx == nullptr || !ctx->ctl) return;
    const auto* input = engine().module<pf::Input>();
    if (input == nullptr || !input->getKeyDown(pf::KeyCode::Escape)) return;
    fallBackControllerType(*ctx);
    setDirectDrive(0);
    ctx->loadScreen(Context::LEVEL_MENU);
}

void ControllerMenu::onGui() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctx->updateResolution();
    // stage is read anew for each page. When the step of slot 1 moves it from 2 to 3, slot 2 is
    // already updated with 3 in the same pass.
    for (const auto& p : mn_)
        if (p) p->update(stage);
}

void ControllerMenu::onDestroy() {
    // A screen change by any path: a hub that outlives this screen must not stay in direct drive.
    setDirectDrive(0);
}

// --- pages -----------------------------------------------------------------------------------------

void ControllerMenu::addCancel(UIMenu& p) {
    add(p, ui_->CreateButton(0.01f, 0.01f, 0.1f, 0.1f, "cancel", "Cancel", [this] { cancel(); }));
}

void ControllerMenu::startPage(UIMenu& p) {
    if (Context* ctx = context()) ctx->showControlSticks = 0;
    add(p, ui_->CreateText(0.1f, 0.5f, 0.8f, 0.2f, std::nullopt,
                           "We need to examine and assign the controller controls."));
    add(p, ui_->CreateText(0.3f, 0.6f, 0.4f, 0.2f, std::nullopt, "Center all sticks, \nthen start the setup:"));
    add(p, ui_->CreateButton(0.4f, 0.8f, 0.2f, 0.1f, "button2", "Start", [this] { startMeasuring(); }));
    addCancel(p);
}

void ControllerMenu::axisPage(UIMenu& p, const AxisStage& s) {
    add(p, ui_->CreateText(0.3f, 0.6f, 0.4f, 0.2f, std::nullopt, s.prompt));
    addCancel(p);
}

void ControllerMenu::axisStep(const AxisStage& s) {
    // Written on every tick of the stage and before the meter test, so the sticks show the wanted
    // deflection even without a meter.
    for (int i = 0; i < kStickAxes; ++i)
        Controller::shared.chExt1[static_cast<std::size_t>(i + 1)] = s.drive[static_cast<std::size_t>(i)];
    if (!met1_) return;
    const int code = met1_->check();
    // Tested before the negative codes, which mean that there is no result yet, so that a time-out
    // cannot be taken for further waiting whatever its value.
    if (code == Meter1::TIME_OUT) {
        stage = kTimedOutStage;
        return;
    }
    if (code < 0) return;
    // The result is stored before reset() prepares the meter for the next stick. After stage 5 the
    // increment gives 6, the done stage, so the last stick needs no special case.
    if (Context* ctx = context()) met1_->setChan(*ctx, s.entry);
    met1_->reset();
    stage = s.stage + 1;
}

void ControllerMenu::donePage(UIMenu& p) {
    // Opening the page ends the measurement: with direct drive off, the sticks can be checked by
    // moving them. The record counts as connected from here on, before Save; cancel() takes back
    // both that mark and the controller type.
    if (met1_) met1_->stop();
    setDirectDrive(0);
    if (Context* ctx = context()) {
        if (ctx->cd) ctx->cd->ctlConnected = 1;
        ctx->controllerType = 1;
    }
    add(p,
        ui_->CreateText(0.3f, 0.6f, 0.4f, 0.2f, std::nullopt, "Control Sticks Assigned\nCheck the movement then Save"));
    add(p, ui_->CreateButton(0.3f, 0.8f, 0.15f, 0.1f, std::nullopt, "Start Again", [this] { stage = kFirstStage; }));
    add(p, ui_->CreateButton(0.55f, 0.8f, 0.15f, 0.1f, std::nullopt, "Save", [this] { save(); }));
    addCancel(p);
}

void ControllerMenu::timedOutPage(UIMenu& p) {
    add(p, ui_->CreateText(0.3f, 0.6f, 0.4f, 0.1f, std::nullopt, "No stick movement detected"));
    add(p, ui_->CreateButton(0.4f, 0.8f, 0.2f, 0.1f, std::nullopt, "Retry", [this] { stage = kFirstStage; }));
    addCancel(p);
}

// --- actions ---------------------------------------------------------------------------------------

void ControllerMenu::startMeasuring() {
    if (met1_) met1_->init(stickWaitTime, stickSampleTime);
    Context* ctx = context();
    if (ctx != nullptr) {
        ctx->showControlSticks = 1;
        // The hub is remembered before direct drive is switched on, because setDirectDrive() acts
        // on driven_ and not on the context. The same handle later switches the hub back.
        driven_ = ctx->ctl;
    }
    setDirectDrive(1);
    stage = kFirstStage + 1;
}

void ControllerMenu::save() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctx->controllerDataExist = 1;
    if (ctx->cd) {
        const std::string text = ctx->cd->toString();
        pf::Log::info("saved=" + text);
        if (ctx->hasPreferences()) {
            ctx->preferences().setString(ControlerData::getKey(), text);
            ctx->preferences().save();
        }
    }
    setDirectDrive(0);
    // Set before the screen change: the main menu reads this value once, opens that page and
    // clears it. cancel() uses the same path to reach the controller type page.
    ctx->mainMenuSubmenu = Context::LEVEL_CTLSETUP;
    ctx->loadScreen(Context::LEVEL_MENU);
}

void ControllerMenu::cancel() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    fallBackControllerType(*ctx);
    if (ctx->cd) ctx->cd->ctlConnected = 0;
    setDirectDrive(0);
    ctx->mainMenuSubmenu = Context::LEVEL_CTLSELECT;
    ctx->loadScreen(Context::LEVEL_MENU);
}

void ControllerMenu::fallBackControllerType(Context& ctx) const {
    ctx.controllerType = ctx.winFlag > 0 ? 2.0f : 0.0f;
}

void ControllerMenu::setDirectDrive(float on) {
    // Does nothing when the handle yields no hub, so leaving the screen before "Start" or ending
    // direct drive twice needs no check by the caller.
    if (Controller* hub = driven_.get()) hub->directDrive = on;
}

}  // namespace rcsim
