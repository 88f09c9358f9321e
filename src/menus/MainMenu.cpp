/*
 * Runs the start screen as a set of pages over a slowly turning view of the picked model. start()
 * sorts the content lists, fills the page slots and sets up the field; update() handles the back
 * key, then builds the model once and turns it. menuState selects the open page: buttons, the back
 * key and requests left in the context change it, and tickPages() passes it to each page from
 * onGui(). Choices live in the context, and a page reads them when it is built. Moving to the
 * content browser goes through static members of PurchaseMenu, filled before the screen is loaded.
 */
#include "menus/MainMenu.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/GameContext.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "core/UIStyle.h"
#include "core/UIUtil.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "play/LevelMenu.h"

#include <array>

namespace rcsim {
namespace {

constexpr float kAmbientGrey = 0.5f;

bool isVehicle(int mType) {
    return mType == ModelControl::M_BOAT || mType == ModelControl::M_CAR;
}

}  // namespace

MainMenu::MainMenu() : menuState(static_cast<float>(Context::LEVEL_MENU)) {}
MainMenu::~MainMenu() = default;

std::unique_ptr<pf::Component> MainMenu::clone() const {
    // Only settings are copied. Pages, frame count and the mark that the model was tried belong to
    // one running screen and start fresh.
    auto copy = std::make_unique<MainMenu>();
    copy->menuNum = menuNum;
    copy->desktopSimName = desktopSimName;
    copy->makerSite = makerSite;
    copy->videoChannel = videoChannel;
    copy->urlOpener = urlOpener;
    return copy;
}

Context* MainMenu::context() const {
    return Context::getContext(const_cast<MainMenu*>(this)->engine());
}

UIMenu* MainMenu::page(int slot) const {
    // Null for a slot outside the table, which covers every slot while mn_ is still empty, and for
    // a slot without a page.
    return slot >= 0 && static_cast<std::size_t>(slot) < mn_.size() ? mn_[static_cast<std::size_t>(slot)].get()
                                                                    : nullptr;
}

pf::Node* MainMenu::add(UIMenu& p, pf::Node* node) {
    if (node != nullptr) p.goList.push_back(node->handle());
    return node;
}

const UIStyle* MainMenu::highlight(bool on) {
    if (!on) return nullptr;
    // The style is made on first use and then shared by all highlighted buttons. The menu owns it,
    // so the returned pointer must not outlive the menu.
    if (!highlight_) {
        highlight_ = std::make_unique<UIStyle>(engine());
        highlight_->buttonTextColor = pf::Color::yellow();
    }
    return highlight_.get();
}

// --- pure rules ------------------------------------------------------------------------------------

std::string MainMenu::modelLabel(const std::string& title) {
    // The prefix is dropped only when the title is longer than kTitleFit; a title of exactly that
    // length still gets it.
    return title.size() > kTitleFit ? title : "Model: " + title;
}

int MainMenu::pickedKind(const Context& ctx) {
    const std::shared_ptr<GameItem> item = ctx.getModelGameItem(ctx.curModel);
    // The list item is asked first because it is known before the model has been built on this
    // screen. A missing item or a type outside M_HELI to M_CAR falls back to the type held by the
    // context.
    return item && item->mType >= ModelControl::M_HELI && item->mType <= ModelControl::M_CAR ? item->mType : ctx.mType;
}

float MainMenu::normalisedCamMode(float camMode, float gameMode, int mType) {
    // Two steps: the game mode first picks between 1 and 8, then the kind of model picks between 2
    // to 4 and 5 to 7. A boat in game mode 1 with camera 1 gets 8, and a car with camera 3 gets 6.
    // For a plane in game mode 1, camera 1 becomes 8 and then 1 again, so helicopters and planes
    // never end on 8. Other values pass unchanged.
    float mode = camMode;
    if (gameMode == 0 && mode == 8) mode = 1;
    if (gameMode == 1 && mode == 1) mode = 8;
    if (mType == ModelControl::M_HELI || mType == ModelControl::M_PLANE) {
        if (mode == 5) mode = 2;
        if (mode == 6) mode = 3;
        if (mode == 7) mode = 4;
        if (mode == 8) mode = 1;
        return mode;
    }
    if (mode == 2) mode = 5;
    if (mode == 3) mode = 6;
    if (mode == 4) mode = 7;
    return mode;
}

std::string MainMenu::deviceName(float controllerType, const std::string& other) {
    if (controllerType == 0) return "Touch";
    if (controllerType == 1) return "GamePad";
    if (controllerType == 2) return "Keyboard";
    return other;
}

std::string MainMenu::modeName(int controlMode, int controlModeBoat, int mType) {
    // Boats and cars have two modes of their own. With any other boat mode they fall through to
    // the common rule: a car with controlModeBoat 3 and controlMode 2 shows "Mode2". A controlMode
    // outside 1 to 4 shows "1".
    if (isVehicle(mType)) {
        if (controlModeBoat == 5) return "RThrot";
        if (controlModeBoat == 6) return "LThrot";
    }
    return controlMode >= 1 && controlMode <= 4 ? "Mode" + pf::TextNumbers::format(controlMode) : "1";
}

std::string MainMenu::ratesName(int curSkill) {
    switch (curSkill) {
        case 1:
            return "Low";
        case 2:
            return "Medium";
        case 3:
            return "High";
        default:
            // Without a known skill the label names the setting itself instead of a level.
            return "Control Rates";
    }
}

std::string MainMenu::touchLabel(float curTouch) {
    if (curTouch == 1) return "Touch Sensitivity: Low";
    if (curTouch == 2) return "Touch Sensitivity: Medium";
    if (curTouch == 3) return "Touch Sensitivity: High";
    return "";
}

// --- lifecycle -------------------------------------------------------------------------------------

void MainMenu::awake() {
    if (Context* ctx = context()) ctx->initController();
}

void MainMenu::start() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const std::shared_ptr<GameItem> model = ctx->getModelGameItem(ctx->curModel);
    const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape);
    // curModel and curLandscape are positions in the lists, and the sort below can move the items.
    // The ids are kept across it and looked up afterwards: if the picked model moves from position
    // 4 to 1, curModel becomes 1. An id that is no longer found selects position 0.
    const std::string modelId = model ? model->productIdentifier : "";
    const std::string fieldId = field ? field->productIdentifier : "";
    Context::reorder(ctx->modelItems);
    Context::reorder(ctx->landItems);
    const auto indexOf = [](const GameItemList& items, const std::string& id) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->productIdentifier == id) return static_cast<int>(i);
        return 0;
    };
    ctx->curModel = indexOf(ctx->modelItems, modelId);
    ctx->curLandscape = indexOf(ctx->landItems, fieldId);

    ui_ = std::make_unique<UIUtil>(engine());
    // Without an interface start() ends here, and onGui() does nothing because ui_ is null.
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + pf::TextNumbers::format(static_cast<long long>(state)));
        ui_.reset();
        return;
    }
    pf::Log::info("UI Created");

    mn_.clear();
    // The table reaches at least to kLastSlot, so the fixed slot numbers below stay in range even
    // when menuNum is set to a smaller value.
    mn_.resize(static_cast<std::size_t>(std::max(menuNum, kLastSlot + 1)));
    // index is the place in mn_, id the value of menuState for which the page is open; the two are
    // unrelated numbers.
    const auto slot = [this](int index, int id, UIMenu::Callback build, UIMenu::Callback tick,
                             UIMenu::Callback closed) {
        mn_[static_cast<std::size_t>(index)] =
            std::make_unique<UIMenu>(id, std::move(build), std::move(tick), std::move(closed));
    };
    // Turns a member function into a page callback. The callback holds this, which works because
    // the pages belong to this object.
    const auto bind = [this](void (MainMenu::*fn)(UIMenu&)) -> UIMenu::Callback {
        return [this, fn](UIMenu& p) { (this->*fn)(p); };
    };
    slot(kMainSlot, Context::LEVEL_MENU, bind(&MainMenu::mainPanel), nullptr, nullptr);
    slot(kCameraSlot, Context::LEVEL_CAMERA, bind(&MainMenu::cameraPanel), nullptr, nullptr);
    slot(kWeatherSlot, Context::LEVEL_WEATHER, bind(&MainMenu::weather1Panel), bind(&MainMenu::weather1PanelUpdate),
         bind(&MainMenu::weather1PanelClosed));
    slot(kWindSlot, Context::LEVEL_WEATHER1, bind(&MainMenu::weather2Panel), bind(&MainMenu::weather2PanelUpdate),
         bind(&MainMenu::weather2PanelClosed));
    slot(kCtlSetupSlot, Context::LEVEL_CTLSETUP, bind(&MainMenu::ctlSetupPanel), bind(&MainMenu::ctlSetupPanelUpdate),
         nullptr);
    slot(kCtlModeSlot, Context::LEVEL_CTLMODE, bind(&MainMenu::ctlModePanel), nullptr, nullptr);
    slot(kCtlSelectSlot, Context::LEVEL_CTLSELECT, bind(&MainMenu::ctlSelectPanel), nullptr, nullptr);
    slot(kCtlSelect1Slot, Context::LEVEL_CTLSELECT1, bind(&MainMenu::ctlSelect1Panel), nullptr, nullptr);
    slot(kCtlHelpSlot, Context::LEVEL_CTLHELP, bind(&MainMenu::ctlHelpPanel), nullptr, nullptr);
    slot(kSkillSlot, Context::LEVEL_SKILL, bind(&MainMenu::ctlSkillPanel), bind(&MainMenu::ctlSkillPanelUpdate),
         nullptr);
    slot(kExitSlot, Context::LEVEL_EXIT, bind(&MainMenu::exitPanel), nullptr, nullptr);
    slot(kReview1Slot, Context::LEVEL_REVIEW1, bind(&MainMenu::review1Panel), nullptr, nullptr);
    slot(kReview2Slot, Context::LEVEL_REVIEW2, bind(&MainMenu::review2Panel), nullptr, nullptr);
    slot(kReview3Slot, Context::LEVEL_REVIEW3, bind(&MainMenu::review3Panel), nullptr, nullptr);

    // An empty handle makes update() build the model picked now instead of keeping one from an
    // earlier screen.
    ctx->model = {};
    ctx->getProperLandscape();
    ctx->instantiateLandscape();
    const std::shared_ptr<GameItem> shownModel = ctx->getModelGameItem(ctx->curModel);
    const std::shared_ptr<GameItem> shownField = ctx->getLandGameItem(ctx->curLandscape);
    pf::Log::info("Main menu: model=" + (shownModel ? shownModel->title : std::string("none")) +
                  " field=" + (shownField ? shownField->title : std::string("none")));
    if (auto* render = engine().module<pf::RenderWorld>()) {
        render->settings().ambientMode = pf::AmbientMode::Flat;
        render->settings().ambientLight = pf::Color(kAmbientGrey, kAmbientGrey, kAmbientGrey, 1);
    }
}

