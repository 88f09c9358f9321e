// The game-pad calibration wizard on the real screen (resources/screens/5.scene) with the real context,
// fed by an SDL virtual joystick through the SDL input source: the user holds each stick in turn, the
// wizard assigns the axes, saves them, and the calibrated pad then flies the shipped trainer.

#include "menus/ControllerMenu.h"

#include "core/Context.h"
#include "core/UIMenu.h"
#include "menus/MainMenu.h"
#include "menus/MenuFixture.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/input/VirtualPad.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/physics/RigidBody.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "play/LevelMenu.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "radio/Meter1.h"
#include "radio/SimTransmiter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

constexpr float kFrame = 1.0f / 60;  ///< the fixture's frame length, s

// Raw axes of the bare virtual pad: left stick x, left y (forward is -1), right x, right y.
constexpr int kLeftX = 0;
constexpr int kLeftY = 1;
constexpr int kRightX = 2;
constexpr int kRightY = 3;

/// The wizard screen on the shipped airfield, a bare virtual pad plugged in and at rest.
class Wizard : public ::testing::Test {
protected:
    // The identifier decides the edition the context runs as, which shows in winFlag; the phone
    // tests below pass their own.
    explicit Wizard(std::string identifier = "") : fixture(std::move(identifier)) {}

    // The order counts: the environment is set before the SDL source is created, and the pad is
    // plugged in before the wizard screen opens, so the wizard finds it from its first frame.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", fixture.sandbox().path().c_str(), 1);  // no user mapping file
        // A static member survives from one test to the next in the same process, so it is cleared
        // here and again in TearDown.
        Controller::shared.reset();
        pf::Input& input = *fixture.engine().module<pf::Input>();
        input.addSource(std::make_unique<pf::SdlInput>());
        fixture.queueKeys();
        ASSERT_TRUE(pad.plugIn(VirtualPad::Kind::Bare));
        fixture.prepare(shippedTrainer("wizardtrainer"));
        fixture.open(Context::LEVEL_CONTROLLER_SETUP);
        ASSERT_EQ(input.joystickNames().size(), 1u) << "the SDL source opened the virtual pad";
        ASSERT_NE(wizard(), nullptr);
    }
    void TearDown() override { Controller::shared.reset(); }

    void frames(int count) { fixture.runFrames(count); }
    // Adding 0.5 rounds to the nearest frame. 1.5 s is 90 frames, but the float division may land
    // just below 90, and a bare cast would then drop a frame.
    void runSeconds(float seconds) { frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    int screen() { return fixture.engine().module<pf::Screens>()->current(); }

    Context& ctx() { return fixture.context(); }
    // Looked up by name at every call, because a screen change replaces the node and a stored
    // pointer would dangle. Null on screens without a wizard.
    ControllerMenu* wizard() {
        pf::Node* node = fixture.engine().find("ControllerMenu");
        return node != nullptr ? node->getComponent<ControllerMenu>() : nullptr;
    }
    // Finds the hub of whatever screen is loaded, so after a change to the play screen this is a
    // different object from the wizard's. Null when there is none.
    Controller* hub() {
        pf::Node* node = fixture.engine().find("Controller2");
        return node != nullptr ? node->getComponent<Controller>() : nullptr;
    }
    int stage() { return wizard()->stage; }
    // Throws instead of returning null, so that a missing page ends the test with its stage number
    // and not with a crash.
    UIMenu& page(int stageNumber) {
        UIMenu* p = wizard()->page(stageNumber);
        if (p == nullptr) throw std::runtime_error("no page of stage " + std::to_string(stageNumber));
        return *p;
    }
    /// The stage whose page is open, 0 when none is.
    int openPage() {
        // The range includes the timed-out stage, so a page has to exist for each number or page()
        // throws. If several were open, the lowest would be returned.
        for (int s = 1; s <= ControllerMenu::kTimedOutStage; ++s)
            if (page(s).state == 1) return s;
        return 0;
    }
    std::vector<std::string> labels(int stageNumber) { return buttonLabels(page(stageNumber)); }
    std::vector<std::string> texts(int stageNumber) {
        std::vector<std::string> out;
        // Buttons carry a text as their label, so nodes with a button are left out; labels()
        // covers those. Handles of destroyed nodes are skipped.
        for (const pf::Handle<pf::Node>& node : page(stageNumber).goList)
            if (node && node->getComponentInChildren<pf::Button>() == nullptr)
                if (const pf::Text* t = node->getComponentInChildren<pf::Text>()) out.push_back(t->text());
        return out;
    }
    // Clicks by visible label and then runs two frames, so the stage and page can be checked
    // straight after the call. A missing button is recorded as a failure and the test goes on.
    void press(int stageNumber, const std::string& wanted) {
        pf::Button* b = labelledButton(page(stageNumber), wanted);
        if (b == nullptr) {
            ADD_FAILURE() << "no button " << wanted << " on stage " << stageNumber;
            return;
        }
        b->onClick().invoke(*b);
        frames(2);
    }
    void backKey() { fixture.backKey(); }
    /// Holds one pad axis at value (the others centred) for the given time.
    void hold(int axis, float value, float seconds) {
        // Sets all four axes, so a new hold releases the previous one. The axis stays deflected on
        // return; the next hold or centre() lets it go.
        for (int a = 0; a < 4; ++a) ASSERT_TRUE(pad.setAxis(a, a == axis ? value : 0.0f));
        runSeconds(seconds);
    }
    /// Holds one pad axis at value until the wizard leaves the current stage (at most 3 s).
    void holdUntilNextStage(int axis, float value) {
        // Stops on the very frame in which the stage changes. A fixed hold of 1.5 s would run on
        // into the next stage and use up part of its waiting time, which matters to the time-out
        // test. The limit is 180 frames, 3 s at 60 frames a second.
        const int from = stage();
        for (int a = 0; a < 4; ++a) ASSERT_TRUE(pad.setAxis(a, a == axis ? value : 0.0f));
        for (int f = 0; f < 180 && stage() == from; ++f) frames(1);
        ASSERT_NE(stage(), from);
    }
    void centre() {
        for (int a = 0; a < 4; ++a) ASSERT_TRUE(pad.setAxis(a, 0.0f));
        frames(1);
    }
    /// Holds each stick in turn until the wizard reaches stage 6.
    void calibrate() {
        // The sticks follow the order of stages 2 to 5. Each hold lasts longer than the wizard
        // needs, but the surplus cannot fill the next stage, because an axis that is already
        // assigned is not detected again.
        press(1, "Start");
        ASSERT_EQ(stage(), 2);
        hold(kLeftY, -1, 1.5f);
        ASSERT_EQ(stage(), 3);
        hold(kLeftX, 1, 1.5f);
        ASSERT_EQ(stage(), 4);
        hold(kRightY, -1, 1.5f);
        ASSERT_EQ(stage(), 5);
        hold(kRightX, 1, 1.5f);
        ASSERT_EQ(stage(), 6);
        centre();
        frames(1);
    }
    const ControlerData& record() { return *ctx().cd; }

    VirtualPad pad;  // before the engine: the SDL source closes its pads first
    MenuFixture fixture;
};

