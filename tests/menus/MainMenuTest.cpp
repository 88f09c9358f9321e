/*
 * Drives the main menu through a scripted engine and checks what a user would see and what the
 * context then holds. Most tests press a button found by its visible label, run frames so the menu
 * can change page, then compare the open slot, the labels and texts of that page and the fields of
 * the shared context. Clicks act on the context at once, while page changes, relabelling and model
 * building need further frames, so the frame counts between steps matter. Expected lists follow
 * build order, so reordering widgets on a page breaks them even when the wording is unchanged.
 */
#include "menus/MainMenu.h"

#include "aero/Wind.h"
#include "aero/WindScript.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/UIMenu.h"
#include "menus/MenuFixture.h"
#include "menus/PurchaseMenu.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/math/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

/// The main menu with the test plane on the shipped airfield.
class MainMenuScreen : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture object: the item is prepared before the menu level
    // opens, so the menu finds its model choice in place. Calling modelItem() here and not in a
    // constructor lets a derived fixture's override take effect.
    void SetUp() override {
        fixture.queueKeys();
        fixture.prepare(modelItem());
        fixture.open(Context::LEVEL_MENU);
    }
    // Hook for derived fixtures that need the same menu with another model; SetUp calls it once
    // per test.
    virtual std::shared_ptr<GameItem> modelItem() { return testPlane(); }

    // Page changes and label updates are seen after frames have run, so tests state here how many
    // passes they grant the menu.
    void frames(int count) { fixture.runFrames(count); }
    void backKey() { fixture.backKey(); }

    Context& ctx() { return fixture.context(); }
    MainMenu& menu() { return fixture.mainMenu(); }
    UIMenu& page(int slot) { return fixture.mainMenuPage(slot); }
    int openSlot() { return fixture.openSlot(); }
    /// Labels of the page's buttons in build order.
    std::vector<std::string> labels(int slot) { return buttonLabels(page(slot)); }
    /// Texts of the page that are not button labels, in build order.
    std::vector<std::string> texts(int slot) {
        // Walks the page's object list and drops null handles and nodes holding a button or
        // slider, so a button's own caption is not counted as page text. A node contributes at
        // most one entry, its first text.
        std::vector<std::string> out;
        for (const pf::Handle<pf::Node>& node : page(slot).goList)
            if (node && node->getComponentInChildren<pf::Button>() == nullptr &&
                node->getComponentInChildren<pf::Slider>() == nullptr)
                if (const pf::Text* t = node->getComponentInChildren<pf::Text>()) out.push_back(t->text());
        return out;
    }
    std::string label(int slot, const char* name) { return labelOf(page(slot).getButtonObject(name)); }
    // A missing text gives a marker string instead of a crash, so the comparison fails and shows
    // that the object was not there.
    std::string text(int slot, const char* name) {
        const pf::Text* t = page(slot).getTextObject(name);
        return t != nullptr ? t->text() : "<none>";
    }
    // Compares the caption colour, which is how a page marks the current choice. A missing button
    // records a failure of its own, so EXPECT_FALSE(yellow(...)) cannot pass merely because the
    // label was not found.
    bool yellow(int slot, const std::string& wanted) {
        if (pf::Button* b = labelledButton(page(slot), wanted)) return b->label()->color() == pf::Color::yellow();
        ADD_FAILURE() << "no button " << wanted;
        return false;
    }
    // Invokes the click handler directly, without pointer input and without running a frame. What
    // the handler sets can be checked straight away, but the open page is still the old one.
    void press(int slot, const std::string& wanted) {
        if (pf::Button* b = labelledButton(page(slot), wanted))
            b->onClick().invoke(*b);
        else
            ADD_FAILURE() << "no button " << wanted;
    }
    /// Presses and lets the next GUI pass change the page.
    void go(int slot, const std::string& wanted) {
        // The order matters: the frame must follow the click, or the caller would still be looking
        // at the page it meant to leave.
        press(slot, wanted);
        frames(1);
    }
    // Returns a reference, so a missing slider cannot be reported as null; the exception ends the
    // test as failed instead. Fetch the slider again after a page change rather than keeping the
    // reference.
    pf::Slider& slider(int slot, const char* name) {
        pf::Node* node = page(slot).getObject(name);
        pf::Slider* s = node != nullptr ? node->getComponentInChildren<pf::Slider>() : nullptr;
        if (s == nullptr) throw std::runtime_error(std::string("no slider ") + name);
        return *s;
    }
    // Name of the loaded wind script, which can differ from the selected index while a preset is
    // being previewed. Either pointer may be null, hence the marker.
    std::string windName() { return ctx().wind && ctx().wind->ws ? ctx().wind->ws->name : "<none>"; }

    MenuFixture fixture;
};

