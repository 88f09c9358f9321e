/*
 * Loads the real play screen in a StartupFixture and checks how LevelMenu reacts when buttons,
 * touches, crashes, balloons and courses act on it. The PlayScreen fixture picks a field and a
 * model, stores optional autopilot settings and then loads the screen; derived fixtures change
 * those choices in their constructors, which run before SetUp. A test then presses buttons through
 * their click handlers, runs whole frames so that flags turn into pages and labels, and reads back
 * the menu, the context, the receivers and the preferences. LevelMenu::bestTime and the
 * PurchaseMenu fields are static and outlive a single screen, so the game tests reset the best
 * time first. The three rule tests at the end call static functions of LevelMenu and need no
 * screen.
 */
#include "play/LevelMenu.h"

#include "aero/PhysicsProp.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "core/UIMenu.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/GateControl.h"
#include "play/SectorObject.h"
#include "play/TileObject.h"
#include "play/WorldControl.h"
#include "radio/Controller.h"
#include "radio/Joystick.h"
#include "radio/SimReceiver.h"
#include "radio/SimTransmiter.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

/// The test plane made of files, as the catalogue lists an imported model.
std::shared_ptr<GameItem> testPlane() {
    auto item = std::make_shared<GameItem>();
    item->title = "Test plane";
    item->productIdentifier = "testplane";
    // Load method 1, with no conversion and no sub-type, is what LevelMenu::layoutMode answers
    // with MODE_FILES, so the tests on this plane get the HUD of a model made of files.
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
    // A derived fixture can hand in another resource directory; the default is the shipped one.
    // The directory has to be complete when this constructor runs, because the StartupFixture is
    // built from it here.
    explicit PlayScreen(fs::path resources = sourceRoot() / "resources")
        : fixture(StartupFixture::Options{.resources = std::move(resources)}) {}

    // GoogleTest calls this once the whole object has been constructed, so modelItem,
    // storedAutopilot, fieldId and catalogueModel may still be replaced in a derived constructor
    // body. A failed ASSERT in here ends the set-up and keeps the test body from running.
    void SetUp() override {
        fixture.markStarted();
        Context& ctx = fixture.context();
        // The start screen's context carries the floor; this one is made without that screen.
        ctx.floorObject1 = fixture.engine().module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        // The field and model lists are searched and replaced below, so the content has to be
        // loaded before that.
        ctx.loadContent();
        // Index 0 is the fallback when no field matches; the assertion after the loop turns such a
        // fallback into a failure instead of letting the tests run on another field.
        ctx.curLandscape = 0;
        for (std::size_t i = 0; i < ctx.landItems.size(); ++i)
            if (ctx.landItems[i]->productIdentifier == fieldId) ctx.curLandscape = static_cast<int>(i);
        ASSERT_EQ(ctx.getLandGameItem(ctx.curLandscape)->productIdentifier, fieldId);
        if (catalogueModel.empty()) {
            // Replaces the loaded list after loadContent, so modelItem is its single entry and
            // index 0 selects it.
            ctx.modelItems = {modelItem};
            ctx.curModel = 0;
        } else {
            // Minus one means not found. It is checked right after the search, before the index
            // can be used to load a model.
            ctx.curModel = -1;
            for (std::size_t i = 0; i < ctx.modelItems.size(); ++i)
                if (ctx.modelItems[i]->productIdentifier == catalogueModel) ctx.curModel = static_cast<int>(i);
            ASSERT_GE(ctx.curModel, 0) << catalogueModel;
        }
        // Has to be written before the play screen is loaded, because the menu reads the settings
        // during set-up. The key is "AutoPilot" followed by the product identifier, the same one
        // that the stored() helper reads back.
        if (!storedAutopilot.empty())
            ctx.preferences().setString("AutoPilot" + modelItem->productIdentifier, storedAutopilot);
        ctx.loadScreen(Context::LEVEL_PLAY);
        // The screen needs a few frames before the model, the menu and its pages exist. Times
        // counted in the tests therefore start three frames, or 0.05 s, after loading.
        frames(3);
    }

    void frames(int count) { fixture.runFrames(count); }
    // Half a frame is added before truncating, so that a quotient slightly below a whole number
    // does not lose a frame. For example 0.4 s gives 24 frames and 9.5 s gives 570.
    void runSeconds(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Finds the menu anew on each call through its node's name and gives null when there is no
    // such node. Tests that dereference the result directly rely on SetUp having opened the play
    // screen.
    LevelMenu* menu() {
        pf::Node* node = fixture.engine().find("Controller2");
        return node != nullptr ? node->getComponent<LevelMenu>() : nullptr;
    }
    // Throws when the page is missing, since a reference cannot say so; GoogleTest reports the
    // exception as a failure of that test. A test that expects a missing page has to ask
    // LevelMenu::page itself.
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
        // Entries of the list may be empty handles, hence the test before each use. The search
        // returns straight after the first matching click, so the list is not touched again once
        // the handler has run and possibly changed the page.
        for (const pf::Handle<pf::Node>& node : page(slot).goList) {
            pf::Button* button = node ? node->getComponentInChildren<pf::Button>() : nullptr;
            if (button != nullptr && button->label() != nullptr && button->label()->text() == wanted) {
                button->onClick().invoke(*button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << wanted;
    }
    // The handler runs inside this call, so flags it sets can be checked at once, while labels and
    // pages need a frame more. A failed ASSERT leaves this helper but not the calling test.
    void press(int slot, const char* name) {
        pf::Button* button = page(slot).getButtonObject(name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick().invoke(*button);
    }
    pf::Time& time() { return fixture.engine().time(); }

    static constexpr float kFrame = 1.0f / 60;  ///< the fixture's frame length
    // Declared before the other members, so it is built first and destroyed last, after modelItem
    // and the strings.
    StartupFixture fixture;
    std::shared_ptr<GameItem> modelItem = testPlane();
    std::string storedAutopilot;        ///< the model's stored autopilot settings, when not empty
    std::string fieldId = "airfield1";  ///< the field chosen from the shipped catalogue
    std::string catalogueModel;         ///< when not empty, the shipped model of that id instead of modelItem
};

TEST_F(PlayScreen, APlaneMadeOfFilesOpensWithItsHudReadoutsAndHelp) {
    LevelMenu* m = menu();
    ASSERT_NE(m, nullptr);
    // Set-up completed; the counterpart is PlayScreenWithoutUi, where a failed interface leaves
    // this at 0.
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
    // The expected stick label is worked out from the context, because the user's option decides
    // how the screen starts. The other labels are fixed starting states of a plane.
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
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // "starts with". The number behind the prefix is left out because it depends on where the
    // model stands. The same idiom is used for clock texts further down.
    EXPECT_EQ(text(LevelMenu::kReadoutSlot, "Height").rfind("H: ", 0), 0u);
}

TEST_F(PlayScreen, HideAndShowSwapTheHudAndTheHelpButtonReopensThePanelForAMinute) {
    LevelMenu& m = *menu();
    pressLabelled(LevelMenu::kHudSlot, "Hide");
    // The click changes flags; the frame gives the menu the chance to close one page and open the
    // other before their state is read.
    frames(1);
    EXPECT_EQ(m.showMenuFlag, 1);
    EXPECT_EQ(m.mainMenuFlag, 0);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0);
    EXPECT_EQ(page(LevelMenu::kHudSlot).state, 0) << "the HUD closed";
    pressLabelled(LevelMenu::kShowSlot, "Show");
    frames(1);
    EXPECT_EQ(m.mainMenuFlag, 1);
    // Hiding also closed the help panel, and showing the HUD does not bring it back. That makes
    // the following press of the help button an opening one.
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0) << "the help panel stays closed";

    press(LevelMenu::kHudSlot, "help");
    EXPECT_EQ(m.ctrlHelpPanelFlag, 1);
    // A panel opened by the button gets this longer time, in place of the ten seconds of the panel
    // shown at the start.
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
    // With the three frames of set-up this is 573 frames, about 9.55 s, so the panel must still be
    // open. The next second brings it to 633 frames, about 10.55 s, past the limit.
    runSeconds(9.5f);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 1);
    runSeconds(1.0f);
    EXPECT_EQ(m.ctrlHelpPanelFlag, 0);
    // The flag drops first and the page follows it, so one more frame is run before the page's
    // state is read.
    frames(1);
    EXPECT_EQ(page(LevelMenu::kHelpSlot).state, 0);
}

TEST_F(PlayScreen, ACrashKeepsTheHudForTwoSecondsThenShowsTheCrashPageAndFreezesAtThree) {
    LevelMenu& m = *menu();
    ModelControl& model = *m.mc.get();
    // Stands in for the model reporting a crash. The menu answers by raising the flag to 2, so the
    // same crash is not handled again in the next frame.
    model.modelCrashFlag = 1;
    frames(1);
    EXPECT_EQ(model.modelCrashFlag, 2) << "handled once";
    EXPECT_GE(m.time, 0);
    // Counting the frame above, 109 frames or about 1.82 s have passed here, just short of the two
    // seconds.
    runSeconds(1.8f);
    EXPECT_EQ(m.afterCrashMenuFlag, 0);
    EXPECT_EQ(page(LevelMenu::kHudSlot).state, 1);
    // With the following frame this makes 134 frames, about 2.23 s: past the two seconds for the
    // page, but short of the three at which time stops.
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
    // Frames go on running while the time scale is 0, so an unchanged value shows that the crash
    // clock runs on game time.
    const float stopped = m.time;
    frames(5);
    EXPECT_FLOAT_EQ(m.time, stopped) << "the crash clock stands still with the game";
}

TEST_F(PlayScreen, FreezingMutesAndStopsTimeOnceAndResumingUndoesIt) {
    LevelMenu& m = *menu();
    m.modelFreese(1);
    EXPECT_TRUE(m.frState);
    EXPECT_FLOAT_EQ(time().timeScale(), 0);
    // Plants a recognisable scale while the menu already counts as frozen. A second freeze that
    // acted again would write 0 over it.
    time().setTimeScale(0.5f);
    m.modelFreese(1);  // already frozen: nothing changes
    EXPECT_FLOAT_EQ(time().timeScale(), 0.5f);
    m.modelFreese(0);
    EXPECT_FALSE(m.frState);
    // Resuming sets the scale to 1; it does not bring back the 0.5 that was in force just before.
    EXPECT_FLOAT_EQ(time().timeScale(), 1);
}

TEST_F(PlayScreen, SmokeStepsThroughItsSettingsAndWraps) {
    LevelMenu& m = *menu();
    ModelControl& model = *m.mc.get();
    // Starts from a known setting, whatever the model came with. The presses then lead through 1,
    // 2 and back to off, and the fourth shows that the cycle goes on after wrapping.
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
    // At 132 frames the crash page is open, as it comes after two seconds, and the freeze at three
    // seconds has not happened yet.
    runSeconds(2.2f);
    press(LevelMenu::kCrashSlot, "b2");
    frames(1);
    // These are static fields of the browser's menu, so they can be read although the play screen
    // has been left. Type 1 is the field list, and the selection stands on the field just flown.
    EXPECT_EQ(PurchaseMenu::type, 1);
    EXPECT_EQ(PurchaseMenu::gInd, ctx.curLandscape);
    EXPECT_EQ(PurchaseMenu::gItems.size(), ctx.landItems.size());
    EXPECT_NE(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_PLAY) << "the play screen was left";
}

/// The shipped resources without the interface templates: the play screen cannot build its canvas.
fs::path resourcesWithoutUi(const TempDir& dir) {
    // Links each entry instead of copying it, so the rest of the resources is the shipped content
    // and only the "UI" entry is absent.
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceRoot() / "resources"))
        if (entry.path().filename() != "UI")
            fs::create_directory_symlink(entry.path(), dir / entry.path().filename().string());
    return dir.path();
}