TEST_F(Wizard, OpensOnTheFirstStageWithTouchAsTheDeviceAndNoStickViews) {
    EXPECT_EQ(screen(), Context::LEVEL_CONTROLLER_SETUP);
    EXPECT_EQ(openPage(), 1);
    EXPECT_EQ(texts(1), (std::vector<std::string>{"We need to examine and assign the controller controls.",
                                                  "Center all sticks, \nthen start the setup:"}));
    EXPECT_EQ(labels(1), (std::vector<std::string>{"Start", "Cancel"}));
    EXPECT_NE(page(1).getButtonObject("button2"), nullptr);
    EXPECT_NE(page(1).getButtonObject("cancel"), nullptr);
    EXPECT_EQ(ctx().controllerType, 0);
    EXPECT_EQ(ctx().showControlSticks, 0);
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(hub()->directDrive, 0);
    // The handle is set although no test code touched it.
    EXPECT_TRUE(ctx().ctl) << "the wizard bound the screen's input hub";
}

TEST_F(Wizard, LeftStickForwardAtStageTwoIsTheThrottleEntry) {
    press(1, "Start");
    ASSERT_EQ(stage(), 2);
    EXPECT_EQ(openPage(), 2);
    EXPECT_EQ(texts(2), std::vector<std::string>{"1. Hold LEFT stick full FORWARD"});
    EXPECT_EQ(hub()->directDrive, 1);
    EXPECT_EQ(ctx().showControlSticks, 1);
    // The hub now shows the movement asked for and not the pad: the pad is still at rest, yet the
    // throttle axis reads 1.
    EXPECT_FLOAT_EQ(hub()->getAxis(3), 1) << "the stick views show the throttle at full travel";
    EXPECT_FLOAT_EQ(hub()->getAxis(1), 0);

    // The two holds add up to 1.5 s without a break, because the second sets the same values
    // again. The steady time the wizard wants therefore lies between 0.5 and 1.5 s.
    hold(kLeftY, -1, 0.5f);
    EXPECT_EQ(stage(), 2) << "half a second is not yet a steady hold";
    hold(kLeftY, -1, 1.0f);
    ASSERT_EQ(stage(), 3);
    EXPECT_EQ(openPage(), 3);
    // The entry records what the pad did: raw axis 1, named "X2" because names count from 1, and
    // direction -1 because forward reads as -1. The pad rests at 0 and reaches full travel, hence
    // the centre 0 and both coefficients 1.
    EXPECT_EQ(record().ctlChanInd[2], kLeftY);
    EXPECT_EQ(record().ctlChanName[2], "X2");
    EXPECT_FLOAT_EQ(record().ctlChanDir[2], -1);
    EXPECT_NEAR(record().ctlChanPosCoef[2], 1, 1e-4f);
    EXPECT_NEAR(record().ctlChanNegCoef[2], 1, 1e-4f);
    EXPECT_FLOAT_EQ(record().ctlChanCenter[2], 0);
    // Entries not yet written keep a default name with a leading star, so "*X1" shows that entry 0
    // was left alone.
    EXPECT_EQ(record().ctlChanName[0], "*X1") << "the other entries are untouched";
}