// These helpers are static, so the test needs neither an engine nor an open menu and uses plain
// TEST.
TEST(MainMenuRules, ModelLabelsCameraModesAndNames) {
    // The two names sit on either side of the limit: 15 characters still get the "Model: " prefix,
    // 16 are shown bare.
    EXPECT_EQ(MainMenu::modelLabel("Fifteen chars!!"), "Model: Fifteen chars!!");
    EXPECT_EQ(MainMenu::modelLabel("Sixteen chars!!!"), "Sixteen chars!!!");

    // One row holds the stored mode, the game mode, the model kind and the mode expected back.
    struct Cam {
        float mode, gameMode;
        int mType;
        float expected;
    };
    // The first three rows move modes 2, 3 and 4 up by three for boat, car and trans; the next two
    // move 5 and 7 down by three for plane and helicopter. Modes 1 and 8 are the remaining pair,
    // and there the game mode also counts.
    const std::vector<Cam> cams = {
        {2, 0, ModelControl::M_BOAT, 5},  {3, 0, ModelControl::M_CAR, 6},  {4, 0, ModelControl::M_TRANS, 7},
        {5, 0, ModelControl::M_PLANE, 2}, {7, 0, ModelControl::M_HELI, 4}, {8, 0, ModelControl::M_PLANE, 1},
        {1, 1, ModelControl::M_PLANE, 1},  // a course turns 1 into 8, an aircraft turns 8 back into 1
        {1, 1, ModelControl::M_BOAT, 8},  {8, 0, ModelControl::M_BOAT, 1},
    };
    for (const Cam& c : cams)
        EXPECT_EQ(MainMenu::normalisedCamMode(c.mode, c.gameMode, c.mType), c.expected)
            << c.mode << " " << c.gameMode << " " << c.mType;

    // Type 1 has a fixed name and ignores the second argument; the unknown type 7 falls back to
    // that argument.
    EXPECT_EQ(MainMenu::deviceName(1, "3"), "GamePad");
    EXPECT_EQ(MainMenu::deviceName(7, "3"), "3");
    // The result depends on all three arguments. Mode 3 of a plane is "Mode3" and the out-of-range
    // 9 gives "1". For boat and car, mode 2 reads "RThrot" with 5 and "LThrot" with 6 as second
    // argument, but 9 brings back the plain "Mode2".
    EXPECT_EQ(MainMenu::modeName(3, 6, ModelControl::M_PLANE), "Mode3");
    EXPECT_EQ(MainMenu::modeName(9, 6, ModelControl::M_PLANE), "1");
    EXPECT_EQ(MainMenu::modeName(2, 5, ModelControl::M_BOAT), "RThrot");
    EXPECT_EQ(MainMenu::modeName(2, 6, ModelControl::M_CAR), "LThrot");
    EXPECT_EQ(MainMenu::modeName(2, 9, ModelControl::M_CAR), "Mode2");
    EXPECT_EQ(MainMenu::ratesName(2), "Medium");
    // A value without a rate name yields the general caption, whereas touchLabel() below yields an
    // empty string.
    EXPECT_EQ(MainMenu::ratesName(0), "Control Rates");
    EXPECT_EQ(MainMenu::touchLabel(4), "");
}

