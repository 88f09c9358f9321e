#include "play/LevelMenu.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".");
}

/// The test plane made of files, as the catalogue lists an imported model.
std::shared_ptr<GameItem> testPlane() {
    auto item = std::make_shared<GameItem>();
    item->title = "Test plane";
    item->productIdentifier = "testplane";
    item->loadMethod = 1;
    item->localContent = 1;
    item->mType = ModelControl::M_PLANE;
    item->appDataPath = (sourceRoot() / "tests" / "fixtures" / "model").string() + "/";
    item->modelDirName = "testplane";
    return item;
}

/// The play screen with the test plane on the shipped airfield, set up by its first frames.
class PlayScreen : public ::testing::Test {
protected:
    explicit PlayScreen(fs::path resources = sourceRoot() / "resources")
        : fixture(StartupFixture::Options{.resources = std::move(resources)}) {}

    void SetUp() override {
        fixture.markStarted();
        Context& ctx = fixture.context();
        // The start screen's context carries the floor; this one is made without that screen.
        ctx.floorObject1 = fixture.engine().module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ctx.loadContent();
        ctx.curLandscape = 0;
        for (std::size_t i = 0; i < ctx.landItems.size(); ++i)
            if (ctx.landItems[i]->productIdentifier == "airfield1") ctx.curLandscape = static_cast<int>(i);
        ctx.modelItems = {testPlane()};
        ctx.curModel = 0;
        ctx.loadScreen(Context::LEVEL_PLAY);
        frames(3);
    }

    void frames(int count) { fixture.runFrames(count); }
    void runSeconds(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    LevelMenu* menu() {
        pf::Node* node = fixture.engine().find("Controller2");
        return node != nullptr ? node->getComponent<LevelMenu>() : nullptr;
    }
    UIMenu& page(int slot) {
        UIMenu* p = menu() != nullptr ? menu()->page(slot) : nullptr;
        if (p == nullptr) throw std::runtime_error("no page in slot " + std::to_string(slot));
        return *p;
    }
    std::string label(int slot, const char* name) {
        pf::Button* button = page(slot).getButtonObject(name);
        return button != nullptr && button->label() != nullptr ? button->label()->text() : "<none>";
    }
    std::string text(int slot, const char* name) {
        pf::Text* t = page(slot).getTextObject(name);
        return t != nullptr ? t->text() : "<none>";
    }
    /// Presses the page's button with that label (for buttons without a name of their own).
    void pressLabelled(int slot, const std::string& wanted) {
        for (const pf::Handle<pf::Node>& node : page(slot).goList) {
            pf::Button* button = node ? node->getComponentInChildren<pf::Button>() : nullptr;
            if (button != nullptr && button->label() != nullptr && button->label()->text() == wanted) {
                button->onClick().invoke(*button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << wanted;
    }
    void press(int slot, const char* name) {
        pf::Button* button = page(slot).getButtonObject(name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick().invoke(*button);
    }
    pf::Time& time() { return fixture.engine().time(); }

    static constexpr float kFrame = 1.0f / 60;  ///< the fixture's frame length
    StartupFixture fixture;
};

TEST_F(PlayScreen, APlaneMadeOfFilesOpensWithItsHudReadoutsAndHelp) {
    LevelMenu* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->inited, 1);
    EXPECT_EQ(m->mode, LevelMenu::MODE_FILES);
    ASSERT_TRUE(m->mc) << "the model was built";
    EXPECT_EQ(page(LevelMenu::kHudSlot).state, 1);
    EXPECT_EQ(page(LevelMenu::kReadoutSlot).state, 1);
    EXPECT_EQ(page(LevelMenu::kHelpSlot).state, 1);
    EXPECT_EQ(page(LevelMenu::kShowSlot).state, 0);

    struct Row {
        const char* name;
        std::string expected;
    };
    const Context& ctx = fixture.context();
    const std::vector<Row> rows = {
        {"sticks", ctx.showControlSticks == 0 ? "NoStks" : "Stks"},
        {"help", "Help:On"},
        {"bl1", "Home"},
        {"bl2", "Reset"},
        {"br1", "Gear:On"},  // non-helicopter models start with throttle hold on
        {"br2", "Flaps:Off"},
        {"br3", "Smoke:Off"},
    };
    for (const Row& row : rows) EXPECT_EQ(label(LevelMenu::kHudSlot, row.name), row.expected) << row.name;
    EXPECT_NE(page(LevelMenu::kHudSlot).getObject("cam"), nullptr) << "the close-up toggle";
    EXPECT_EQ(page(LevelMenu::kHudSlot).getObject("btr1"), nullptr) << "no transformation switches";
    EXPECT_EQ(text(LevelMenu::kReadoutSlot, "Height").rfind("H: ", 0), 0u);
}

TEST_F(PlayScreen, HideAndShowSwapTheHudAndTheHelpButtonReopensThePanelForAMinute) {
    LevelMenu& m = *menu();
    pressLabelled(LevelMenu::kHudSlot, "Hide");
    frames(1);
    EXPECT_EQ(m.showMenuFlag, 1);
    EXPECT_EQ(m.mainMenuFlag, 0);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0);
    EXPECT_EQ(page(LevelMenu::kHudSlot).state, 0) << "the HUD closed";
    pressLabelled(LevelMenu::kShowSlot, "Show");
    frames(1);
    EXPECT_EQ(m.mainMenuFlag, 1);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0) << "the help panel stays closed";

    press(LevelMenu::kHudSlot, "help");
    EXPECT_EQ(m.ctrlHelpPanelFlag, 1);
    EXPECT_FLOAT_EQ(m.showHelpTimer, LevelMenu::kHelpReopenTime);
    frames(1);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "help"), "Help:On");
    press(LevelMenu::kHudSlot, "help");
    frames(2);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "help"), "Help:Off");
}