TEST_F(Wizard, EachStageShowsItsStickAndWritesItsEntry) {
    // The entry written is the hub axis shown minus one: stage 2 shows axis 3 and writes entry 2,
    // stage 5 shows axis 1 and writes entry 0.
    struct Row {
        int stage;
        const char* prompt;
        std::vector<float> shown;  ///< hub axes 1..4 in stick mode 2 while the stage runs
        int axis;                  ///< pad axis the user holds
        float value;
        int entry;  ///< calibration entry written
    };
    const std::vector<Row> rows = {
        {2, "1. Hold LEFT stick full FORWARD", {0, 0, 1, 0}, kLeftY, -1, 2},
        {3, "2. Hold LEFT stick full RIGHT", {0, 0, 0, 1}, kLeftX, 1, 3},
        {4, "4. Hold RIGHT stick full FORWARD", {0, 1, 0, 0}, kRightY, -1, 1},
        {5, "4. Hold RIGHT stick full RIGHT", {1, 0, 0, 0}, kRightX, 1, 0},
    };
    press(1, "Start");
    // The rows build on each other: every hold must carry the wizard to the stage the next row
    // expects, so they cannot be reordered.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prompt);
        ASSERT_EQ(stage(), row.stage);
        frames(1);
        EXPECT_EQ(texts(row.stage), std::vector<std::string>{row.prompt});
        EXPECT_EQ(labels(row.stage), std::vector<std::string>{"Cancel"});
        // Hub axes count from 1 and the row's list from 0. In the first row only a = 3 meets a 1,
        // the throttle.
        for (int a = 1; a <= 4; ++a) EXPECT_FLOAT_EQ(hub()->getAxis(a), row.shown[a - 1]) << "axis " << a;
        hold(row.axis, row.value, 1.5f);
        EXPECT_EQ(record().ctlChanInd[row.entry], row.axis);
        EXPECT_EQ(record().ctlChanName[row.entry], "X" + std::to_string(row.axis + 1));
        EXPECT_FLOAT_EQ(record().ctlChanDir[row.entry], row.value);
    }
    ASSERT_EQ(stage(), 6);
    centre();
    frames(1);
    EXPECT_EQ(openPage(), 6);
    EXPECT_EQ(texts(6), std::vector<std::string>{"Control Sticks Assigned\nCheck the movement then Save"});
    EXPECT_EQ(labels(6), (std::vector<std::string>{"Start Again", "Save", "Cancel"}));
    EXPECT_EQ(record().ctlConnected, 1);
    EXPECT_EQ(ctx().controllerType, 1);
    // Direct drive ends at the last stage, so the stick views follow the pad and the user can
    // check the assignment before saving.
    EXPECT_EQ(hub()->directDrive, 0);
    EXPECT_FALSE(wizard()->met1()->ready) << "the meter stopped";
}