TEST_F(MainMenuScreen, TheMainPageShowsTheCurrentChoicesAndTheModelTurnsOnTheField) {
    ASSERT_EQ(openSlot(), MainMenu::kMainSlot);
    // Other tests index into this list, taking [1] for the camera button and [4] for the wind
    // button, so a new button near the top would shift them too.
    const std::vector<std::string> expected = {"Model: Test plane",
                                               "Camera: " + ctx().camMode1,
                                               "Controls Setup",
                                               "Field: Airfield",
                                               "Wind: No Wind",
                                               "User Content",
                                               "Start",
                                               "Share this app with friends!"};
    EXPECT_EQ(labels(MainMenu::kMainSlot), expected);
    EXPECT_NE(fixture.engine().find("Airfield(Clone)"), nullptr) << "the field is built behind the menu";
    EXPECT_FALSE(ctx().model) << "the model waits for the tenth frame";

    // The model is built some frames after the menu opens, so the earlier check for no model must
    // come before these frames.
    frames(10);
    ASSERT_TRUE(ctx().model);
    const auto* body = ctx().model->getComponent<pf::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic()) << "a display model";
    // A copy of the rotation taken now; the five frames that follow must move the model away from
    // it. The test asks for some turn, not for a given speed.
    const pf::Quat before = ctx().modelObject->rotation();
    frames(5);
    EXPECT_GT(pf::Quat::angle(before, ctx().modelObject->rotation()), 0.0f) << "the turntable turns";
}

TEST_F(MainMenuScreen, TheBackKeyLeadsToTheMainPageAndFromThereToTheExitPage) {
    go(MainMenu::kMainSlot, "Controls Setup");
    ASSERT_EQ(openSlot(), MainMenu::kCtlSetupSlot);
    backKey();
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    backKey();
    ASSERT_EQ(openSlot(), MainMenu::kExitSlot);
    backKey();
    EXPECT_EQ(openSlot(), MainMenu::kExitSlot) << "the exit page stays";
    EXPECT_EQ(texts(MainMenu::kExitSlot), (std::vector<std::string>{"Get the best sim for Windows PC:",
                                                                    "Wind or rain outside, start flying now!"}));
    go(MainMenu::kExitSlot, "Back");
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    backKey();
    // Uses press() and its own frame count because the quit request is checked after kModelFrame
    // frames, not after the single frame go() would run.
    press(MainMenu::kExitSlot, "Exit");
    frames(MainMenu::kModelFrame);
    EXPECT_TRUE(fixture.engine().quitRequested());
}

TEST_F(MainMenuScreen, ARequestedPageOpensOnThePassAfterTheRequest) {
    // Writing a level here asks the menu for a page without any button. One frame is not enough,
    // so two are run, and the field must be back at 0 afterwards or the request would still be
    // pending.
    ctx().mainMenuSubmenu = Context::LEVEL_SKILL;
    frames(2);
    EXPECT_EQ(openSlot(), MainMenu::kSkillSlot);
    EXPECT_EQ(ctx().mainMenuSubmenu, 0);
}

TEST_F(MainMenuScreen, TheModelButtonOpensTheBrowserOnTheModels) {
    // Starts from the other value so that the change to 0 proves the button set it.
    PurchaseMenu::type = 1;
    press(MainMenu::kMainSlot, "Model: Test plane");
    EXPECT_EQ(PurchaseMenu::type, 0);
    EXPECT_EQ(PurchaseMenu::modelTypeStart, ModelControl::M_PLANE);
    EXPECT_EQ(PurchaseMenu::gItems.size(), 1u);
    EXPECT_EQ(PurchaseMenu::gInd, 0);
    // No frame has run since the first press, so the main page is still there and its field button
    // can be found. The browser must then list as many items as there are fields and start at the
    // current one.
    press(MainMenu::kMainSlot, "Field: Airfield");
    EXPECT_EQ(PurchaseMenu::type, 1);
    EXPECT_EQ(PurchaseMenu::gItems.size(), ctx().landItems.size());
    EXPECT_EQ(PurchaseMenu::gInd, ctx().curLandscape);
}

TEST_F(MainMenuScreen, TheStartButtonOpensThePlayScreen) {
    press(MainMenu::kMainSlot, "Start");
    frames(2);
    EXPECT_EQ(fixture.engine().module<pf::Screens>()->current(), Context::LEVEL_PLAY);
}