class PlayScreenWithoutUi : public PlayScreen {
protected:
    PlayScreenWithoutUi() : PlayScreen(resourcesWithoutUi(holder)) {}
    // Static because the base class constructor receives the finished directory before a
    // non-static member of this class would exist. It lasts for the whole program and can be
    // filled once: making the same links again throws, as they already exist.
    static inline TempDir holder;
};

TEST_F(PlayScreenWithoutUi, AFailedInterfaceLeavesTheModelFlyingAndIsNotSetUpAgain) {
    LevelMenu& m = *menu();
    EXPECT_EQ(m.ui(), nullptr);
    EXPECT_EQ(m.inited, 0);
    // The node's address is remembered and compared after thirty more frames. A menu that retried
    // its set-up because inited is still 0 would put another model in its place.
    pf::Node* model = fixture.context().model.get();
    ASSERT_NE(model, nullptr) << "the model was built before the interface failed";
    frames(30);
    EXPECT_EQ(fixture.context().model.get(), model) << "not built a second time";
    // Asked through LevelMenu itself, because the fixture's page() helper throws for a missing
    // page.
    EXPECT_EQ(m.page(LevelMenu::kHudSlot), nullptr);
}

/// A shipped model made of files, with receivers and propellers, and the autopilot settings it has stored
/// (on, 3D gyro, level, auto level, auto stop, auto height, ailerons, elevator, hover, damping).
std::shared_ptr<GameItem> shippedModel(const std::string& folder, int kind) {
    auto item = std::make_shared<GameItem>();
    item->title = folder;
    // The prefix gives these items preference keys of their own, for example
    // "AutoPilotpanelsTrainer", apart from an item whose identifier is the plain folder name.
    item->productIdentifier = "panels" + folder;
    item->loadMethod = 1;
    item->localContent = 1;
    item->mType = kind;
    item->appDataPath = (sourceRoot() / "resources" / "models").string() + "/";
    item->modelDirName = folder;
    return item;
}

