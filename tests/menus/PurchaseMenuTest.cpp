/*
 * Checks the model browser at two levels. The PurchaseMenuRules tests feed tables of inputs to
 * static functions of PurchaseMenu and need no engine. The BrowserScreen tests run the screen
 * itself on the shipped resources: open() puts a list into both the context and the browser's
 * static fields and loads the screen, then a test presses a button, runs frames and reads labels,
 * item states or the current screen. The item pointers are shared with the lists, so a test can
 * change an item's state from outside and watch the page follow. Deletion is checked against real
 * folders below the context's data folder.
 */
#include "menus/PurchaseMenu.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

// Title and text are derived from the id, so a test can tell from the page which item is shown:
// model("plane1", 2) reads "plane1 title". The kind is the category the mdl buttons choose
// between, and the default state 1 is one that can be selected at once.
std::shared_ptr<GameItem> model(const std::string& id, int kind, float state = 1) {
    auto item = std::make_shared<GameItem>();
    item->title = id + " title";
    item->description = id + " text";
    item->productIdentifier = id;
    item->mType = kind;
    item->state = state;
    item->showState = 1;  // its picture is there: the list shows it
    return item;
}

// States 7 to 10 share the status of state 1 and differ in the action alone: 7 and 8 can be
// selected, 9 and 10 are loading. An empty action, as for 3 and 5, stands for nothing to press.
TEST(PurchaseMenuRules, StatusAndActionByItemState) {
    struct Row {
        float state;
        const char* status;
        const char* action;
    };
    const std::vector<Row> rows = {
        {1, "Status: Ready", "Select"},         {2, "Status: Downloading, Please Wait...", "Cancel"},
        {3, "Status: Coming Soon", ""},         {4, "Status: Download Failed", "Retry"},
        {5, "Status: Waiting to Download", ""}, {6, "Status: Download Cancelled", "Retry"},
        {7, "Status: Ready", "Select"},         {8, "Status: Ready", "Select"},
        {9, "Status: Ready", "Loading"},        {10, "Status: Ready", "Loading"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PurchaseMenu::statusFor(row.state), row.status) << row.state;
        EXPECT_EQ(PurchaseMenu::actionFor(row.state), row.action) << row.state;
    }
}