TEST_F(MainMenuScreen, TheCameraPageOffersTheAircraftModesAndHighlightsTheCurrentOne) {
    ctx().mType = ModelControl::M_PLANE;  // the kind the plane gets once it is built
    ctx().camMode = 3;
    // The label is read from the page instead of being spelled out, because it contains the name
    // of the current camera mode and camMode was changed just above.
    go(MainMenu::kMainSlot, labels(MainMenu::kMainSlot)[1]);
    ASSERT_EQ(openSlot(), MainMenu::kCameraSlot);
    EXPECT_EQ(labels(MainMenu::kCameraSlot), (std::vector<std::string>{ctx().camMode1, ctx().camMode2, ctx().camMode3,
                                                                       ctx().camMode4, "Close UP Camera ON"}));
    EXPECT_TRUE(yellow(MainMenu::kCameraSlot, ctx().camMode3));
    EXPECT_FALSE(yellow(MainMenu::kCameraSlot, ctx().camMode2));
    // Flips the flag and the caption at once, with no frame in between, and leaves the camera page
    // open for the next step.
    press(MainMenu::kCameraSlot, "Close UP Camera ON");
    EXPECT_FALSE(ctx().showCloseCam);
    EXPECT_EQ(label(MainMenu::kCameraSlot, "toggle"), "Close Up Camera OFF");
    go(MainMenu::kCameraSlot, ctx().camMode4);
    EXPECT_EQ(ctx().camMode, 4);
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
}

TEST_F(MainMenuScreen, APresetOpensItsDetailAndSelectAppliesTheChosenStrengthAndDirection) {
    go(MainMenu::kMainSlot, "Wind: No Wind");
    ASSERT_EQ(openSlot(), MainMenu::kWeatherSlot);
    EXPECT_TRUE(yellow(MainMenu::kWeatherSlot, "No Wind"));
    go(MainMenu::kWeatherSlot, "Gusty Day 3");
    ASSERT_EQ(openSlot(), MainMenu::kWindSlot);
    EXPECT_EQ(windName(), "Gusty Day 3") << "loaded before the detail page was built";
    ASSERT_FALSE(texts(MainMenu::kWindSlot).empty());
    // rfind with position 0 can match only at the start, so this is a prefix test: the first text
    // must begin with the preset's name and may go on after it.
    EXPECT_EQ(texts(MainMenu::kWindSlot).front().rfind("Gusty Day 3", 0), 0u);

    struct End {
        const char* slider;
        float value;
        const char* label;
        const char* expected;
    };
    // Both ends of each slider show its scale: strength runs from 0 to 200 percent, direction from
    // -180 to 180 degrees.
    const std::vector<End> ends = {{"slider1", 0, "Strength", "Strenght: 0%"},
                                   {"slider1", 1, "Strength", "Strenght: 200%"},
                                   {"slider2", 0, "Direction", "Direction: -180 degree"},
                                   {"slider2", 1, "Direction", "Direction: 180 degree"}};
    for (const End& e : ends) {
        // The text follows the slider on the next frame, so reading it before frames(1) would show
        // the previous value.
        slider(MainMenu::kWindSlot, e.slider).setValue(e.value);
        frames(1);
        EXPECT_EQ(text(MainMenu::kWindSlot, e.label), e.expected);
    }
    // Strength is twice the slider value, so 0.25 gives a coefficient of 0.5. Direction is the
    // value times 360 minus 180, so 0.75 gives 90 degrees.
    slider(MainMenu::kWindSlot, "slider1").setValue(0.25f);
    slider(MainMenu::kWindSlot, "slider2").setValue(0.75f);
    EXPECT_EQ(ctx().windCoef, 0) << "moving a slider changes only the page";
    go(MainMenu::kWindSlot, "Select");
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    // Checked after Select, since opening the detail page already loads the script; the index,
    // strength and direction must now agree with it.
    EXPECT_EQ(ctx().curWind, 3);
    EXPECT_FLOAT_EQ(ctx().windCoef, 0.5f);
    EXPECT_FLOAT_EQ(ctx().windDir, 90.0f);
    EXPECT_EQ(windName(), "Gusty Day 3");
    EXPECT_EQ(label(MainMenu::kMainSlot, "button2"), "Camera: " + ctx().camMode1);
    EXPECT_EQ(labels(MainMenu::kMainSlot)[4], "Wind: Gusty Day 3");
}