class AutopilotScreen : public PlayScreen {
protected:
    // The body runs after PlayScreen has filled modelItem with the test plane and before SetUp
    // uses it, so the replacement is the model that gets loaded and the string is stored under its
    // key.
    AutopilotScreen(const std::string& folder, int kind, std::string stored) {
        modelItem = shippedModel(folder, kind);
        storedAutopilot = std::move(stored);
    }
    /// Opens the panel from the HUD and lets it build.
    void openPanel() {
        press(LevelMenu::kHudSlot, "bl3");
        // The click closes the HUD and requests the panel; after two frames its texts, sliders and
        // buttons can be looked up.
        frames(2);
    }
    pf::Slider* slider(int slot, const char* name) {
        pf::Node* node = page(slot).getObject(name);
        return node != nullptr ? node->getComponentInChildren<pf::Slider>() : nullptr;
    }
    // Clear is neither the yellow of the chosen preset nor the white of the others, so a missing
    // button fails both kinds of check.
    pf::Color presetColour(int slot, const char* name) {
        pf::Button* button = page(slot).getButtonObject(name);
        return button != nullptr && button->label() != nullptr ? button->label()->color() : pf::Color::clear();
    }
    // Collects plain pointers that stay owned by the model, so they are good only as long as that
    // model lives. Without a model or receivers the result is empty, and a loop over it would
    // check nothing; tests therefore assert first that it is not empty.
    std::vector<SimReceiver*> receivers() {
        std::vector<SimReceiver*> out;
        if (ModelControl* model = menu()->mc.get(); model != nullptr && model->receivers)
            for (auto& r : *model->receivers) out.push_back(r.get());
        return out;
    }
    std::vector<PhysicsProp*> props() {
        std::vector<PhysicsProp*> out;
        if (ModelControl* model = menu()->mc.get(); model != nullptr && model->props)
            for (auto& h : *model->props) out.push_back(h.get());
        return out;
    }
    // The cast lets this const helper reach the context through the fixture member; the call just
    // reads a preference. An empty result means that nothing is stored for this model.
    std::string stored() const {
        return const_cast<AutopilotScreen*>(this)->fixture.context().preferences().getString(
            "AutoPilot" + modelItem->productIdentifier, "");
    }
};

/// A plane with its own tuned values at the intermediate level, the autopilot on and damping 25.
class PlanePanel : public AutopilotScreen {
protected:
    // Read in the order given above shippedModel: on 1, gyro 0, level 2, auto level 0, stop 0,
    // height 0, ailerons 70, elevator 60, hover 10, damping 25. The string ends in a space and is
    // read all the same, while the menu writes its own without one.
    PlanePanel() : AutopilotScreen("Trainer", ModelControl::M_PLANE, "1 0 2 0 0 0 70 60 10 25 ") {}
};

/// A helicopter stored at the beginner level with auto level 80, the autopilot off.
class HeliPanel : public AutopilotScreen {
protected:
    // On 0, gyro 0, level 1, auto level 80, auto stop 100, auto height 1, and zeros for the four
    // values that belong to the plane's panel.
    HeliPanel() : AutopilotScreen("Helicopter", ModelControl::M_HELI, "0 0 1 80 100 1 0 0 0 0") {}
};

TEST_F(PlanePanel, StoredValuesReachTheReceiversAndPropellersAtStart) {
    LevelMenu& m = *menu();
    EXPECT_EQ(m.autoPilotOn, 1);
    EXPECT_FLOAT_EQ(m.autoAileronCoef, 70);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "bl3"), "AP: On");
    ASSERT_FALSE(receivers().empty());
    for (SimReceiver* r : receivers()) {
        // The menu keeps percentages and the receivers get fractions: 70 becomes 0.7, 60 becomes
        // 0.6 and 25 becomes 0.25. The on switch is passed separately as the control mode.
        EXPECT_FLOAT_EQ(r->controlMode, 1);
        EXPECT_FLOAT_EQ(r->autoAileronCoef, 0.7f);
        EXPECT_FLOAT_EQ(r->autoElevatorCoef, 0.6f);
        EXPECT_FLOAT_EQ(r->propDampingCoef, 0.25f);
    }
    ASSERT_FALSE(props().empty());
    // Damping 25 gives the propellers a coefficient of 2 while the autopilot is on; with it
    // switched off they are expected to have 1.
    for (PhysicsProp* p : props()) EXPECT_FLOAT_EQ(p->propDampAdjustmentCoef, 2) << "stored damping applied";
}

TEST_F(PlanePanel, OpeningFreezesAndShowsTheUsersValuesNotAPreset) {
    openPanel();
    LevelMenu& m = *menu();
    EXPECT_EQ(m.apPlaneMenuFlag, 1);
    EXPECT_EQ(m.apHeliMenuFlag, 0);
    EXPECT_EQ(m.mainMenuFlag, 0);
    EXPECT_TRUE(m.frState);
    EXPECT_FLOAT_EQ(time().timeScale(), 0);
    EXPECT_EQ(text(LevelMenu::kApPlaneSlot, "text1"), "Auto Ailerons: 70");
    EXPECT_EQ(text(LevelMenu::kApPlaneSlot, "text2"), "Auto Elevator: 60");
    EXPECT_EQ(text(LevelMenu::kApPlaneSlot, "text4"), "Prop Damping: 25");
    ASSERT_NE(slider(LevelMenu::kApPlaneSlot, "slider3"), nullptr);
    // The third slider stands for the hover value, stored as 10 and shown on a scale from 0 to 1.
    EXPECT_FLOAT_EQ(slider(LevelMenu::kApPlaneSlot, "slider3")->value(), 0.1f);
    // The highlight follows the stored level, 2, and not the values: 70 and 60 differ from the 50
    // and 50 that this preset would set.
    EXPECT_EQ(presetColour(LevelMenu::kApPlaneSlot, "Intermediate"), pf::Color::yellow());
    EXPECT_EQ(presetColour(LevelMenu::kApPlaneSlot, "Beginner"), pf::Color::white());
}

TEST_F(PlanePanel, PresetButtonsSetWhatTheyNameAndMoveTheSliders) {
    openPanel();
    struct Row {
        const char* button;
        float level, ailerons, elevator, hover, damping, gyro;
    };
    // Intermediate comes last and Expert first, so the check after the loop can show that an
    // earlier choice loses its highlight. Beginner and Intermediate also have to clear the hover,
    // damping and gyro values that Expert set.
    const std::vector<Row> rows = {
        {"Expert", 3, 0, 0, 25, 25, 100},
        {"Beginner", 1, 50, 100, 0, 0, 0},
        {"Intermediate", 2, 50, 50, 0, 0, 0},
    };
    LevelMenu& m = *menu();
    for (const Row& r : rows) {
        press(LevelMenu::kApPlaneSlot, r.button);
        // Game time stands still while the panel is open, yet frames still update the menu, so
        // sliders, texts and colours follow the press.
        frames(1);
        EXPECT_FLOAT_EQ(m.apLevel, r.level) << r.button;
        EXPECT_FLOAT_EQ(m.autoAileronCoef, r.ailerons) << r.button;
        EXPECT_FLOAT_EQ(m.autoElevatorCoef, r.elevator) << r.button;
        EXPECT_FLOAT_EQ(m.planeHoverCoef, r.hover) << r.button;
        EXPECT_FLOAT_EQ(m.propDampingCoef, r.damping) << r.button;
        EXPECT_FLOAT_EQ(m.cyclicGyroCoef, r.gyro) << r.button;
        EXPECT_FLOAT_EQ(slider(LevelMenu::kApPlaneSlot, "slider5")->value(), r.gyro / 100) << r.button;
        EXPECT_EQ(text(LevelMenu::kApPlaneSlot, "text5"), "3D Gyro: " + std::to_string(static_cast<int>(r.gyro)));
        EXPECT_EQ(presetColour(LevelMenu::kApPlaneSlot, r.button), pf::Color::yellow()) << r.button;
    }
    EXPECT_EQ(presetColour(LevelMenu::kApPlaneSlot, "Expert"), pf::Color::white());
}