TEST_F(PlayScreen, TheHelpPanelClosesByItselfAfterTenSeconds) {
    LevelMenu& m = *menu();
    runSeconds(9.5f);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 1);
    runSeconds(1.0f);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0);
    frames(1);
    EXPECT_EQ(page(LevelMenu::kHelpSlot).state, 0);
}

TEST_F(PlayScreen, ACrashKeepsTheHudForTwoSecondsThenShowsTheCrashPageAndFreezesAtThree) {
    LevelMenu& m = *menu();
    ModelControl& model = *m.mc.get();
    model.modelCrashFlag = 1;
    frames(1);
    EXPECT_EQ(model.modelCrashFlag, 2) << "handled once";
    EXPECT_GE(m.time, 0);
    runSeconds(1.8f);
    EXPECT_EQ(m.afterCrashMenuFlag, 0);
    EXPECT_EQ(page(LevelMenu::kHudSlot).state, 1);
    runSeconds(0.4f);
    frames(1);
    EXPECT_EQ(m.afterCrashMenuFlag, 1);
    EXPECT_EQ(m.mainMenuFlag, 0);
    EXPECT_EQ(page(LevelMenu::kCrashSlot).state, 1);
    EXPECT_EQ(text(LevelMenu::kCrashSlot, "crash"), "Crash!");
    EXPECT_EQ(label(LevelMenu::kCrashSlot, "b1"), "Try Another Model");
    EXPECT_EQ(label(LevelMenu::kCrashSlot, "b3"), "Reset");
    EXPECT_EQ(label(LevelMenu::kCrashSlot, "b2"), "Try Another Field");
    EXPECT_FLOAT_EQ(time().timeScale(), 1);
    runSeconds(1.0f);
    EXPECT_FLOAT_EQ(time().timeScale(), 0) << "frozen after 3 s";
    const float stopped = m.time;
    frames(5);
    EXPECT_FLOAT_EQ(m.time, stopped) << "the crash clock stands still with the game";
}

TEST_F(PlayScreen, FreezingMutesAndStopsTimeOnceAndResumingUndoesIt) {
    LevelMenu& m = *menu();
    m.modelFreese(1);
    EXPECT_TRUE(m.frState);
    EXPECT_FLOAT_EQ(time().timeScale(), 0);
    time().setTimeScale(0.5f);
    m.modelFreese(1);  // already frozen: nothing changes
    EXPECT_FLOAT_EQ(time().timeScale(), 0.5f);
    m.modelFreese(0);
    EXPECT_FALSE(m.frState);
    EXPECT_FLOAT_EQ(time().timeScale(), 1);
}

TEST_F(PlayScreen, SmokeStepsThroughItsSettingsAndWraps) {
    LevelMenu& m = *menu();
    ModelControl& model = *m.mc.get();
    model.smokeFlag = 0;
    const std::vector<std::string> labels = {"Smoke:1", "Smoke:2", "Smoke:Off", "Smoke:1"};
    for (const std::string& expected : labels) {
        press(LevelMenu::kHudSlot, "br3");
        frames(1);
        EXPECT_EQ(label(LevelMenu::kHudSlot, "br3"), expected);
    }
}

TEST_F(PlayScreen, TryAnotherFieldOpensTheBrowserOnTheFieldList) {
    Context& ctx = fixture.context();
    LevelMenu& m = *menu();
    m.mc.get()->modelCrashFlag = 1;
    runSeconds(2.2f);
    press(LevelMenu::kCrashSlot, "b2");
    frames(1);
    EXPECT_EQ(PurchaseMenu::type, 1);
    EXPECT_EQ(PurchaseMenu::gInd, ctx.curLandscape);
    EXPECT_EQ(PurchaseMenu::gItems.size(), ctx.landItems.size());
    EXPECT_NE(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_PLAY) << "the play screen was left";
}