TEST_F(MainMenuScreen, CancelAndTheBackKeyOnTheDetailPageRestoreTheWindInUse) {
    go(MainMenu::kMainSlot, "Wind: No Wind");
    go(MainMenu::kWeatherSlot, "Windy Day 2");
    ASSERT_EQ(windName(), "Windy Day 2");
    // Moves the strength off its starting value so that the second visit can show that nothing was
    // carried over.
    slider(MainMenu::kWindSlot, "slider1").setValue(0);
    go(MainMenu::kWindSlot, "Cancel");
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    EXPECT_EQ(ctx().curWind, 0);
    // Both indices must return to 0: the wind in use and the one picked for the detail page.
    // Resetting one alone would leave the page and the loaded script at odds.
    EXPECT_EQ(ctx().selWind, 0);
    EXPECT_EQ(windName(), "No Wind");

    go(MainMenu::kMainSlot, "Wind: No Wind");
    go(MainMenu::kWeatherSlot, "Summer Day 1");
    ASSERT_EQ(windName(), "Summer Day 1");
    EXPECT_EQ(text(MainMenu::kWindSlot, "Strength"), "Strenght: 100%") << "the cancelled strength is not kept";
    backKey();
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    EXPECT_EQ(ctx().curWind, 0);
    EXPECT_EQ(ctx().selWind, 0);
    EXPECT_EQ(windName(), "No Wind") << "leaving by the back key restores the wind in use";
    EXPECT_EQ(ctx().windCoef, 0);
}

TEST_F(MainMenuScreen, TheWindsockToggleFlipsAndRelabels) {
    go(MainMenu::kMainSlot, "Wind: No Wind");
    EXPECT_EQ(label(MainMenu::kWeatherSlot, "toggle1"), "Show Windsock ON");
    // The caption carries its initial text until this tick. The press below looks the button up by
    // the new caption, so it would fail without the frame.
    frames(1);
    EXPECT_EQ(label(MainMenu::kWeatherSlot, "toggle1"), "Show Windsock");  // relabelled from the next tick
    press(MainMenu::kWeatherSlot, "Show Windsock");
    frames(1);
    EXPECT_FALSE(ctx().showWindsock);
    EXPECT_EQ(label(MainMenu::kWeatherSlot, "toggle1"), "Hide Windsock");
    EXPECT_EQ(openSlot(), MainMenu::kWeatherSlot);
}

TEST_F(MainMenuScreen, TheControlsPagesSetTheModeRatesAndTouchAndSaveTheDevice) {
    // These values fix the captions expected below: device 2 reads Keyboard, mode 2 reads Mode2
    // and skill 1 reads Low.
    ctx().controllerType = 2;
    ctx().controlMode = 2;
    ctx().curSkill = 1;
    go(MainMenu::kMainSlot, "Controls Setup");
    EXPECT_EQ(labels(MainMenu::kCtlSetupSlot),
              (std::vector<std::string>{"Controls: Keyboard", "Controls: Mode2", "Control rates: Low",
                                        "Hide Control Sticks", "Help: Keyboard, Mode2", "Accept"}));
    // While the controls pages are open, the stick views follow the in-play setting, which the
    // button below switches off.
    EXPECT_EQ(ctx().showControlSticks, ctx().showInplaySticks);
    press(MainMenu::kCtlSetupSlot, "Hide Control Sticks");
    frames(1);
    EXPECT_EQ(ctx().showInplaySticks, 0);
    EXPECT_EQ(label(MainMenu::kCtlSetupSlot, "Ctlsticks"), "Show Control Sticks");

    go(MainMenu::kCtlSetupSlot, "Controls: Mode2");
    EXPECT_TRUE(yellow(MainMenu::kCtlModeSlot, "Controls: Mode2"));
    go(MainMenu::kCtlModeSlot, "Controls: Mode4");
    EXPECT_EQ(ctx().controlMode, 4);
    ASSERT_EQ(openSlot(), MainMenu::kCtlSetupSlot);

    go(MainMenu::kCtlSetupSlot, "Control rates: Low");
    EXPECT_EQ(label(MainMenu::kSkillSlot, "touch"), "Touch Sensitivity: Medium");
    // Each press moves one step round the cycle Medium, High, Low and back to Medium. The label to
    // press is derived from curTouch, so the loop finds the button under its current caption.
    for (const char* expected : {"Touch Sensitivity: High", "Touch Sensitivity: Low", "Touch Sensitivity: Medium"}) {
        press(MainMenu::kSkillSlot, MainMenu::touchLabel(ctx().curTouch));
        frames(1);
        EXPECT_EQ(label(MainMenu::kSkillSlot, "touch"), expected);
    }
    go(MainMenu::kSkillSlot, ctx().sName3);
    EXPECT_EQ(ctx().curSkill, 3);

    go(MainMenu::kCtlSetupSlot, "Accept");
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot);
    // The default of -1 is no device type used here, so the check fails if Accept wrote nothing.
    EXPECT_EQ(ctx().preferences().getFloat("controllerType", -1), 2.0f);
    EXPECT_EQ(ctx().showControlSticks, 0) << "the stick views stay on the controls pages";
}

