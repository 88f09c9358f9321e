/*
 * Brings the app to a state where a menu screen can be opened, and finds pages and buttons on it.
 * A test calls prepare() first, which fills the shared Context with content, a landscape and
 * perhaps a single model; open() then loads a screen against that Context and runs frames. Page
 * look-ups go through mainMenu(), which searches the scene afresh on each call, so they work only
 * once the main menu is loaded. Key presses need queueKeys() before backKey().
 */
#include "menus/MenuFixture.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "menus/MainMenu.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/QueuedInput.h"
#include "support/SourceTree.h"

#include <stdexcept>
#include <utility>

namespace rcsim::test {

namespace {

constexpr int kSetUpFrames = 3;  ///< frames a freshly loaded screen takes to build its pages

std::shared_ptr<GameItem> modelOfFiles(std::string title, std::string identifier, const std::filesystem::path& folder,
                                       std::string dirName) {
    auto item = std::make_shared<GameItem>();
    item->title = std::move(title);
    item->productIdentifier = std::move(identifier);
    item->loadMethod = 1;
    item->localContent = 1;
    item->state = 1;
    item->mType = ModelControl::M_PLANE;
    // The path ends in a slash and leaves out the model's own directory: for the trainer it is
    // ".../resources/models/", with "Trainer" kept apart in modelDirName.
    item->appDataPath = folder.string() + "/";
    item->modelDirName = std::move(dirName);
    return item;
}

}  // namespace

std::shared_ptr<GameItem> testPlane(const std::string& folder) {
    return modelOfFiles("Test plane", "testplane", sourceRoot() / "tests" / "fixtures" / "model", folder);
}

std::shared_ptr<GameItem> shippedTrainer(const std::string& identifier) {
    return modelOfFiles("Trainer", identifier, sourceRoot() / "resources" / "models", "Trainer");
}

std::string labelOf(const platform::Button* button) {
    return button != nullptr && button->label() != nullptr ? button->label()->text() : "<none>";
}

std::vector<std::string> buttonLabels(const UIMenu& page) {
    std::vector<std::string> out;
    // Empty handles and nodes without a button add nothing, so an index in the result need not
    // match one in goList.
    for (const platform::Handle<platform::Node>& node : page.goList)
        if (const auto* b = node ? node->getComponentInChildren<platform::Button>() : nullptr)
            out.push_back(labelOf(b));
    return out;
}

platform::Button* labelledButton(const UIMenu& page, std::string_view wanted) {
    for (const platform::Handle<platform::Node>& node : page.goList) {
        platform::Button* b = node ? node->getComponentInChildren<platform::Button>() : nullptr;
        if (b != nullptr && labelOf(b) == wanted) return b;
    }
    return nullptr;
}

MenuFixture::MenuFixture(std::string identifier)
    : StartupFixture(Options{.resources = sourceRoot() / "resources", .identifier = std::move(identifier)}) {}

void MenuFixture::prepare(std::shared_ptr<GameItem> model) {
    markStarted();
    Context& c = context();
    c.floorObject1 = engine().module<platform::Resources>()->load<platform::Prefab>("landscapes/Common/Floor");
    c.loadContent();
    c.curLandscape = 0;
    // Index 0 stays chosen if no item matches; if several match, the last one wins.
    for (std::size_t i = 0; i < c.landItems.size(); ++i)
        if (c.landItems[i]->productIdentifier == "airfield1") c.curLandscape = static_cast<int>(i);
    if (!model) return;
    // The whole list is replaced, so 0 is the only valid curModel afterwards.
    c.modelItems = {std::move(model)};
    c.curModel = 0;
}

void MenuFixture::open(int level) {
    context().loadScreen(level);
    runFrames(kSetUpFrames);
}

void MenuFixture::queueKeys() {
    auto keys = std::make_unique<QueuedInput>();
    // The raw pointer must be taken before the move, which leaves the unique_ptr empty; keys_ does
    // not own the source.
    keys_ = keys.get();
    engine().module<platform::Input>()->addSource(std::move(keys));
}

void MenuFixture::backKey() {
    if (keys_ == nullptr) throw std::logic_error("backKey needs queueKeys first");
    keys_->next = {platform::InputEvent::keyDown(platform::KeyCode::Escape)};
    // A frame runs between the two assignments to next, so the press isn't overwritten by the
    // release.
    runFrames(1);
    keys_->next = {platform::InputEvent::keyUp(platform::KeyCode::Escape)};
    runFrames(1);
}

MainMenu& MenuFixture::mainMenu() {
    platform::Node* node = engine().find("Camera");
    MainMenu* m = node != nullptr ? node->getComponent<MainMenu>() : nullptr;
    if (m == nullptr) throw std::runtime_error("no main menu");
    return *m;
}

UIMenu& MenuFixture::mainMenuPage(int slot) {
    UIMenu* p = mainMenu().page(slot);
    if (p == nullptr) throw std::runtime_error("no page in slot " + std::to_string(slot));
    return *p;
}

int MenuFixture::openSlot() {
    // The search starts at slot 1, so slot 0 is not looked at; with several pages open the lowest
    // slot is returned.
    for (int slot = 1; slot <= MainMenu::kLastSlot; ++slot)
        if (mainMenu().page(slot) != nullptr && mainMenu().page(slot)->state == 1) return slot;
    return -1;
}

}  // namespace rcsim::test