TEST_F(PlanePanel, ASliderIsReadBackAsAFractionTimesAHundredAndShownTruncated) {
    openPanel();
    slider(LevelMenu::kApPlaneSlot, "slider1")->setValue(0.333f);
    frames(1);
    // The value keeps its fraction, 0.333 x 100 = 33.3, and only the text drops it. The tolerance
    // covers float rounding in the product.
    EXPECT_NEAR(menu()->autoAileronCoef, 33.3f, 1e-4f);
    EXPECT_EQ(text(LevelMenu::kApPlaneSlot, "text1"), "Auto Ailerons: 33");
}

TEST_F(PlanePanel, SetOnAndSetOffResumeStoreTheTunedValuesAndSetTheDamping) {
    struct Row {
        const char* button;
        int on;
        float damping;
        const char* hud;
    };
    // The model starts with the autopilot on, so switching off first makes both rows a real
    // change.
    const std::vector<Row> rows = {{"Set Off", 0, 1, "AP: Off"}, {"Set On", 1, 2, "AP: On"}};
    for (const Row& r : rows) {
        openPanel();
        // Moves the elevator from the stored 60 to 40, the one tuned value expected to differ in
        // the stored string. The following frame lets the menu read the slider before the button
        // closes the panel.
        slider(LevelMenu::kApPlaneSlot, "slider2")->setValue(0.4f);
        frames(1);
        pressLabelled(LevelMenu::kApPlaneSlot, r.button);
        frames(2);
        LevelMenu& m = *menu();
        EXPECT_EQ(m.autoPilotOn, r.on) << r.button;
        EXPECT_FALSE(m.frState) << r.button;
        EXPECT_FLOAT_EQ(time().timeScale(), 1) << r.button;
        EXPECT_EQ(m.apPlaneMenuFlag, 0) << r.button;
        EXPECT_EQ(m.mainMenuFlag, 1) << r.button;
        EXPECT_EQ(label(LevelMenu::kHudSlot, "bl3"), r.hud) << r.button;
        EXPECT_EQ(stored(), std::to_string(r.on) + " 0 2 0 0 0 70 40 10 25") << r.button;
        // The tuned fractions reach the receivers in the off state too; the control mode alone
        // tells whether the autopilot is on.
        for (SimReceiver* rx : receivers()) {
            EXPECT_FLOAT_EQ(rx->controlMode, static_cast<float>(r.on)) << r.button;
            EXPECT_FLOAT_EQ(rx->autoElevatorCoef, 0.4f) << r.button;
        }
        for (PhysicsProp* p : props()) EXPECT_FLOAT_EQ(p->propDampAdjustmentCoef, r.damping) << r.button;
    }
}

TEST_F(HeliPanel, OpensWithTheStoredValuesAndSetOnPassesFractions) {
    EXPECT_EQ(label(LevelMenu::kHudSlot, "bl3"), "AP: Off");
    openPanel();
    LevelMenu& m = *menu();
    EXPECT_EQ(m.apHeliMenuFlag, 1);
    EXPECT_EQ(m.apPlaneMenuFlag, 0);
    EXPECT_EQ(text(LevelMenu::kApHeliSlot, "level"), "Auto Level : 80");
    EXPECT_EQ(presetColour(LevelMenu::kApHeliSlot, "Beginner"), pf::Color::yellow());
    EXPECT_EQ(label(LevelMenu::kApHeliSlot, "ah"), "Auto Height: On");
    // The height button works as a switch, so the stored 1 becomes 0 here, and the new value is
    // what Set On passes on and stores.
    press(LevelMenu::kApHeliSlot, "ah");
    frames(1);
    EXPECT_EQ(label(LevelMenu::kApHeliSlot, "ah"), "Auto Height: Off");
    EXPECT_FLOAT_EQ(m.autoHeight, 0);
    pressLabelled(LevelMenu::kApHeliSlot, "Set On");
    frames(2);
    ASSERT_FALSE(receivers().empty());
    for (SimReceiver* r : receivers()) {
        EXPECT_FLOAT_EQ(r->controlMode, 1);
        EXPECT_FLOAT_EQ(r->autoLevelCoef, 0.8f);
        EXPECT_FLOAT_EQ(r->autoHeightControl, 0);
        EXPECT_FLOAT_EQ(r->controlType, SimReceiver::HELI_CONTROL);
    }
    // Compared with the string loaded at the start, two numbers differ: the first went from 0 to 1
    // through Set On, and the height from 1 to 0 through the button.
    EXPECT_EQ(stored(), "1 0 1 80 100 0 0 0 0 0");
}

TEST_F(HeliPanel, PresetsSetTheHelicopterValuesAndTheHeightButton) {
    openPanel();
    LevelMenu& m = *menu();
    press(LevelMenu::kApHeliSlot, "Expert");
    frames(1);
    EXPECT_FLOAT_EQ(m.levelCoef, 25);
    EXPECT_FLOAT_EQ(m.stopCoef, 25);
    EXPECT_FLOAT_EQ(m.cyclicGyroCoef, 100);
    EXPECT_FLOAT_EQ(m.autoHeight, 0);
    EXPECT_EQ(label(LevelMenu::kApHeliSlot, "ah"), "Auto Height: Off");
    EXPECT_EQ(text(LevelMenu::kApHeliSlot, "gyro"), "3D Gyro : 100");
    // Pressed after Expert, so the height switch has to come back on and the level has to rise
    // from 25 to 100, which puts the slider at its full value of 1.
    press(LevelMenu::kApHeliSlot, "Beginner");
    frames(1);
    EXPECT_FLOAT_EQ(m.levelCoef, 100);
    EXPECT_FLOAT_EQ(m.autoHeight, 1);
    EXPECT_EQ(label(LevelMenu::kApHeliSlot, "ah"), "Auto Height: On");
    EXPECT_FLOAT_EQ(slider(LevelMenu::kApHeliSlot, "slider1")->value(), 1);
}