TEST_F(MainMenuScreen, TheDeviceChoicesFollowTheEdition) {
    struct Row {
        float winFlag, stored;
        std::vector<std::string> devices;
        float shownAs;
    };
    // With winFlag 1 the stored type 0 is not offered and becomes 1, GamePad. With winFlag 0 the
    // same stored type stays 0, Touch.
    const std::vector<Row> rows = {{1, 0, {"GamePad", "Keyboard"}, 1}, {0, 0, {"Touch", "GamePad"}, 0}};
    for (const Row& row : rows) {
        ctx().winFlag = row.winFlag;
        ctx().controllerType = row.stored;
        ctx().mainMenuSubmenu = Context::LEVEL_CTLSELECT;
        frames(2);
        ASSERT_EQ(openSlot(), MainMenu::kCtlSelectSlot);
        const std::vector<std::string> all = labels(MainMenu::kCtlSelectSlot);
        // The first label on the page is not a device, so the comparison starts at the second.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()), row.devices) << row.winFlag;
        EXPECT_EQ(ctx().controllerType, row.shownAs) << "a stored touch type is a game pad on the desktop";
        EXPECT_TRUE(yellow(MainMenu::kCtlSelectSlot, MainMenu::deviceName(row.shownAs, "")));
        go(MainMenu::kCtlSelectSlot, "Accept");
        // One frame more than go() already gives, because the return to the set-up page takes a
        // further pass.
        frames(1);
        EXPECT_EQ(openSlot(), MainMenu::kCtlSetupSlot) << "Accept returns to the set-up page";
    }
}

TEST_F(MainMenuScreen, TheHelpPageShowsTheSticksOfTheModeForTheDevice) {
    struct Row {
        float device;
        int mode;
        std::vector<std::string> expected;
    };
    const std::string header1 = "Controls Help\nController: GamePad\nControl mode: Mode1";
    const std::string header4 = "Controls Help\nController: Keyboard\nControl mode: Mode4";
    // Texts come in build order, with the header last. Mode1 puts elevator and rudder in the first
    // text and throttle and ailerons in the second; Mode4 swaps the two. The keyboard row has two
    // more texts ahead of them, naming the keys.
    const std::vector<Row> rows = {
        {1, 1, {"Up/Down - Elevator\nSideways - Rudder", "Up/Down - Throttle\nSideways - Ailerons", header1}},
        {2,
         4,
         {"Keys w,s - Up/Down\nKeys a,d - Left/Right", "L/R Arrows - Left/Right\nU/D Arrows - Up/Down",
          "Up/Down - Throttle\nSideways - Ailerons", "Up/Down - Elevator\nSideways - Rudder", header4}},
    };
    for (const Row& row : rows) {
        ctx().controllerType = row.device;
        ctx().controlMode = row.mode;
        ctx().mainMenuSubmenu = Context::LEVEL_CTLHELP;
        frames(2);
        ASSERT_EQ(openSlot(), MainMenu::kCtlHelpSlot);
        EXPECT_EQ(texts(MainMenu::kCtlHelpSlot), row.expected) << row.device;
        // Leaves the help page so that the next row opens it anew with its own device and mode.
        go(MainMenu::kCtlHelpSlot, "Back To Controls");
        EXPECT_EQ(openSlot(), MainMenu::kCtlSetupSlot);
    }
}