TEST_F(Wizard, AnAxisAssignedEarlierIsNotDetectedAgain) {
    press(1, "Start");
    hold(kLeftY, -1, 1.5f);
    ASSERT_EQ(stage(), 3);
    // Three seconds is well past a steady hold and still short of the ten-second time-out, so
    // staying at stage 3 can only mean that the axis is ignored.
    hold(kLeftY, -1, 3);  // the throttle stick still held forward
    EXPECT_EQ(stage(), 3);
    // The star is still there: the rudder entry was not filled with the throttle's axis.
    EXPECT_EQ(record().ctlChanName[3], "*X4");
    hold(kLeftX, 1, 1.5f);
    EXPECT_EQ(stage(), 4);
    EXPECT_EQ(record().ctlChanInd[3], kLeftX);
}

TEST_F(Wizard, NoMovementAtStageFourForTenSecondsThenRetryStartsAfresh) {
    press(1, "Start");
    hold(kLeftY, -1, 1.5f);
    // A plain 1.5 s hold would start the wait at an unknown moment and blur the limits tested
    // below.
    holdUntilNextStage(kLeftX, 1);
    ASSERT_EQ(stage(), 4);  // the meter's wait starts now
    centre();
    // With the frame run by centre() this makes about 9.5 s, just under the limit of ten; the
    // further second brings it to about 10.5 s, past it.
    runSeconds(9.5f);
    EXPECT_EQ(stage(), 4) << "still waiting";
    runSeconds(1);
    ASSERT_EQ(stage(), 7);
    frames(1);
    EXPECT_EQ(openPage(), 7);
    EXPECT_EQ(texts(7), std::vector<std::string>{"No stick movement detected"});
    EXPECT_EQ(labels(7), (std::vector<std::string>{"Retry", "Cancel"}));

    press(7, "Retry");
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(openPage(), 1);
    press(1, "Start");
    // If the old list were kept, the axis assigned in the first attempt would still be ignored and
    // stage 2 could not be completed with the same stick.
    EXPECT_EQ(wizard()->met1()->ignoreNum, 0) << "Start begins with an empty assignment list";
    // The left stick's vertical axis was taken before; a fresh start finds it again.
    hold(kLeftY, -1, 1.5f);
    EXPECT_EQ(stage(), 3);
    EXPECT_EQ(record().ctlChanInd[2], kLeftY);
}

TEST_F(Wizard, StartAgainAfterTheLastStageReturnsToTheFirst) {
    calibrate();
    press(6, "Start Again");
    EXPECT_EQ(stage(), 1);
    EXPECT_EQ(openPage(), 1);
    // Going back also hides the stick views that were switched on when the measuring began.
    EXPECT_EQ(ctx().showControlSticks, 0);
}