TEST_F(PlayScreen, TheCloseUpInsetFollowsItsSwitchButNotForVehiclesNorWhenRidingOrChasing) {
    struct Row {
        const char* what;
        bool pressCam;  ///< the HUD's close-up switch is pressed first
        float camMode;
        int kind;
        bool shown;
    };
    // The rows build on one another because the switch keeps its state: on, then off, then on
    // again from the third row to the end. The hidden insets after that are therefore due to the
    // camera mode or the kind of model alone.
    const std::vector<Row> rows = {
        {"on at the start", false, 1, ModelControl::M_PLANE, true},
        {"the switch turns it off", true, 1, ModelControl::M_PLANE, false},
        {"and on again", true, 2, ModelControl::M_PLANE, true},
        {"riding on the model", false, 3, ModelControl::M_PLANE, false},
        {"chasing the model", false, 4, ModelControl::M_PLANE, false},
        {"a far follow keeps it", false, 5, ModelControl::M_HELI, true},
        {"a boat", false, 1, ModelControl::M_BOAT, false},
        {"a car", false, 1, ModelControl::M_CAR, false},
    };
    Context& ctx = fixture.context();
    const pf::Camera* inset = fixture.engine().find("CloseUpCam")->getComponent<pf::Camera>();
    ASSERT_NE(inset, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.pressCam) press(LevelMenu::kHudSlot, "cam");
        // Camera mode and kind are written straight into the context, and the menu decides about
        // the inset afresh in the next frame.
        ctx.camMode = row.camMode;
        ctx.mType = row.kind;
        frames(1);
        EXPECT_EQ(inset->enabled(), row.shown);
    }
}

/// The shipped trainer on the play screen, its touch sticks fed by a script.
class TouchSticks : public PlayScreen {
protected:
    TouchSticks() { modelItem = shippedModel("Trainer", ModelControl::M_PLANE); }
    // Parses the script and hands it to the input module, which takes ownership. Each call adds
    // another source, so a later script can lift a finger that an earlier one put down.
    void play(std::string_view script) {
        pf::ScriptedInput scripted = pf::ScriptedInput::parse(script, "touch script");
        ASSERT_TRUE(scripted.errors().empty());
        fixture.engine().module<pf::Input>()->addSource(std::make_unique<pf::ScriptedInput>(std::move(scripted)));
    }
    // Returns the first transmitter of the model and throws when there is none, so a test cannot
    // go on with an invalid reference.
    SimTransmiter& transmitter() {
        ModelControl* model = menu()->mc.get();
        if (model == nullptr || !model->transmiters || model->transmiters->empty())
            throw std::runtime_error("the trainer has no transmitter");
        return *model->transmiters->front();
    }
    // A missing node or picture counts as hidden. The rows that expect true for the same names
    // prove that the pictures exist.
    bool pictureShown(const char* name) {
        const pf::Node* node = fixture.engine().find(name);
        const pf::Graphic* picture = node != nullptr ? node->getComponent<pf::Graphic>() : nullptr;
        return picture != nullptr && picture->enabled();
    }
};

TEST_F(TouchSticks, ADragOnTheRightStickMovesTheTrainersAileronAndElevator) {
    const Context& ctx = fixture.context();
    ASSERT_TRUE(ctx.ctl.get()->jsR) << "the hub found its sticks";
    // Both stick channels have to be neutral before the touch, otherwise the deflections below
    // would prove nothing.
    EXPECT_NEAR(transmitter().getControlData(11), 0, 1e-4f);
    EXPECT_NEAR(transmitter().getControlData(12), 0, 1e-4f);
    // An 800 x 600 screen of 96 dpi (a 10-inch tablet) at medium sensitivity: a reach of int(0.3 x 0.66 x 600)
    // = 118 pixels, so 59 pixels of travel are full deflection. The right stick stands at (640, 180).
    fixture.context().controllerType = 0;  // the user chose the touch sticks (the desktop's default is keys)
    // The finger lands on the stick's centre and ends 59 pixels to the right and 29 up. The first
    // gives 59 / 59 = 1, the second 29 / 59, about 0.49.
    play(
        "0 touch 0 down 640 180\n"
        "1 touch 0 move 670 195\n"
        "2 touch 0 move 699 209\n");
    // Leaves frames after the last scripted move, so the deflection can travel from the stick
    // through the controller to the transmitter.
    frames(6);
    const Joystick& right = *ctx.ctl.get()->jsR.get();
    EXPECT_NEAR(right.position.x, 1, 1e-4f);
    EXPECT_NEAR(right.position.y, 29 / 59.0f, 1e-4f);
    // Stick mode 2: the right stick is aileron and elevator, sampled by the model's transmitter (which takes
    // the aileron with the opposite sign).
    EXPECT_NEAR(ctx.ctl.get()->getAxis(1), 1, 1e-3f);
    EXPECT_NEAR(transmitter().getControlData(11), -1, 1e-3f);
    EXPECT_GT(transmitter().getControlData(12), 0.3f);
    // Only the size is checked, since this channel holds the shaped value and not the raw stick
    // position.
    EXPECT_GT(std::abs(transmitter().getControlData(1)), 0.3f) << "the shaped aileron channel follows";
    play("0 touch 0 up 699 209\n");
    frames(4);
    EXPECT_NEAR(transmitter().getControlData(11), 0, 1e-4f) << "the stick springs back";
}

TEST_F(TouchSticks, ThePicturesShowOnlyWhileTheSticksAreShownAndTouchIsTheController) {
    struct Row {
        const char* what;
        float controllerType;
        bool pressSticksButton;
        bool shown;
    };
    // The button's effect carries over from row to row: shown, hidden, shown. The last two rows
    // leave it at shown, so the controller type is what hides the pictures there.
    const std::vector<Row> rows = {
        {"the user's option shows them with touch", 0, false, true},
        {"the sticks button hides them", 0, true, false},
        {"and shows them again", 0, true, true},
        {"a game pad hides them", 1, false, false},
        {"the keyboard hides them", 2, false, false},
    };
    Context& ctx = fixture.context();
    ASSERT_EQ(ctx.showControlSticks, 1) << "copied from the user's option at set-up";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ctx.controllerType = row.controllerType;
        if (row.pressSticksButton) press(LevelMenu::kHudSlot, "sticks");
        frames(1);
        for (const char* name : {"LStick", "RStick", "LStickBase", "RStickBase"})
            EXPECT_EQ(pictureShown(name), row.shown) << name;
    }
}

TEST_F(PlayScreen, WithoutACatalogueItemTheSettingsAreNeitherReadNorStored) {
    Context& ctx = fixture.context();
    LevelMenu& m = *menu();
    const std::string key = "AutoPilot" + modelItem->productIdentifier;
    // Remembered so that the final comparison holds whether or not set-up had already stored
    // something under this key.
    const std::string before = ctx.preferences().getString(key, "");
    // A marker value: reading settings would overwrite the 42, and storing them would carry it
    // into the item or the preferences.
    m.levelCoef = 42;
    // The model list has a single entry, so index 99 names no item and both calls have nothing to
    // work on.
    ctx.curModel = 99;
    m.getAPValues();
    EXPECT_FLOAT_EQ(m.levelCoef, 42);
    m.setAPValues();
    EXPECT_FLOAT_EQ(modelItem->levelCoef, 0);
    EXPECT_EQ(ctx.preferences().getString(key, ""), before);
    // Puts the valid index back before the fixture is taken down.
    ctx.curModel = 0;
}