TEST_F(MainMenuScreen, WithoutASavedPadTheSavedControlsPageOpensTheCalibration) {
    ctx().controllerDataExist = 0;
    ctx().winFlag = 0;
    ctx().controllerType = 0;
    ctx().mainMenuSubmenu = Context::LEVEL_CTLSELECT;
    frames(2);
    // Created before the press so that the request for the screen is captured whenever it is
    // logged in the following frames.
    pf::LogCapture log;
    press(MainMenu::kCtlSelectSlot, "GamePad");
    EXPECT_EQ(ctx().controllerType, 1);
    frames(2);
    EXPECT_TRUE(log.contains("screen 5")) << "the calibration screen is asked for";
}

TEST_F(MainMenuScreen, TheDisplayNormalisesAStoredCameraModeToTheModelKind) {
    // The model must exist first, because this case is about normalising to the kind of a built
    // model.
    frames(10);
    ASSERT_TRUE(ctx().model);
    ctx().camMode = 6;  // a vehicle mode; the plane shows the matching aircraft mode
    // Leaving and returning makes the main page show its choices again with the changed mode. Mode
    // 6 of a vehicle matches mode 3 of an aircraft, so both the field and the caption end at 3.
    go(MainMenu::kMainSlot, "Controls Setup");
    backKey();
    EXPECT_EQ(ctx().camMode, 3);
    EXPECT_EQ(labels(MainMenu::kMainSlot)[1], "Camera: " + ctx().camMode3);
}

TEST_F(MainMenuScreen, BeforeThePickedPlaneIsBuiltItsCameraModesAreTheAircraftOnes) {
    frames(1);
    ASSERT_FALSE(ctx().model) << "the menu builds its model some frames after it opens";
    ctx().mType = 0;    // no model built yet this run
    ctx().camMode = 4;  // "Follow" of an aircraft
    // Lets the main page run a pass while no kind is known. Treating the unknown kind as a vehicle
    // would have moved mode 4 to 7.
    frames(1);
    EXPECT_EQ(ctx().camMode, 4) << "the main page keeps the picked plane's mode";
    go(MainMenu::kMainSlot, labels(MainMenu::kMainSlot)[1]);
    ASSERT_EQ(openSlot(), MainMenu::kCameraSlot);
    EXPECT_EQ(labels(MainMenu::kCameraSlot), (std::vector<std::string>{ctx().camMode1, ctx().camMode2, ctx().camMode3,
                                                                       ctx().camMode4, "Close UP Camera ON"}));
    EXPECT_TRUE(yellow(MainMenu::kCameraSlot, ctx().camMode4));
}

/// A model whose files are missing.
class BrokenModelMenu : public MainMenuScreen {
protected:
    // Only the item differs from the base fixture; SetUp and the helpers work unchanged on a plane
    // that cannot be loaded.
    std::shared_ptr<GameItem> modelItem() override { return testPlane("no-such-model"); }
};

TEST_F(BrokenModelMenu, AModelThatCannotBeBuiltIsNotRebuiltEveryFrame) {
    pf::LogCapture log;
    // Runs well past the frame at which the model is built, leaving many frames in which a
    // repeated attempt would add a second log entry.
    frames(30);
    EXPECT_FALSE(ctx().model);
    EXPECT_EQ(log.count("load the model"), 1);
    EXPECT_TRUE(log.contains("not tried again"));
    EXPECT_EQ(openSlot(), MainMenu::kMainSlot) << "the menu still works";
}

}  // namespace
}  // namespace rcsim::test