TEST(PurchaseMenuRules, StoredTimesReadWithoutTheLocale) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    // The three rows with 1798436468 are one instant written with different offsets: 06:41:08 at
    // +0100 and 23:41:08 of the day before at -0600 are both 05:41:08 at +0000. A malformed text
    // gives nullopt and not 0, because 0 is a valid result, as the first row shows.
    const std::vector<Row> rows = {
        {"1970-01-01T00:00:00+0000", 0},
        {"2026-12-28T05:41:08+0000", 1798436468},
        {"2026-12-28T06:41:08+0100", 1798436468},
        {"2026-12-27T23:41:08-0600", 1798436468},
        {"2024-02-29T12:00:00+0000", 1709208000},
        {"", std::nullopt},
        {"12/28/2026 05:41:08", std::nullopt},
        {"2026-12-28 05:41:08+0000", std::nullopt},
        {"2026-13-28T05:41:08+0000", std::nullopt},
        {"2026-12-28T05:41:08", std::nullopt},
        {"2026-12-28T05:4x:08+0000", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(PurchaseMenu::parseStoredTime(row.text), row.seconds) << row.text;
}

TEST(PurchaseMenuRules, StoredTimeReadsBackAndResyncsOnlyAfterMoreThanADay) {
    const std::time_t now = 1798436468;
    EXPECT_EQ(PurchaseMenu::parseStoredTime(PurchaseMenu::storedTime(now)), now);
    // The limit is exclusive: an age of exactly 86400 seconds, one day, is not yet due, and one
    // second more is. A stored text that cannot be read counts as not due.
    EXPECT_FALSE(PurchaseMenu::resyncDue(PurchaseMenu::storedTime(now - 86400), now));
    EXPECT_TRUE(PurchaseMenu::resyncDue(PurchaseMenu::storedTime(now - 86401), now));
    EXPECT_FALSE(PurchaseMenu::resyncDue("not a date", now));
}

TEST(PurchaseMenuRules, IndexesStayInsideTheShortenedList) {
    struct Row {
        int index, removed, newSize, expected;
    };
    // newSize is the length after the removal. An index above the removed one drops by one, then
    // the result is held within 0 and newSize - 1, with 0 for an empty list. So 7 with 1 removed
    // becomes 6 and is clamped to 1 in a list of two.
    const std::vector<Row> rows = {
        {0, 2, 3, 0},   // before the removed one: unchanged
        {3, 2, 3, 2},   // after it: one down
        {2, 2, 3, 2},   // on it: the next one moves in
        {3, 3, 3, 2},   // on the last one: the new last one
        {0, 0, 0, 0},   // the only one: empty list
        {7, 1, 2, 1},   // out of range before: clamped
        {-3, 0, 2, 0},  // negative: clamped
    };
    for (const Row& row : rows)
        EXPECT_EQ(PurchaseMenu::indexAfterRemoval(row.index, row.removed, row.newSize), row.expected)
            << row.index << " " << row.removed << " " << row.newSize;
}

TEST(PurchaseMenuRules, DeletionIsConfinedToTheImportedModelFolder) {
    struct Row {
        const char* folder;
        bool inside;
    };
    // The folder must lie strictly below the root: the root itself is refused with and without its
    // trailing slash. "UserModels2" shows that a shared string prefix is not enough, and the ".."
    // row shows that the path is resolved before it is compared.
    const std::vector<Row> rows = {
        {"/data/UserModels/Cub", true},
        {"/data/UserModels/Cub/", true},
        {"/data/UserModels", false},
        {"/data/UserModels/", false},
        {"/data/UserModels/../allmodels/Cub", false},
        {"/data/UserModels2/Cub", false},
        {"/data/allmodels/Cub", false},
        {"/data", false},
        {"UserModels/Cub", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PurchaseMenu::insideFolder(row.folder, "/data/UserModels"), row.inside) << row.folder;
}

/// The browser screen on the shipped resources with a list chosen by the test.
class BrowserScreen : public ::testing::Test {
protected:
    BrowserScreen() : fixture(StartupFixture::Options{.resources = sourceRoot() / "resources"}) {}

    void SetUp() override {
        fixture.markStarted();
        Context& ctx = fixture.context();
        ctx.floorObject1 = fixture.engine().module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ctx.loadContent();
        // Online since the last look: opening the browser does not rebuild the catalogue.
        ctx.internetConnect = ctx.internetConnectOld = true;
    }
    // These fields are static and outlive the fixture object, so without the reset the items of
    // one test would still be held when the next one starts.
    void TearDown() override {
        PurchaseMenu::gItems.clear();
        PurchaseMenu::gInd = 0;
        PurchaseMenu::type = 0;
    }

    // start is an index into the whole list, not into the category, and may lie outside it. The
    // list, index and category are set before the screen is loaded, so the new screen starts from
    // them; the three frames let it load and build its page.
    void open(GameItemList items, int start, int category) {
        Context& ctx = fixture.context();
        ctx.modelItems = items;
        ctx.curModel = start;
        // The move comes after modelItems has taken its copy, because items must not be read
        // afterwards. Both lists then point to the same GameItem objects.
        PurchaseMenu::gItems = std::move(items);
        PurchaseMenu::gInd = start;
        PurchaseMenu::type = 0;
        PurchaseMenu::modelTypeStart = category;
        ctx.loadScreen(Context::LEVEL_PURCHASE);
        frames(3);
    }
    void frames(int count) { fixture.runFrames(count); }

    // Looked up again on each call, because a deletion reopens the screen and a pointer kept from
    // before would then refer to the old component.
    PurchaseMenu* browser() {
        pf::Node* node = fixture.engine().find("PurchaseMenu");
        return node != nullptr ? node->getComponent<PurchaseMenu>() : nullptr;
    }
    // Throws when there is no page, so the helpers built on it end the test with a message instead
    // of following a null pointer.
    UIMenu& page() {
        UIMenu* p = browser() != nullptr ? browser()->page() : nullptr;
        if (p == nullptr) throw std::runtime_error("no browser page");
        return *p;
    }
    std::string text(const char* name) {
        pf::Text* t = page().getTextObject(name);
        return t != nullptr ? t->text() : "<none>";
    }
    std::string label(const char* name) {
        pf::Button* b = page().getButtonObject(name);
        return b != nullptr && b->label() != nullptr ? b->label()->text() : "<none>";
    }
    // Reads the node's own active flag, not that of its parents. An element that does not exist
    // counts as not shown.
    bool shown(const char* name) {
        pf::Node* node = page().getObject(name);
        return node != nullptr && node->activeSelf();
    }
    // Calls the click handlers directly, without touch input or hit test, so a press needs no
    // laid-out screen. What it changes on the page is read after a frame has run. The ASSERT
    // leaves this helper, not the calling test.
    void press(const char* name) {
        pf::Button* button = page().getButtonObject(name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick().invoke(*button);
    }
    bool onMainMenu() { return fixture.engine().module<pf::Screens>()->current() == Context::LEVEL_MENU; }

    /// An imported model whose folder exists below the data folder's "UserModels".
    std::shared_ptr<GameItem> imported(const std::string& id) {
        const fs::path folder = fs::path(fixture.context().apath) / "UserModels" / id;
        fs::create_directories(folder);
        // The temporary stream is closed at the end of the statement, so the file is on disk
        // before the item is used. It also makes the folder non-empty, so deleting the model has
        // to remove contents too.
        std::ofstream(folder / "params.txt") << "modelType 1\n";
        auto item = model(id, 2);
        item->importedContent = 1;
        item->productLocation = folder.string();
        return item;
    }

    StartupFixture fixture;
};

TEST_F(BrowserScreen, StepsThroughTheModelsOfOneCategoryOnly) {
    open({model("plane1", 2), model("heli1", 1), model("plane2", 2), model("boat1", 3)}, 0, 2);
    ASSERT_NE(browser(), nullptr);
    EXPECT_EQ(text("title"), "plane1 title");
    EXPECT_EQ(text("descr"), "plane1 text");
    EXPECT_EQ(text("status"), "Status: Ready");
    EXPECT_EQ(label("buyButton"), "Select");
    EXPECT_EQ(label("mdl2"), "Planes");
    EXPECT_FALSE(shown("delete")) << "shipped models cannot be deleted";

    // Category 2 holds the list indexes 0 and 2. From 0, "next" skips the helicopter and goes to
    // 2, the second "next" wraps round to 0, and "prev" wraps back to 2.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"next", "plane2 title"}, {"next", "plane1 title"}, {"prev", "plane2 title"}};
    for (const auto& [button, title] : steps) {
        press(button);
        frames(1);
        EXPECT_EQ(text("title"), title) << button;
    }
    press("mdl3");
    frames(1);
    EXPECT_EQ(text("title"), "boat1 title");
    EXPECT_EQ(PurchaseMenu::modelType, 3);
    press("mdl1");
    frames(1);
    EXPECT_EQ(text("title"), "heli1 title");
    EXPECT_EQ(fixture.context().camMode, 1) << "leaving boats for helicopters resets the camera";
}

TEST_F(BrowserScreen, TheShownCategoryIsYellowAndTheOthersReadLikePlainButtons) {
    open({model("plane1", 2), model("boat1", 3)}, 0, 2);
    const auto labelColour = [&](const char* name) {
        const pf::Button* b = page().getButtonObject(name);
        return b != nullptr && b->label() != nullptr ? b->label()->color() : pf::Color::clear();
    };
    const pf::Button* home = page().getButtonObject("Home");
    ASSERT_TRUE(home != nullptr && home->label() != nullptr);
    // The expected plain colour is taken from the Home button instead of being written out, so the
    // category labels are held to whatever ordinary buttons use.
    const pf::Color plain = home->label()->color();
    const pf::Image* face = home->node().getComponent<pf::Image>();
    ASSERT_NE(face, nullptr);
    ASSERT_NE(plain, face->color()) << "a plain label stands out from its button";
    struct Row {
        const char* pressed;
        const char* yellow;
        std::vector<const char*> plain;
    };
    // The rows build on each other: the first checks the page as opened in category 2, the second
    // presses mdl3 and so also proves that mdl2 loses its yellow again.
    const std::vector<Row> rows = {{nullptr, "mdl2", {"mdl1", "mdl3", "mdl4"}},
                                   {"mdl3", "mdl3", {"mdl1", "mdl2", "mdl4"}}};
    for (const Row& row : rows) {
        if (row.pressed != nullptr) {
            press(row.pressed);
            frames(1);
        }
        EXPECT_EQ(labelColour(row.yellow), pf::Color(1, 0.92f, 0.016f, 1)) << row.yellow;
        for (const char* name : row.plain) EXPECT_EQ(labelColour(name), plain) << name << " after " << row.yellow;
    }
}

TEST_F(BrowserScreen, ACategoryWithoutItemsLeavesTheIndexAtZero) {
    // Opened at index 1, so the 0 expected after the switch to the empty category is a real change
    // and not the starting value.
    open({model("plane1", 2), model("plane2", 2)}, 1, 2);
    press("mdl4");
    frames(1);
    EXPECT_EQ(PurchaseMenu::curInd, 0);
    press("next");
    frames(1);
    EXPECT_EQ(PurchaseMenu::curInd, 0);
}

TEST_F(BrowserScreen, AnEmptyListShowsAnEmptyPageAndKeepsRunning) {
    // The start index 3 lies outside the empty list on purpose. The page has no elements to press,
    // so the browser's methods are called directly, and the frames afterwards show that its update
    // copes as well.
    open({}, 3, 2);
    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(page().goList.empty());
    browser()->stepOn();
    browser()->stepBack();
    browser()->changeCategory(3);
    EXPECT_FALSE(browser()->deleteItem());
    frames(2);
    EXPECT_EQ(PurchaseMenu::curInd, 0);
}

TEST_F(BrowserScreen, SelectingAReadyModelMakesItCurrentAndReturnsToTheMenu) {
    open({model("plane1", 2), model("plane2", 2)}, 0, 2);
    press("next");
    frames(1);
    press("buyButton");
    frames(3);
    EXPECT_EQ(fixture.context().curModel, 1);
    EXPECT_TRUE(onMainMenu());
}

TEST_F(BrowserScreen, SelectingADownloadedModelWaitsUntilItHasLoaded) {
    const auto item = model("plane1", 2, 8);
    open({item}, 0, 2);
    press("buyButton");
    frames(1);
    EXPECT_EQ(label("buyButton"), "Loading...");
    EXPECT_EQ(item->state, 9);
    // Going from 9 straight to 7 must not leave the screen: the browser first has to see the item
    // in state 10. The test sets the states by hand in place of the loader, with a frame after
    // each for the browser to notice.
    item->state = 7;  // not seen loading yet: stays
    frames(2);
    EXPECT_FALSE(onMainMenu());
    item->state = 10;
    frames(1);
    EXPECT_EQ(text("status"), "Status: Ready");
    item->state = 7;
    frames(3);
    EXPECT_TRUE(onMainMenu());
}

TEST_F(BrowserScreen, RetryQueuesAFailedDownloadForTheDownloadManager) {
    const auto item = model("plane1", 2, 4);
    open({item}, 0, 2);
    EXPECT_EQ(text("status"), "Status: Download Failed");
    EXPECT_EQ(label("buyButton"), "Retry");
    fixture.context().dStarted = 1;  // another transfer runs: the download manager leaves the item queued
    press("buyButton");
    frames(2);
    EXPECT_EQ(item->state, 5);
    EXPECT_EQ(text("status"), "Status: Waiting to Download");
    EXPECT_FALSE(shown("buyButton")) << "nothing to press while waiting";

    // No server listens: once free, the download manager starts the item and it fails again.
    fixture.context().dStarted = 0;
    // The frame limit keeps the test from hanging if the state never comes back to 4. The extra
    // frame after the loop lets the page pick up a state that changed late in the last one.
    for (int i = 0; i < 300 && item->state != 4; ++i) frames(1);
    frames(1);
    EXPECT_EQ(item->state, 4);
    EXPECT_EQ(text("status"), "Status: Download Failed");
    EXPECT_EQ(label("buyButton"), "Retry");
    EXPECT_TRUE(shown("buyButton"));
}

TEST_F(BrowserScreen, DeletingAnImportedModelRemovesItsFolderAndKeepsIndexesValid) {
    const auto cub = imported("Cub");
    const auto last = imported("Last");
    // "Last" has index 2 and is both shown and current. Removing it leaves two items, so both
    // indexes fall from 2 to 1, which is "Cub".
    open({model("plane1", 2), cub, last}, 2, 2);
    fixture.context().curModel = 2;
    EXPECT_TRUE(shown("delete"));
    press("delete");
    frames(3);
    EXPECT_FALSE(fs::exists(last->productLocation));
    EXPECT_TRUE(fs::exists(cub->productLocation));
    const Context& ctx = fixture.context();
    ASSERT_EQ(ctx.modelItems.size(), 2u);
    EXPECT_EQ(ctx.curModel, 1) << "the current model was the deleted last one";
    EXPECT_EQ(PurchaseMenu::curInd, 1);
    ASSERT_NE(browser(), nullptr) << "the browser reopened";
    EXPECT_EQ(text("title"), "Cub title");
}

TEST_F(BrowserScreen, DeletingTheOnlyImportedModelLeavesAnEmptyList) {
    const auto cub = imported("Cub");
    open({cub}, 0, 2);
    press("delete");
    frames(3);
    EXPECT_FALSE(fs::exists(cub->productLocation));
    EXPECT_TRUE(fixture.context().modelItems.empty());
    EXPECT_EQ(fixture.context().curModel, 0);
    ASSERT_NE(browser(), nullptr);
    EXPECT_TRUE(page().goList.empty());
}

TEST_F(BrowserScreen, DeleteRefusesAnythingOutsideTheImportedModelFolder) {
    const fs::path data = fixture.context().apath;
    struct Row {
        const char* name;
        fs::path folder;
        float importedContent;
    };
    // The first three rows are marked as imported but have a folder that is not below
    // "UserModels"; the last has a fitting folder but is not marked. Either condition alone must
    // be enough to refuse.
    const std::vector<Row> rows = {
        {"cache folder", data / fixture.context().appID / "Cub", 1},
        {"the imported-model folder itself", data / "UserModels", 1},
        {"climbs out", data / "UserModels" / ".." / "Other", 1},
        {"not imported", data / "UserModels" / "Cub", 0},
    };
    for (const Row& row : rows) {
        fs::create_directories(row.folder / "keep");
        auto item = model("victim", 2);
        item->importedContent = row.importedContent;
        // string() keeps the ".." as written, so the browser receives the unresolved path and has
        // to resolve it itself.
        item->productLocation = row.folder.string();
        open({model("plane1", 2), item}, 1, 2);
        ASSERT_NE(browser(), nullptr) << row.name;
        // Called directly and not through the button, so the refusal is tested in deleteItem()
        // itself, whether or not the page offers deletion for the item.
        EXPECT_FALSE(browser()->deleteItem()) << row.name;
        EXPECT_TRUE(fs::exists(row.folder / "keep")) << row.name;
        EXPECT_EQ(fixture.context().modelItems.size(), 2u) << row.name;
    }
}

}  // namespace
}  // namespace rcsim::test
