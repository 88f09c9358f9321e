#pragma once
// The context of the menu screen tests: the app's start-up on the shipped resources, taken past its staged
// start-up with the shipped catalogue read, the shipped airfield chosen and one model to fly, so a test
// opens the screen it looks at straight away. Also the look-ups on the main menu's pages and the page
// helpers every screen test shares, and the models of files the tests fly.

#include "core/StartupFixture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {
class GameItem;
class MainMenu;
class UIMenu;
}  // namespace rcsim
namespace rcsim::platform {
class Button;
}

namespace rcsim::test {

class QueuedInput;

/// The test plane made of files (tests/fixtures/model/folder), ready to fly.
std::shared_ptr<GameItem> testPlane(const std::string& folder = "testplane");
/// The shipped trainer made of files, ready to fly, listed under the product identifier.
std::shared_ptr<GameItem> shippedTrainer(const std::string& identifier);

/// A button's label text; "<none>" for no button or a button without a label.
std::string labelOf(const platform::Button* button);
/// The labels of the page's buttons in build order.
std::vector<std::string> buttonLabels(const UIMenu& page);
/// The page's first button whose label reads wanted, or null.
platform::Button* labelledButton(const UIMenu& page, std::string_view wanted);

class MenuFixture : public StartupFixture {
public:
    /// On the shipped resources, as the edition identifier (empty: the desktop all-models edition).
    explicit MenuFixture(std::string identifier = "");

    /// Skips the staged start-up, reads the shipped catalogue with the floor the start screen would have
    /// left, chooses the shipped airfield and makes model the only one to fly (null: the catalogue's models
    /// stay as they are).
    void prepare(std::shared_ptr<GameItem> model = nullptr);
    /// Loads the screen of that level and runs the frames that set it up.
    void open(int level);
    /// Feeds keys through a queued input source from now on (after the sources added before).
    void queueKeys();
    /// The back key pressed and released (two frames); needs queueKeys().
    void backKey();

    /// The main menu on the screen; throws when there is none.
    MainMenu& mainMenu();
    /// The main menu's page in that slot; throws when there is none.
    UIMenu& mainMenuPage(int slot);
    /// The slot of the main menu's open page, -1 when none is open.
    int openSlot();

private:
    QueuedInput* keys_ = nullptr;
};

}  // namespace rcsim::test