void MainMenu::update() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    const float dt = engine().time().deltaTime();
    if (ctx->addMan) ctx->addMan->Update(dt, static_cast<float>(Context::LEVEL_MENU), false);
    if (const auto* input = engine().module<pf::Input>(); input != nullptr && input->getKeyDown(pf::KeyCode::Escape)) {
        // The back key leads from a sub page to the main page and from there to the exit page,
        // where it has no further effect. The frame ends here, so it neither counts nor turns the
        // model.
        if (menuState == Context::LEVEL_MENU)
            menuState = static_cast<float>(Context::LEVEL_EXIT);
        else if (menuState != Context::LEVEL_EXIT)
            menuState = static_cast<float>(Context::LEVEL_MENU);
        return;
    }
    count += 1;
    // Until count reaches kModelFrame only the pages run, so building the model does not hold up
    // the first frames of the screen. A quit request waits for the same frame.
    if (count < kModelFrame) return;
    if (!ctx->model && !modelTried_) showModel(*ctx);
    if (exitFlag) engine().requestQuit();
    turnModel(*ctx);
}

void MainMenu::showModel(Context& ctx) {
    // One attempt per screen: a model that cannot be built stays away instead of being rebuilt (and its
    // failure logged) on every frame.
    modelTried_ = true;
    pf::Log::info("load the model");
    ctx.instantiateModel();
    pf::Node* model = ctx.model.get();
    if (model == nullptr) {
        pf::Log::warning("Main menu: the model could not be built; it is not tried again on this screen");
        return;
    }
    // The model is only on display: kinematic keeps physics from moving it, and sound is muted
    // both at the node's own source and in the model control.
    if (auto* body = model->getComponent<pf::RigidBody>()) body->setKinematic(true);
    if (auto* sound = model->getComponent<pf::AudioSource>()) sound->setMute(true);
    if (ModelControl* control = ctx.getModelControl()) control->muteSound(1);
}

