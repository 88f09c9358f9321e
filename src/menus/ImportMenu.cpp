/*
 * Takes an address from an input field, runs one import job for it and follows the job to its end.
 * importPressed() checks the text and starts the job; onGui() then updates the page, whose
 * tickPage() polls the job and passes a finished one to jobDone(). myJob_ is the shared state:
 * while it is set no second job starts, and jobDone() clears it. A success hands the model list to
 * PurchaseMenu and changes the screen, a failure leaves the page ready for another try.
 */
#include "menus/ImportMenu.h"

#include "core/AddManager.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/Job.h"
#include "core/UIMenu.h"
#include "core/UIUtil.h"
#include "menus/PurchaseMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace rcsim {
namespace {

// The page finds its widgets again by these names, so creation and look-up must use the same
// constants.
constexpr const char* kInputName = "urlInput";
constexpr const char* kImportName = "Import";
constexpr const char* kStatusName = "text3";

std::string number(float value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

ImportMenu::ImportMenu() = default;
ImportMenu::~ImportMenu() = default;

std::unique_ptr<pf::Component> ImportMenu::clone() const {
    // Only the two addresses are carried over; the job, the pages and the ticker of the copy start
    // fresh.
    auto copy = std::make_unique<ImportMenu>();
    copy->makerSite = makerSite;
    copy->instructionsPage = instructionsPage;
    return copy;
}

Context* ImportMenu::context() const {
    return Context::getContext(const_cast<ImportMenu*>(this)->engine());
}

std::string ImportMenu::trimmed(std::string_view text) {
    // Works on the view and copies only what is left: "\t abc \n" gives "abc", and text made of
    // blanks alone gives an empty string without reading past either end.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool ImportMenu::isWebAddress(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// --- lifecycle -------------------------------------------------------------------------------------

void ImportMenu::start() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    ctx->instantiateLandscape();
    if (pf::Node* model = ctx->modelObject.get()) {
        // A model taken over from the previous screen is made kinematic, so that physics no longer
        // moves it, and is silenced.
        if (auto* body = model->getComponent<pf::RigidBody>()) body->setKinematic(true);
        if (auto* audio = model->getComponent<pf::AudioSource>()) audio->setMute(true);
    }
    pf::Log::info("MainMenu PurchaseMenu.modelTypeStart=" + number(static_cast<float>(PurchaseMenu::modelTypeStart)) +
                  " PurchaseMenu.landTypeStart=" + number(static_cast<float>(PurchaseMenu::landTypeStart)));
    ui_ = std::make_unique<UIUtil>(engine());
    // On a positive state no page is made. page() then returns null, and onGui() and the button
    // actions do nothing.
    if (const float state = ui_->CreateUI(); state > 0) {
        pf::Log::warning("Unable to init UI - state=" + number(state));
        ui_.reset();
        return;
    }
    pf::Log::info("UI Created");
    mn_.clear();
    mn_.resize(kMenuNum);
    // Only the first slot is filled, the one page() returns. Its id 1 has to match menuState,
    // which is set to 1 below and passed to the page by onGui().
    mn_[0] = std::make_unique<UIMenu>(
        1, [this](UIMenu& p) { buildPage(p); }, [this](UIMenu& p) { tickPage(p); }, nullptr);
    menuState = 1;
}

void ImportMenu::update() {
    Context* ctx = context();
    if (ctx == nullptr) return;
    if (ctx->addMan) ctx->addMan->Update(engine().time().deltaTime(), static_cast<float>(Context::LEVEL_PLAY), false);
    if (const auto* input = engine().module<pf::Input>(); input != nullptr && input->getKeyDown(pf::KeyCode::Escape)) {
        pf::Log::info("esc to main");
        ctx->loadScreen(Context::LEVEL_MENU);
    }
}

void ImportMenu::onPreCull() {
    if (const Context* ctx = context()) menuSky.step(engine(), *ctx, engine().findWithTag("MainCamera"));
}

void ImportMenu::onGui() {
    if (context() == nullptr) return;
    if (UIMenu* p = page()) p->update(static_cast<int>(menuState));
}

// --- page ------------------------------------------------------------------------------------------

void ImportMenu::buildPage(UIMenu& p) {
    const auto add = [&p](pf::Node* node) {
        if (node != nullptr) p.goList.push_back(node->handle());
    };
    add(ui_->CreateImage(0.05f, 0.05f, 0.9f, 0.25f, std::nullopt, nullptr));
    add(ui_->CreateText(0.05f, 0.06f, 0.9f, 0.15f, "toptext", "New models are made with the RC Model Maker."));
    add(ui_->CreateButton(0.3f, 0.2f, 0.4f, 0.08f, "topbutton", "RC Model Maker",
                          [this] { urlOpener.open(makerSite); }));
    add(ui_->CreateImage(0.05f, 0.35f, 0.9f, 0.25f, std::nullopt, nullptr));
    add(ui_->CreateText(0.05f, 0.36f, 0.9f, 0.15f, std::nullopt,
                        "Importing extra models is easy, just read the instructions:"));
    add(ui_->CreateButton(0.3f, 0.5f, 0.4f, 0.08f, std::nullopt, "Import Models Instructions", [this] {
        Context::ScreenVisit("Import:ModelsURL", std::nullopt);
        urlOpener.open(instructionsPage);
    }));
    add(ui_->CreateText(0.05f, 0.65f, 0.9f, 0.1f, kStatusName, "Import Models:"));
    add(ui_->CreateInput(0.1f, 0.76f, 0.8f, 0.06f, kInputName, nullptr, kPlaceholder, nullptr));
    add(ui_->CreateButton(0.1f, 0.85f, 0.2f, 0.08f, std::nullopt, "Back", [this] {
        if (Context* ctx = context()) ctx->loadScreen(Context::LEVEL_MENU);
    }));
    add(ui_->CreateButton(0.7f, 0.85f, 0.2f, 0.08f, kImportName, "Import", [this] { importPressed(); }));
}

void ImportMenu::setImportInteractable(bool interactable) {
    if (UIMenu* p = page())
        if (pf::Button* button = p->getButtonObject(kImportName)) button->setInteractable(interactable);
}

void ImportMenu::resetField() {
    pf::Log::info("clear intext");
    UIMenu* p = page();
    pf::Node* node = p != nullptr ? p->getObject(kInputName) : nullptr;
    auto* field = node != nullptr ? node->getComponentInChildren<pf::InputField>() : nullptr;
    if (field == nullptr) return;
    field->setText("");
    // The placeholder need not be a text, hence the cast. One on a node named "Placeholder" gets
    // the prompt back, one with another node name is blanked.
    if (auto* placeholder = dynamic_cast<pf::Text*>(field->placeholder()))
        placeholder->setText(placeholder->node().name() == "Placeholder" ? kPlaceholder : "");
}

void ImportMenu::importPressed() {
    UIMenu* p = page();
    pf::Node* node = p != nullptr ? p->getObject(kInputName) : nullptr;
    auto* field = node != nullptr ? node->getComponentInChildren<pf::InputField>() : nullptr;
    if (field == nullptr) return;
    Context::ScreenVisit("Import:ImportField", field->text());
    // Trimmed before the check, because a blank or line end pasted in front of the address would
    // make the prefix test fail.
    const std::string text = trimmed(field->text());
    pf::Log::info("intext=" + field->text());
    // There are three outcomes: a malformed address is reported, a good one starts a job if none
    // is running, and a good one during a running job is dropped. The field is cleared in all
    // three.
    if (!isWebAddress(text)) {
        p->setTText(kStatusName, "Malformed URL: " + text);
        pf::Log::info("intext not start with http or https");
    } else if (!myJob_) {
        pf::Log::info("load " + text);
        loadtext = "Loading: " + text;
        setImportInteractable(false);
        myJob_ = std::make_unique<Job>();
        // The address is set before Start(), since the job runs on its own thread from then on.
        myJob_->url = text;
        myJob_->Start();
    }
    resetField();
}

void ImportMenu::tickPage(UIMenu& p) {
    Context* ctx = context();
    if (ctx == nullptr || !myJob_) return;
    // jobDone() destroys the job and may change the screen, so the tick must end here and not go
    // on to overwrite the status text.
    if (myJob_->Finish()) {
        jobDone(*ctx, p);
        return;
    }
    // The number counts page ticks, not time or progress: at i1 = 5 the status ends in " <5>".
    p.setTText(kStatusName, loadtext + " <" + pf::TextNumbers::format(i1) + ">");
    ++i1;
}

void ImportMenu::jobDone(Context& ctx, UIMenu& p) {
    // Read before the reset, which destroys the job. Clearing myJob_ is also what lets
    // importPressed() start the next one.
    const float code = myJob_->retCode;
    pf::Log::info("load retCode=" + number(code));
    myJob_.reset();
    if (code != 0) {
        p.setTText(kStatusName, "Error loading");
        // Only the failure path enables the button again, because a success leaves this screen.
        setImportInteractable(true);
        return;
    }
    // The rescan puts the imported models in front of the list: open on the first of them.
    int shown = 0;
    // Empty entries are skipped. If the first item is not imported and the next two are, shown
    // becomes 1; if none is, it stays 0.
    for (std::size_t i = 0; i < ctx.modelItems.size(); ++i)
        if (ctx.modelItems[i] && ctx.modelItems[i]->importedContent == 1) {
            shown = static_cast<int>(i);
            break;
        }
    // gInd is an index into gItems, so both have to come from the same list, and all of this must
    // be set before the browser screen is loaded.
    PurchaseMenu::gItems = ctx.modelItems;
    PurchaseMenu::type = 0;
    PurchaseMenu::gInd = shown;
    const std::shared_ptr<GameItem> item = ctx.getModelGameItem(shown);
    // A type outside 1 to 4 leaves the browser's start type as it was.
    if (item && item->mType >= 1 && item->mType <= 4) PurchaseMenu::modelTypeStart = item->mType;
    ctx.loadScreen(Context::LEVEL_PURCHASE);
}

}  // namespace rcsim