TEST_F(Wizard, SaveStoresTheRecordAndOpensTheControlsSetUpPageWithTheGamePad) {
    calibrate();
    // Cleared first, so that the 1 found afterwards must come from Save.
    ctx().controllerDataExist = 0;
    press(6, "Save");
    // The fallback text tells a key that was never written from one that holds an empty record.
    const std::string stored = ctx().preferences().getString("GamePadData", "<none>");
    EXPECT_EQ(stored, record().toString());
    EXPECT_EQ(ctx().controllerDataExist, 1);
    // What was stored reads back as the calibrated record.
    ControlerData reread;
    // The entries are set up before the stored text is read into them.
    reread.initCtlChans();
    reread.fromString(stored);
    EXPECT_EQ(reread.ctlChanInd, record().ctlChanInd);
    EXPECT_EQ(reread.ctlChanName, record().ctlChanName);
    EXPECT_EQ(reread.ctlChanDir, record().ctlChanDir);

    frames(3);
    ASSERT_EQ(screen(), Context::LEVEL_MENU);
    pf::Node* camera = fixture.engine().find("Camera");
    MainMenu* menu = camera != nullptr ? camera->getComponent<MainMenu>() : nullptr;
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->page(MainMenu::kCtlSetupSlot), nullptr);
    EXPECT_EQ(menu->page(MainMenu::kCtlSetupSlot)->state, 1) << "the controls set-up page is open";
    const std::vector<std::string> buttons = buttonLabels(*menu->page(MainMenu::kCtlSetupSlot));
    // Ends the test here when the page has no buttons, as front() on an empty list is undefined.
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front(), "Controls: GamePad");
    EXPECT_EQ(ctx().controllerType, 1);
    EXPECT_EQ(record().ctlConnected, 1);
}

TEST_F(Wizard, CancelInTheDesktopEditionFallsBackToTheKeyboardOnTheControllerTypePage) {
    ASSERT_GT(ctx().winFlag, 0) << "the fixture's edition is the desktop one";
    press(1, "Start");
    hold(kLeftY, -1, 1.5f);
    ASSERT_EQ(stage(), 3);
    // Set by hand because the calibration is not finished at stage 3; the 0 below then shows that
    // Cancel resets it.
    ctx().cd->ctlConnected = 1;
    press(3, "Cancel");
    EXPECT_EQ(ctx().controllerType, 2);
    EXPECT_EQ(record().ctlConnected, 0);
    // Cancel keeps the finished throttle entry in memory, while the check at the end shows that it
    // does not reach the preferences.
    EXPECT_EQ(record().ctlChanInd[2], kLeftY) << "the entries written so far stay for the run";
    frames(3);
    ASSERT_EQ(screen(), Context::LEVEL_MENU);
    MainMenu* menu = fixture.engine().find("Camera")->getComponent<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->page(MainMenu::kCtlSelectSlot)->state, 1) << "the controller type page is open";
    EXPECT_EQ(ctx().controllerType, 2) << "the page keeps the keyboard";
    EXPECT_EQ(ctx().preferences().getString("GamePadData", "<none>"), "<none>") << "nothing was saved";
}

TEST_F(Wizard, BackKeyLeavesForTheMainMenu) {
    press(1, "Start");
    backKey();
    frames(2);
    EXPECT_EQ(screen(), Context::LEVEL_MENU);
    // The back key drops an unfinished calibration as Cancel does: the desktop edition returns to
    // the keyboard, type 2.
    EXPECT_EQ(ctx().controllerType, 2);
    EXPECT_EQ(ctx().mainMenuSubmenu, 0);
}

TEST_F(Wizard, WithoutAnInputHubTheBackKeyIsIgnoredAndThePagesStillWork) {
    // Removes the hub at once, so the context's handle to it is already false on the next line.
    fixture.engine().destroyImmediate(hub()->node());
    ASSERT_FALSE(ctx().ctl);
    // The screen must stay the same, since the key press has no hub to arrive through. The
    // wizard's own buttons do not depend on it, as the Cancel at the end shows.
    backKey();
    frames(2);
    EXPECT_EQ(screen(), Context::LEVEL_CONTROLLER_SETUP);
    press(1, "Start");
    EXPECT_EQ(openPage(), 2);
    hold(kLeftY, -1, 1.5f);
    EXPECT_EQ(stage(), 3) << "the meter reads the pad without a hub";
    press(3, "Cancel");
    frames(2);
    EXPECT_EQ(screen(), Context::LEVEL_MENU);
}