void MainMenu::turnModel(Context& ctx) {
    pf::Node* object = ctx.modelObject.get();
    if (object == nullptr || !ctx.model) return;
    // This node is the one the sky is drawn around, and it aims one unit above the model's origin.
    // The turn is scaled by the frame time, so its speed does not depend on the frame rate:
    // rotSpeed 30 and a frame of 0.02 s turn it by 0.6.
    node().lookAt(object->localPosition() + pf::Vec3(0, 1, 0));
    object->rotate(pf::Vec3(0, ctx.rotSpeed * engine().time().deltaTime(), 0));
}

void MainMenu::onPreCull() {
    if (const Context* ctx = Context::getContext()) menuSky.step(engine(), *ctx, &node());
}

void MainMenu::onGui() {
    if (!ui_ || mn_.empty()) return;
    const pf::ScreenMetrics& screen = engine().screen();
    // Pages are laid out for one screen size, so a new size closes and rebuilds them. resizing_ is
    // true only while these closes run, which sets them apart from a page being left.
    if (screen.width != scrW || screen.height != scrH) {
        // A width of 0 keeps the previous ratio instead of dividing by zero; 1600 by 900 gives
        // 0.5625.
        if (screen.width > 0) sRatio = static_cast<float>(screen.height) / static_cast<float>(screen.width);
        scrW = screen.width;
        scrH = screen.height;
        resizing_ = true;
        for (const auto& p : mn_)
            if (p) p->update(0);  // closes the open page; it is built again below at the new size
        resizing_ = false;
    }
    if (const Context* c = context(); c != nullptr && c->enableReveiwPrompt == 1) reviewTestNew();
    tickPages();
    Context* ctx = Context::getContext();
    if (ctx == nullptr) return;
    // Another screen can ask for a sub page here, as ControllerMenu does after saving. The request
    // is cleared at once so that it works only once, and since the pages were ticked above, it
    // opens on the next pass.
    if (ctx->mainMenuSubmenu > 0) {
        menuState = static_cast<float>(ctx->mainMenuSubmenu);
        ctx->mainMenuSubmenu = 0;
    }
    // Comes after the sub page request and so wins over it. While the flag stays 1, the exit page
    // is selected again on each pass.
    if (ctx->exitFlag == 1) menuState = static_cast<float>(Context::LEVEL_EXIT);
    const int state = static_cast<int>(menuState);
    const bool controlsPage = state == Context::LEVEL_CTLSETUP || state == Context::LEVEL_CTLMODE ||
                              state == Context::LEVEL_CTLSELECT || state == Context::LEVEL_CTLHELP ||
                              state == Context::LEVEL_SKILL;
    // The stick display is switched off on pages not listed above, so whatever way a controls page
    // is left, it does not stay on.
    if (!controlsPage) ctx->showControlSticks = 0;
}