TEST_F(PlayScreen, ARefusedCourseShowsItsErrorOnTheHudAndTheModelFliesOn) {
    // The field chosen here has no course, so the world control is added by hand. The menu picks
    // it up through the game context in the following frames and shows its error.
    pf::Node& manager = fixture.engine().createNode("TileManager");
    manager.addComponent<WorldControl>();
    frames(3);
    LevelMenu& m = *menu();
    ASSERT_TRUE(m.wc.get() != nullptr) << "taken from the game context";
    ASSERT_FALSE(m.wc.get()->courseError.empty()) << "this field has no course files";
    EXPECT_EQ(text(LevelMenu::kHudSlot, "courseError"), m.wc.get()->courseError);
    EXPECT_TRUE(fixture.context().model.get() != nullptr);
    EXPECT_EQ(m.mainMenuFlag, 1);
}

/// The play screen turned into a game's layout after set-up: the HUD is rebuilt with the game's elements.
class GameScreen : public PlayScreen {
protected:
    void playAs(int layout, int gameType) {
        // The best time is static and would otherwise carry over from a game test that ran earlier
        // in the same program.
        LevelMenu::bestTime = LevelMenu::kNoBestTime;
        LevelMenu& m = *menu();
        fixture.context().gType = gameType;
        // Set directly because the mode was already chosen during set-up. Hiding the HUD, running
        // a frame and showing it again makes the menu build it for the new mode.
        m.mode = layout;
        m.hideMainMenu();
        frames(1);
        m.showMainMenu();
        frames(2);  // built, then its first tick
    }
    void send(const char* message, int times) {
        // Uses the message route that the game's objects can use: the message goes to the menu's
        // node, once for each balloon.
        for (int i = 0; i < times; ++i) fixture.engine().find("Controller2")->sendMessageUpwards(message, 1);
    }
    bool throttleHeld() { return fixture.context().ctl.get()->isLocked(); }
    // A missing element counts as not shown, the same as an inactive one.
    bool shown(const char* name) {
        pf::Node* node = page(LevelMenu::kHudSlot).getObject(name);
        return node != nullptr && node->activeSelf();
    }
    /// A course world on this field, which has no course files: it stays empty and reports why.
    WorldControl& addCourse() {
        auto& world = fixture.engine().createNode("TileManager").addComponent<WorldControl>();
        frames(2);
        return world;
    }
};

TEST_F(GameScreen, BalloonPopCountsDownHoldingTheThrottleThenRunsUntilTheLastBalloon) {
    playAs(LevelMenu::MODE_BALLOONS, Context::G_BALPOP1);
    LevelMenu& m = *menu();
    send("addBaloon", 10);
    EXPECT_EQ(m.balTot, 10);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_COUNTDOWN);
    EXPECT_TRUE(throttleHeld());
    EXPECT_EQ(text(LevelMenu::kHudSlot, "boat7x1"), "Pop all balloons for the fastest time");
    // Half way through the three-second countdown, so the throttle lock and the state must not
    // have changed yet.
    runSeconds(1.5f);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boat7x2"), "Start: 1") << "3 less the whole seconds gone";
    EXPECT_EQ(m.gameState, LevelMenu::GAME_COUNTDOWN);
    // Brings the time since the first check to 3.2 s, past the countdown; the start of the game
    // releases the throttle.
    runSeconds(1.7f);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_RUNNING);
    EXPECT_FALSE(throttleHeld());
    // Nine of ten leave a single balloon, so the readout can be checked while the game still runs.
    // The last pop then ends it.
    send("popBaloon", 9);
    runSeconds(0.5f);
    EXPECT_TRUE(shown("boat7x4"));
    EXPECT_FALSE(shown("boat7x1"));
    EXPECT_EQ(text(LevelMenu::kHudSlot, "boat7x4").rfind(" Balloons=1 Seconds=", 0), 0u)
        << text(LevelMenu::kHudSlot, "boat7x4");
    send("popBaloon", 1);
    frames(2);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_FINISHED);
    // Half a second of play lies before the last pop, so a lap time near zero would mean that the
    // clock had not run.
    EXPECT_GT(m.lapTime, 0.4f);
    EXPECT_FLOAT_EQ(LevelMenu::bestTime, m.lapTime) << "the first game sets the best time";
    EXPECT_FLOAT_EQ(m.timeSecF, m.lapTime) << "the clock stops at the finish";
    const std::string time = pf::TextNumbers::formatFixed(m.lapTime, 2);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boat7x3"), "Your time=" + time + " Best time=" + time);
}

TEST_F(GameScreen, StartDuringTheCountdownStartsAtOnceAndASlowGameShowsNoBestTime) {
    playAs(LevelMenu::MODE_BALLOONS, Context::G_BALPOP1);
    LevelMenu& m = *menu();
    send("addBaloon", 1);
    // Starts the game at once instead of waiting for the countdown, and the state changes inside
    // the click.
    press(LevelMenu::kHudSlot, "boat7x2");
    EXPECT_EQ(m.gameState, LevelMenu::GAME_RUNNING);
    EXPECT_FALSE(throttleHeld());
    // The clock is set by hand. A time of 1000 s does not beat the starting value kNoBestTime, so
    // no best time is recorded and the label leaves that part out.
    m.timeSecF = 1000;
    send("popBaloon", 1);
    frames(2);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_FINISHED);
    EXPECT_FLOAT_EQ(LevelMenu::bestTime, LevelMenu::kNoBestTime);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boat7x3"), "Your time=1000.00");
}

TEST_F(GameScreen, ABetterTimeReplacesTheBestAndAWorseOneKeepsIt) {
    playAs(LevelMenu::MODE_BALLOONS, Context::G_BALPOP1);
    LevelMenu& m = *menu();
    struct Row {
        float time;
        float best;
    };
    // The best time carries over between the rows: 20 is taken as the first result, 30 leaves it
    // alone, and 10 replaces it.
    const std::vector<Row> rows = {{20, 20}, {30, 20}, {10, 10}};
    for (const Row& r : rows) {
        // Clears the finished round before a balloon is registered again; one add and one pop then
        // make a complete game.
        m.resetBaloons();
        send("addBaloon", 1);
        press(LevelMenu::kHudSlot, "boat7x2");
        m.timeSecF = r.time;
        send("popBaloon", 1);
        frames(1);
        EXPECT_FLOAT_EQ(m.lapTime, r.time);
        EXPECT_FLOAT_EQ(LevelMenu::bestTime, r.best) << r.time;
    }
}

TEST_F(GameScreen, ASectorGameWithoutACourseShowsNothingAndRunsNoClock) {
    playAs(LevelMenu::MODE_SECTORS, Context::G_BALPOP2);
    LevelMenu& m = *menu();
    // Longer than the three-second countdown, so a game that had started without a course would be
    // running by now.
    runSeconds(4);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_NOT_STARTED);
    EXPECT_FLOAT_EQ(m.timeSecF, 0);
    EXPECT_FALSE(throttleHeld());
}