/// A phone edition: leaving without a calibration falls back to the touch sticks.
class PhoneWizard : public Wizard {
protected:
    // This identifier yields winFlag 0, where the default gives a value above 0.
    PhoneWizard() : Wizard("com.larkhaven.vtall") {}
};

TEST_F(PhoneWizard, CancelFallsBackToTheTouchSticks) {
    ASSERT_EQ(ctx().winFlag, 0);
    press(1, "Start");
    press(2, "Cancel");
    // The same Cancel gives type 2, the keyboard, in the desktop edition; here it gives 0, the
    // touch sticks.
    EXPECT_EQ(ctx().controllerType, 0);
    frames(3);
    EXPECT_EQ(screen(), Context::LEVEL_MENU);
}

// A hub that outlives the wizard (kept through the screen change) must not stay in direct drive, or its
// axes would keep showing the prompt's deflection: a throttle or rudder stuck at full travel.
TEST_F(Wizard, NoWayOutLeavesAnOutlivingHubInDirectDrive) {
    enum class Exit { Cancel, BackKey, Save, ScreenChange };
    struct Row {
        const char* what;
        // The value -1 stands for no axis assigned and a wait until the time runs out, which 0
        // leaves out.
        int stagesDone;  ///< axes assigned before leaving (4: the last stage)
        Exit exit;
    };
    const std::vector<Row> rows = {
        {"Cancel while the rudder is shown", 1, Exit::Cancel},
        {"back key while the throttle is shown", 0, Exit::BackKey},
        {"Save at the end", 4, Exit::Save},
        {"another screen while the elevator is shown", 2, Exit::ScreenChange},
        {"Cancel after the time ran out", -1, Exit::Cancel},
    };
    // Axis and value for stages 2 to 5 in order, so the first stagesDone pairs bring the wizard to
    // stage 2 + stagesDone.
    const int axes[] = {kLeftY, kLeftX, kRightY, kRightX};
    const float values[] = {-1, 1, -1, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every round loads the screen anew and so starts with a fresh wizard and hub.
        ctx().loadScreen(Context::LEVEL_CONTROLLER_SETUP);
        frames(3);
        ASSERT_NE(wizard(), nullptr);
        Controller* driven = hub();
        ASSERT_NE(driven, nullptr);
        // Without this the screen change would destroy the hub, and its state after the wizard's
        // end could not be read.
        ASSERT_TRUE(pf::Screens::keepAlive(driven->node()));
        // A handle, not a pointer: it turns false if the hub dies after all, which the check after
        // the exit relies on.
        const pf::Handle<Controller> kept = driven->handle<Controller>();
        press(1, "Start");
        if (row.stagesDone < 0) runSeconds(10.5f);
        for (int s = 0; s < row.stagesDone; ++s) hold(axes[s], values[s], 1.5f);
        centre();
        // Only the finished calibration has released the hub by itself. In the other rounds, the
        // timed-out one included, it is still driven, so the exit has to release it.
        ASSERT_EQ(kept->directDrive, row.stagesDone == 4 ? 0 : 1) << "the wizard drives the hub while it measures";
        switch (row.exit) {
            case Exit::Cancel:
                // Each page has its own Cancel, so the current stage picks the page: 3 after one
                // assigned axis, 7 after the time-out.
                press(stage(), "Cancel");
                break;
            case Exit::BackKey:
                backKey();
                break;
            case Exit::Save:
                press(6, "Save");
                break;
            case Exit::ScreenChange:
                // Leaves without using the wizard's buttons or the back key, so the release has to
                // come from the wizard's own removal.
                ctx().loadScreen(Context::LEVEL_IMPORT);
                break;
        }
        frames(3);
        ASSERT_NE(screen(), Context::LEVEL_CONTROLLER_SETUP);
        ASSERT_TRUE(kept) << "the hub outlived the wizard";
        EXPECT_EQ(kept->directDrive, 0);
        // With the keyboard as the source and no key down, the hub should give its rest values. A
        // hub still in direct drive would show the prompt instead, for instance 1 on the throttle
        // axis in place of -1.
        kept->controllerType = 2;  // the keyboard, no key down: centred sticks, throttle idle
        kept->expo = 0;
        EXPECT_FLOAT_EQ(kept->getAxis(3), -1);
        for (int a : {1, 2, 4}) EXPECT_FLOAT_EQ(kept->getAxis(a), 0) << "axis " << a;
        // The kept hub would survive into the next round as well, where hub() searches by name and
        // could return it in place of the new one.
        fixture.engine().destroyImmediate(kept->node());
    }
}