void MainMenu::tickPages() {
    // menuState is read for each slot, so a change made by one page already counts for the later
    // slots of the same pass.
    for (int slot = kMainSlot; slot <= kLastSlot; ++slot)
        if (UIMenu* p = page(slot)) p->update(static_cast<int>(menuState));
}

// --- main page -------------------------------------------------------------------------------------

void MainMenu::mainPanel(UIMenu& p) {
    Context::ScreenVisit("MainPanel", std::nullopt);
    Context* ctx = context();
    if (ctx == nullptr) return;
    // Done on each build of the page, since the model or game mode may have changed since the
    // camera was chosen. The result is written back, so the label below and the flight use the
    // same camera.
    ctx->camMode = normalisedCamMode(ctx->camMode, ctx->getGX().gameMode, pickedKind(*ctx));
    const std::shared_ptr<GameItem> model = ctx->getModelGameItem(ctx->curModel);
    const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape);
    const std::string modelTitle = model ? model->title : "";
    const std::string fieldTitle = field ? field->title : "";
    const std::array<const std::string*, 8> camNames = {&ctx->camMode1, &ctx->camMode2, &ctx->camMode3, &ctx->camMode4,
                                                        &ctx->camMode5, &ctx->camMode6, &ctx->camMode7, &ctx->camMode8};
    const int cam = static_cast<int>(ctx->camMode);
    // Camera modes count from 1 and the array from 0: mode 3 shows camMode3. A mode outside 1 to 8
    // leaves the name empty rather than reading past the array.
    const std::string camName = cam >= 1 && cam <= 8 ? *camNames[static_cast<std::size_t>(cam - 1)] : "";
    const std::string windName = ctx->curWind >= 0 && static_cast<std::size_t>(ctx->curWind) < ctx->wName.size()
                                     ? ctx->wName[static_cast<std::size_t>(ctx->curWind)]
                                     : "";
    // The action only sets menuState; the page opens when the pages are ticked next. visit is kept
    // as a bare pointer, so it has to be a literal or other text that outlives the button.
    const auto goTo = [this](int state, const char* visit) {
        return [this, state, visit] {
            Context::ScreenVisit(visit, std::nullopt);
            menuState = static_cast<float>(state);
        };
    };
    add(p, ui_->CreateButton(0.15f, 0.25f, 0.3f, 0.1f, "button1", modelLabel(modelTitle), [this] { openBrowser(0); }));
    add(p, ui_->CreateButton(0.15f, 0.40f, 0.3f, 0.1f, "button2", "Camera: " + camName,
                             goTo(Context::LEVEL_CAMERA, "Camera")));
    add(p, ui_->CreateButton(0.15f, 0.55f, 0.3f, 0.1f, "button2", "Controls Setup",
                             goTo(Context::LEVEL_CTLSETUP, "Controls")));
    add(p, ui_->CreateButton(0.55f, 0.25f, 0.3f, 0.1f, "button2", "Field: " + fieldTitle, [this] { openBrowser(1); }));
    add(p, ui_->CreateButton(0.55f, 0.40f, 0.3f, 0.1f, "button2", "Wind: " + windName,
                             goTo(Context::LEVEL_WEATHER, "Weather")));
    add(p, ui_->CreateButton(0.55f, 0.55f, 0.3f, 0.1f, "button2", "User Content", [this] {
        Context::ScreenVisit("Import", std::nullopt);
        if (Context* c = context()) c->loadScreen(Context::LEVEL_IMPORT);
    }));
    // The titles are captured by value because the button outlives this function's local strings.
    add(p, ui_->CreateButton(0.35f, 0.85f, 0.3f, 0.1f, "button2", "Start", [this, modelTitle, fieldTitle] {
        const std::string detail = "Play model=" + modelTitle + " land=" + fieldTitle;
        Context::ScreenVisit("Play", detail);
        if (Context* c = context()) c->loadScreen(Context::LEVEL_PLAY);
    }));
    add(p,
        ui_->CreateButton(0.35f, 0.10f, 0.3f, 0.1f, "share", "Share this app with friends!", [this] { shareApp(); }));
    addReviewButtons(p, *ctx);
}