TEST_F(GameScreen, ASectorWithoutTargetsIsCompletedAsSoonAsTheGameRuns) {
    playAs(LevelMenu::MODE_SECTORS, Context::G_BALPOP2);
    WorldControl& world = addCourse();
    ASSERT_TRUE(world.curLevel && world.curLevel->curSector);
    LevelMenu& m = *menu();
    EXPECT_EQ(m.gameState, LevelMenu::GAME_COUNTDOWN);
    // Puts the counters at nothing to hit and nothing hit. A sector with zero targets then counts
    // as completed as soon as the game runs.
    send("resetBaloons", 1);
    press(LevelMenu::kHudSlot, "boat7x2");
    frames(2);
    EXPECT_TRUE(world.curLevel->curSector->sectorCompleted);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_RUNNING) << "the level is not completed yet";
    EXPECT_EQ(
        text(LevelMenu::kHudSlot, "boat7x4").rfind("Sector" + std::to_string(world.curInd) + " Targets: 0 Time=", 0),
        0u)
        << text(LevelMenu::kHudSlot, "boat7x4");
    // The course is empty and cannot reach this state by itself, so the test sets it. Completing a
    // sector does not end the game; completing the level does.
    world.curLevel->levelCompleted = true;
    frames(2);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_FINISHED);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boat7x3")
                  .rfind("Level" + std::to_string(fixture.context().curLandscape + 1) + " Completed. Time=", 0),
              0u)
        << label(LevelMenu::kHudSlot, "boat7x3");
}

TEST_F(GameScreen, TheCameraButtonCyclesFourModesAndTheControlButtonFlipsTiltAndSticks) {
    // Set before the HUD is rebuilt, so the control button starts with the tilt label that belongs
    // to source 2.
    fixture.context().getGX().setControlSource(2);
    playAs(LevelMenu::MODE_SECTORS, Context::G_BALPOP2);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boatctl"), "Tilt");
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boatcam"), "Cam:1");
    struct Row {
        float camMode;
        const char* label;
    };
    // Modes 5 to 8 form the cycle, and mode 8 carries the label of number 1, the one the button
    // shows before the first press.
    const std::vector<Row> rows = {{5, "Cam:2"}, {6, "Cam:3"}, {7, "Cam:4"}, {8, "Cam:1"}};
    for (const Row& r : rows) {
        press(LevelMenu::kHudSlot, "boatcam");
        EXPECT_FLOAT_EQ(fixture.context().camMode, r.camMode);
        EXPECT_EQ(label(LevelMenu::kHudSlot, "boatcam"), r.label);
    }
    press(LevelMenu::kHudSlot, "boatctl");
    // The first press sets this mode to 1 with the source still at 2. The second changes the
    // source to 0, and the label with it.
    EXPECT_FLOAT_EQ(menu()->ctrlMode, 1);
    EXPECT_FLOAT_EQ(fixture.context().getGX().getControlSource(), 2);
    press(LevelMenu::kHudSlot, "boatctl");
    EXPECT_FLOAT_EQ(fixture.context().getGX().getControlSource(), 0);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boatctl"), "Jstk");
}

/// A shipped stock model on a shipped game field, both chosen from the catalogue; the test moves the model by
/// hand, as flying or driving it would.
class ShippedGame : public PlayScreen {
protected:
    // Both names are set before SetUp runs, which looks them up in the loaded catalogue and fails
    // when one is missing. An empty model name makes it use modelItem instead.
    ShippedGame(std::string field, std::string model) {
        fieldId = std::move(field);
        catalogueModel = std::move(model);
    }
    /// Puts the model at rest at a world point; its next physics step finds it there.
    void place(const pf::Vec3& at) {
        pf::Node* object = fixture.context().modelObject.get();
        ASSERT_NE(object, nullptr);
        object->setPosition(at);
        if (auto* body = object->getComponent<pf::RigidBody>()) {
            // Without this, speed gained since the last placement would carry the model away from
            // the point during the following frames.
            body->setVelocity(pf::Vec3());
            body->setAngularVelocity(pf::Vec3());
        }
    }
    /// Starts the game with the HUD's start button, past the countdown.
    void startGame() {
        press(LevelMenu::kHudSlot, "boat7x2");
        frames(1);
        ASSERT_EQ(menu()->gameState, LevelMenu::GAME_RUNNING);
    }
    // Counts from the menu's own totals, which grow as targets register and as they are hit.
    int remaining() { return menu()->balTot - menu()->balPop; }
    /// Live nodes of this name.
    std::vector<pf::Node*> live(const std::string& name) {
        std::vector<pf::Node*> found;
        const std::function<void(pf::Node&)> visit = [&](pf::Node& node) {
            if (node.name() == name && !node.isDestroying()) found.push_back(&node);
            for (std::size_t i = 0; i < node.childCount(); ++i) visit(*node.child(i));
        };
        for (pf::Node* root : fixture.engine().roots()) visit(*root);
        return found;
    }
};

class BalloonField : public ShippedGame {
protected:
    BalloonField() : ShippedGame("park1", "stockheli1") {}
};

TEST_F(BalloonField, FlyingIntoEachBalloonCountsItDownAndTheLastWinsTheGame) {
    LevelMenu& m = *menu();
    ASSERT_EQ(m.mode, LevelMenu::MODE_BALLOONS);
    frames(1);
    std::vector<pf::Vec3> where;  // the field's balloons, "Balloon1" on
    // Collects positions up to the first missing number, so the balloons have to be numbered from
    // 1 without a gap. The positions are copied before play because the nodes disappear as they
    // burst.
    for (int n = 1; !live("Balloon" + std::to_string(n)).empty(); ++n)
        where.push_back(live("Balloon" + std::to_string(n)).front()->position());
    ASSERT_GE(where.size(), 3u);
    EXPECT_EQ(m.balTot, static_cast<int>(where.size())) << "every balloon registered itself";
    startGame();
    for (std::size_t i = 0; i < where.size(); ++i) {
        SCOPED_TRACE("balloon " + std::to_string(i + 1));
        place(where[i]);
        // Gives the physics step time to find the model at the balloon and the menu time to count
        // the hit.
        frames(2);
        // With three balloons, for example, the first hit has to leave 3 - 0 - 1 = 2. A balloon
        // counted twice or missed would show up at once.
        EXPECT_EQ(remaining(), static_cast<int>(where.size() - i - 1));
        EXPECT_TRUE(live("Balloon" + std::to_string(i + 1)).empty()) << "it burst";
        if (i == 0) {
            const std::string shown = text(LevelMenu::kHudSlot, "boat7x4");
            EXPECT_EQ(shown.rfind(" Balloons=" + std::to_string(where.size() - 1), 0), 0u) << shown;
        }
    }
    frames(1);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_FINISHED);
    EXPECT_GT(m.lapTime, 0);
    EXPECT_EQ(label(LevelMenu::kHudSlot, "boat7x3").rfind("Your time=", 0), 0u);
}

/// The shipped trainer, a model made of files, on the balloon field: it plays no game, but the balloons it
/// flies into still count.
class BalloonFieldTrainer : public ShippedGame {
protected:
    // The empty catalogue name makes SetUp load modelItem, so the trainer is flown as a model made
    // of files.
    BalloonFieldTrainer() : ShippedGame("park1", "") { modelItem = shippedModel("Trainer", ModelControl::M_PLANE); }
};