/// The shipped resources without the interface templates: the play screen cannot build its canvas.
fs::path resourcesWithoutUi(const TempDir& dir) {
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceRoot() / "resources"))
        if (entry.path().filename() != "UI")
            fs::create_directory_symlink(entry.path(), dir / entry.path().filename().string());
    return dir.path();
}

class PlayScreenWithoutUi : public PlayScreen {
protected:
    PlayScreenWithoutUi() : PlayScreen(resourcesWithoutUi(holder)) {}
    static inline TempDir holder;
};

TEST_F(PlayScreenWithoutUi, AFailedInterfaceLeavesTheModelFlyingAndIsNotSetUpAgain) {
    LevelMenu& m = *menu();
    EXPECT_EQ(m.ui(), nullptr);
    EXPECT_EQ(m.inited, 0);
    pf::Node* model = fixture.context().model.get();
    ASSERT_NE(model, nullptr) << "the model was built before the interface failed";
    frames(30);
    EXPECT_EQ(fixture.context().model.get(), model) << "not built a second time";
    EXPECT_EQ(m.page(LevelMenu::kHudSlot), nullptr);
}

TEST(LevelMenuRules, LayoutModesFollowTheLoadMethodConversionSubTypeAndGame) {
    struct Row {
        float loadMethod;
        int transState;
        float subType;
        int game;
        float boats;
        int mode;
    };
    const std::vector<Row> rows = {
        {1, 0, 0, Context::G_DEFAULT, 0, LevelMenu::MODE_FILES},
        {1, 0, 0, Context::G_BALPOP2, 1, LevelMenu::MODE_FILES},  // a plain model keeps its mode on any game
        {2, 0, 2, Context::G_DEFAULT, 0, LevelMenu::MODE_DRONE},
        {1, 0, 1, Context::G_DEFAULT, 0, LevelMenu::MODE_VEHICLE},
        {1, 3, 0, Context::G_DEFAULT, 0, LevelMenu::MODE_CONVERTIBLE},
        {1, 3, 0, Context::G_BALPOP2, 0, LevelMenu::MODE_CONVERTIBLE},
        {1, 3, 0, Context::G_BALPOP2, 1, LevelMenu::MODE_SECTORS},
        {0, 0, 0, Context::G_DEFAULT, 0, LevelMenu::MODE_STOCK},
        {0, 0, 0, Context::G_BALPOP1, 0, LevelMenu::MODE_BALLOONS},
        {0, 0, 0, Context::G_BALPOP2, 0, LevelMenu::MODE_SECTORS},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LevelMenu::layoutMode(r.loadMethod, r.transState, r.subType, r.game, r.boats), r.mode)
            << "load " << r.loadMethod << " trans " << r.transState << " sub " << r.subType << " game " << r.game;
}

TEST(LevelMenuRules, ReadoutsTruncateMilesPerHourAndFeet) {
    struct Row {
        float value;
        int mph;
        int feet;
    };
    const std::vector<Row> rows = {
        {22.35f, 49, 72},  // 49.995 mph shows 49; 73.3 - 1 ft
        {0.2f, 0, 0},      // 0.2 m is below a foot once one is taken off
        {10, 22, 31},
        {0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LevelMenu::speedMph(r.value), r.mph) << r.value;
        EXPECT_EQ(LevelMenu::heightFeet(r.value), r.feet) << r.value;
    }
    EXPECT_EQ(LevelMenu::speedMph(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(LevelMenu::heightFeet(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(LevelMenu::heightFeet(-5), 0) << "below the ground probe's reach";
}

TEST(LevelMenuRules, TheFieldTabOfTheBrowserFollowsTheFieldsFlagsLaterRulesWinning) {
    struct Row {
        float plane, heli, boat, car;
        int previous;
        int tab;
    };
    const std::vector<Row> rows = {
        {1, 1, 0, 0, 9, 1}, {0, 1, 0, 0, 9, 2}, {0, 0, 1, 0, 9, 3},
        {0, 0, 1, 1, 9, 4}, {0, 0, 0, 1, 9, 4}, {1, 0, 1, 0, 9, 3},
    };
    for (const Row& r : rows)
        EXPECT_EQ(LevelMenu::landTypeFor(r.plane, r.heli, r.boat, r.car, r.previous), r.tab)
            << r.plane << r.heli << r.boat << r.car;
}

}  // namespace
}  // namespace rcsim::test