void MainMenu::openBrowser(int type) {
    Context* ctx = context();
    if (ctx == nullptr) return;
    PurchaseMenu::type = type;
    if (type == 0) {
        const std::shared_ptr<GameItem> model = ctx->getModelGameItem(ctx->curModel);
        // The position and the list must come from the same source, since the browser uses one to
        // index the other. A missing item leaves the browser's start type as it was.
        PurchaseMenu::gInd = ctx->curModel;
        PurchaseMenu::gItems = ctx->modelItems;
        if (model) PurchaseMenu::modelTypeStart = model->mType;
        Context::ScreenVisit("ModelSelect", "curModel=" + (model ? model->title : std::string()));
    } else {
        const std::shared_ptr<GameItem> field = ctx->getLandGameItem(ctx->curLandscape);
        PurchaseMenu::gInd = ctx->curLandscape;
        PurchaseMenu::gItems = ctx->landItems;
        // The field's four flags decide the start type, and the present one is passed along as the
        // last argument.
        if (field)
            PurchaseMenu::landTypeStart =
                LevelMenu::landTypeFor(field->landPlaneFlag, field->landHeliFlag, field->landBoatFlag,
                                       field->landCarFlag, PurchaseMenu::landTypeStart);
        Context::ScreenVisit("LandSelect", "curLand=" + (field ? field->title : std::string()));
    }
    ctx->loadScreen(Context::LEVEL_PURCHASE);
}

}  // namespace rcsim