TEST_F(BalloonFieldTrainer, AModelMadeOfFilesPopsBalloonsButPlaysNoGame) {
    LevelMenu& m = *menu();
    EXPECT_EQ(m.mode, LevelMenu::MODE_FILES);
    frames(1);
    ASSERT_GE(m.balTot, 1);
    place(live("Balloon1").front()->position());
    frames(2);
    // Counting hits does not depend on a running game; the mode only decides whether a countdown
    // and a clock are shown.
    EXPECT_EQ(m.balPop, 1);
    EXPECT_EQ(m.gameState, LevelMenu::GAME_NOT_STARTED) << "a model made of files plays no balloon game";
}

/// A shipped model on the shipped tile course; the test moves it along the course direction (+x) over a
/// tile at a height above the tile's origin (its water surface).
class CourseField : public ShippedGame {
protected:
    explicit CourseField(std::string model = "stockcar1") : ShippedGame("tilecourse1", std::move(model)) {}
    // Moves the model from point to point instead of driving it, with three frames at each stop
    // for contacts to be noticed. The offsets are metres along the course from the tile's origin,
    // and the height decides whether the model runs on the floor or floats.
    void driveOver(const TileObject& tile, std::initializer_list<float> offsets, float height) {
        for (const float dx : offsets) {
            place(tile.getWorldPos() + pf::Vec3(dx, height, 0));
            frames(3);
        }
    }
    std::shared_ptr<GameItem> field() { return fixture.context().getLandGameItem(fixture.context().curLandscape); }
    static constexpr float kOnTheFloor = -1.2f;  ///< m: a car runs on the channel's floor, 1.5 m down
    static constexpr float kAfloat = -0.1f;      ///< m: a boat floats in the surface
};

TEST_F(CourseField, HittingEveryTargetOfASectorCompletesItInTheSectorGame) {
    LevelMenu& m = *menu();
    ASSERT_EQ(m.mode, LevelMenu::MODE_SECTORS);
    ASSERT_TRUE(m.wc) << "the field's tile course runs";
    EXPECT_EQ(m.wc.get()->courseError, "");
    const std::shared_ptr<SectorObject> first = field()->curSector;
    ASSERT_NE(first, nullptr);
    frames(1);
    ASSERT_GE(m.balTot, 1);
    // Looks up the live target nodes and compares them with the menu's total, so a target that
    // registered twice or not at all is found before the game starts.
    EXPECT_EQ(m.balTot, static_cast<int>(live("Target1").size())) << "each target of the level registered";
    startGame();
    const std::string running = text(LevelMenu::kHudSlot, "boat7x4");
    EXPECT_EQ(running.rfind("Sector1 Targets: " + std::to_string(m.balTot) + " Time=", 0), 0u) << running;
    // The middle part lies between the entry gate's tile, index 0, and the exit gate's tile, index
    // 2, and can consist of several tile objects.
    for (TileObject* part : first->to[1]->getAllTileObjects()) {
        // Five stops, 4 m apart, cover the tile from 8 m before its origin to 8 m after it.
        driveOver(*part, {-8, -4, 0, 4, 8}, kOnTheFloor);
        EXPECT_FALSE(first->sectorCompleted && remaining() > 0) << "not completed while targets remain";
    }
    EXPECT_EQ(remaining(), 0) << "every target was run through";
    frames(1);
    EXPECT_TRUE(first->sectorCompleted) << "the game declared the sector completed";
    // Completing the sector and moving on are separate steps: the field keeps its current sector
    // until the model passes the exit gate.
    EXPECT_EQ(field()->curSector, first) << "nothing moves on before the exit gate is passed";
}

/// The shipped boat made of files: its floats tell the course which tile's water it is in.
class CourseBoat : public CourseField {
protected:
    CourseBoat() : CourseField("boat1") {}
};

TEST_F(CourseBoat, TheCourseStreamsItsNextSectorBehindThePassedExitGateAndTheBoatGoesOn) {
    Context& ctx = fixture.context();
    const WorldControl* world = menu()->wc.get();
    ASSERT_NE(world, nullptr) << "the field's tile course runs";
    EXPECT_EQ(world->courseError, "");
    EXPECT_FLOAT_EQ(ctx.camMode, 8) << "the course camera";
    const std::shared_ptr<SectorObject> first = field()->curSector;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->levelInd, 1);
    for (const auto& tile : first->to) ASSERT_TRUE(tile);
    ASSERT_TRUE(first->gc0 && first->gc2) << "both gates stand";

    // Placing the boat sets its position directly, so it gets beyond the bar without having to
    // open the gate.
    driveOver(*first->to[0], {0, 4, 8}, kAfloat);  // past the entry gate's closed bar
    for (TileObject* part : first->to[1]->getAllTileObjects()) driveOver(*part, {-8, -4, 0, 4, 8}, kAfloat);
    ASSERT_TRUE(world->curentTile) << "the boat's floats report the tile's water";
    EXPECT_GT(ctx.waterId, 0);
    first->sectorCompleted = true;  // what the sector game does once the targets are hit
    // The stops lie close together around the gate so that the boat is seen on both sides of it,
    // at -0.5 and then at 0.5. The last point is given twice to add three more frames for building
    // the next sector.
    driveOver(*first->to[2], {-8, -3, -0.5f, 0.5f, 3, 5, 5}, kAfloat);
    const std::shared_ptr<SectorObject> second = field()->curSector;
    ASSERT_NE(second, first) << "the next sector was built behind the exit gate";
    EXPECT_EQ(second->levelInd, 2);
    // Compares the pointers: the two sectors share one and the same tile and not two equal ones,
    // so the gate behind the boat stays in place.
    EXPECT_EQ(second->to[0], first->to[2]) << "the old exit gate is the new entry gate";
    EXPECT_EQ(world->courseError, "");
    EXPECT_EQ(world->curInd, 2);

    // On into the new level: the boat is still there, in its water.
    TileObject& next = *second->to[1]->getAllTileObjects().front();
    driveOver(next, {-8, -4, 0}, kAfloat);
    EXPECT_TRUE(ctx.model.get() != nullptr);
    // The course has to follow the boat's floats onto the newly built tile, which shows that the
    // new water is in use and not just loaded.
    EXPECT_EQ(world->curentTile.get(), &next);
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
    // The last argument before the result tells whether the field takes boats. It moves a
    // convertible model, conversion state 3, from its own layout to the sector game, while stock
    // models with load method 0 get the game's layout without it.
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
    // For 10, 22.37 mph is cut to 22, and 32.8 ft less 1 is cut to 31. For 0 the subtraction gives
    // -1, which is held at 0, so the height readout does not go negative.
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
    // Converting a NaN or an infinity to int is undefined in C++, so both functions have to catch
    // such values before the cast and give 0.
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
    // The plane flag wins over the helicopter flag, the boat flag over the plane's, and the car
    // flag over the boat's. The previous tab is given as 9, which no row expects, so a result that
    // merely kept it would fail.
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