// "Calibrate a virtual pad in the wizard and fly with it": the pad calibrated on the real screen and saved,
// then the shipped trainer on the play screen answers the pad's throttle stick.
TEST_F(Wizard, ACalibratedPadFliesTheTrainer) {
    calibrate();
    press(6, "Save");
    frames(3);
    ASSERT_EQ(screen(), Context::LEVEL_MENU);
    // The play screen has a hub of its own, so what the pad does there depends on the saved
    // calibration and not on the wizard's hub.
    ctx().loadScreen(Context::LEVEL_PLAY);
    frames(5);
    ASSERT_EQ(screen(), Context::LEVEL_PLAY);
    ModelControl* model = ctx().getModelControl();
    ASSERT_NE(model, nullptr) << "the trainer was built";
    ASSERT_TRUE(model->transmiters && !model->transmiters->empty());
    const SimTransmiter& tx = *model->transmiters->front();
    Controller* playHub = hub();
    ASSERT_NE(playHub, nullptr);
    EXPECT_EQ(playHub->directDrive, 0);

    // Back is raw +1; the calibrated direction -1 turns it into -1, idle. The transmitter's
    // channel must carry the same value as the hub, which shows that the stick gets through to the
    // model.
    hold(kLeftY, 1, 1);  // throttle stick pulled fully back
    EXPECT_NEAR(playHub->getAxis(3), -1, 1e-3f);
    EXPECT_NEAR(tx.getControlData(13), -1, 1e-3f);
    pf::RigidBody* body = model->body.get();
    ASSERT_NE(body, nullptr);
    // Taken after a second at idle, so the start-up of the screen does not count towards the
    // distance. The two runs are measured alike: two seconds each, start to end in a straight
    // line.
    const pf::Vec3 idleStart = body->position();
    hold(kLeftY, 1, 2);
    const float idleRun = pf::Vec3(body->position() - idleStart).magnitude();

    // A short hold lets the new throttle value reach hub and transmitter before the second
    // measurement starts.
    hold(kLeftY, -1, 0.2f);  // and fully forward
    EXPECT_NEAR(playHub->getAxis(3), 1, 1e-3f);
    EXPECT_NEAR(tx.getControlData(13), 1, 1e-3f);
    const pf::Vec3 fullStart = body->position();
    hold(kLeftY, -1, 2);
    const float fullRun = pf::Vec3(body->position() - fullStart).magnitude();
    // The margin of 2 m keeps a small drift at idle from passing as thrust.
    EXPECT_GT(fullRun, idleRun + 2) << "full throttle pulls the trainer along: " << idleRun << " m at idle, " << fullRun
                                    << " m at full throttle";

    // A second stick with a different entry: raw axis 2 was stored in entry 0, which feeds hub
    // axis 1. The hold also lets the throttle stick return to the centre.
    hold(kRightX, 1, 0.2f);  // the aileron stick reaches the hub as axis 1
    EXPECT_NEAR(playHub->getAxis(1), 1, 1e-3f);
}

}  // namespace
}  // namespace rcsim::test
