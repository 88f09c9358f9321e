#include "radio/Joystick.h"

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/input/ScriptedInput.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "radio/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::InputEvent;
using pf::Vec2;

// A 1920 × 1080 phone of a 5-inch diagonal: medium sensitivity gives a maximum move of int(0.5 × 0.66 ×
// 1080) = 356 pixels, so 178 pixels of finger travel are a full unit.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const float kPhoneDpi = std::sqrt(1920.0f * 1920.0f + 1080.0f * 1080.0f) / 5.0f;
constexpr float kFullTravel = 178.0f;

// The left stick's centre as screen fractions and in pixels; its zone is the left half of the screen.
const Vec2 kLeftAt(0.25f, 0.3f);
const Vec2 kLeftCentre(480.0f, 324.0f);
// The right stick's; its zone is the right half.
const Vec2 kRightAt(0.75f, 0.3f);
const Vec2 kRightCentre(1440.0f, 324.0f);

/// Touch events handed to the input module in the next frame, as a backend would.
class TouchQueue final : public pf::InputSource {
public:
    std::string_view name() const override { return "test touches"; }
    void poll(pf::Input& input) override {
        for (const InputEvent& event : pending_) input.apply(event);
        pending_.clear();
    }
    void push(InputEvent event) { pending_.push_back(std::move(event)); }

private:
    std::vector<InputEvent> pending_;
};

void expectRect(const pf::Rect& actual, const pf::Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

/// A play screen's input side: the input module fed by a touch queue, a canvas with the sticks' knob
/// pictures, and the input hub on "Controller2".
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() {
        Controller::shared.reset();
        engine.setHeadless(true);
        EXPECT_TRUE(engine.setScreen({kWidth, kHeight, kPhoneDpi}));
        input = &engine.addModule<pf::Input>();
        auto queue = std::make_unique<TouchQueue>();
        touches = queue.get();
        input->addSource(std::move(queue));
        engine.addModule<pf::UiSystem>();
        canvas = &engine.createNode("Canvas");
        canvas->addComponent<pf::RectTransform>();
        canvas->addComponent<pf::Canvas>();
        hub = &engine.createNode("Controller2").addComponent<Controller>();
    }

    /// A stick whose 64 × 64 knob picture sits around the screen's lower-left corner until it starts.
    Joystick& addStick(const std::string& name, const Vec2& at, int xChannel, int yChannel) {
        pf::Node& node = engine.createNode(name, canvas);
        node.setLocalPosition(pf::Vec3(at.x, at.y, 0.0f));
        auto& picture = node.addComponent<pf::RectTransform>();
        picture.setAnchorMin(Vec2::zero());
        picture.setAnchorMax(Vec2::zero());
        picture.setSizeDelta({64, 64});
        node.addComponent<pf::Image>();
        Joystick& stick = node.addComponent<Joystick>();
        stick.xChannel = xChannel;
        stick.yChannel = yChannel;
        stick.touchzoneRelPos = pf::Rect(at.x, 0.5f, 0.5f, 1.0f);
        stick.InitJoystick(hub->handle<Controller>());
        return stick;
    }
    /// The left stick of stick mode 2: rudder and throttle, the throttle stays where it is left.
    Joystick& addLeftStick() {
        Joystick& stick = addStick("LStick", kLeftAt, 4, 3);
        stick.centerY = false;
        stick.InitJoystick(hub->handle<Controller>());
        return stick;
    }
    Joystick& addRightStick() { return addStick("RStick", kRightAt, 1, 2); }

    void frame(std::vector<InputEvent> events = {}) {
        for (InputEvent& event : events) touches->push(std::move(event));
        engine.runFrame();
    }
    /// What the sticks last wrote into the hub's touch channel i.
    float written(int i) const { return Controller::shared.ch[static_cast<std::size_t>(i)]; }

    pf::Engine engine;
    pf::Input* input = nullptr;
    TouchQueue* touches = nullptr;
    pf::Node* canvas = nullptr;
    Controller* hub = nullptr;
};

TEST_F(JoystickTest, SizingFollowsScreenDiagonalAndSensitivity) {
    struct Row {
        const char* what;
        int width, height;
        float dpi, curTouch, fixedTouch;
        bool fixedBefore;
        float diagonal;
        int maxMove, stickMove;
        bool fixedAfter;
    };
    const float tabletDpi = std::sqrt(2560.0f * 2560.0f + 1600.0f * 1600.0f) / 10.0f;
    const std::vector<Row> rows = {
        // 5-inch phone, medium: int(0.5 × 0.66 × 1080).
        {"phone medium", kWidth, kHeight, kPhoneDpi, 2, 1, true, 5.0f, 356, 178, false},
        // 10-inch tablet, high: int(0.3 × 0.33 × 1600).
        {"tablet high", 2560, 1600, tabletDpi, 3, 2, false, 10.0f, 158, 79, true},
        // Low sensitivity and any other value take the whole share.
        {"phone low", kWidth, kHeight, kPhoneDpi, 1, 1, true, 5.0f, 540, 270, false},
        {"unknown sensitivity", kWidth, kHeight, kPhoneDpi, 7, 0, true, 5.0f, 540, 270, true},
        // No density: the 4-inch diagonal of a small screen; other centre settings keep the flag.
        {"no density", 800, 600, 0, 2, 3, false, 4.0f, 198, 99, false},
        // A diagonal under 4 inches counts as 4.
        {"tiny", 800, 600, 1000, 1, 2, false, 4.0f, 300, 150, true},
        // A screen a few pixels high leaves no travel (it must not divide by it later).
        {"sliver", 800, 6, 96, 3, 1, true, 8.3336f, 0, 0, false},
    };
    Joystick& stick = addRightStick();
    stick.touchzoneRelPos = pf::Rect(0.25f, 1.0f, 0.5f, 1.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(engine.setScreen({row.width, row.height, row.dpi}));
        stick.curTouch = row.curTouch;
        stick.fixedTouch = row.fixedTouch;
        stick.fixedStickPosition = row.fixedBefore;
        stick.diagSize = stick.getDiagSize();
        EXPECT_NEAR(stick.diagSize, row.diagonal, 1e-3f);
        stick.setTouchSizes();
        EXPECT_EQ(stick.touchzoneMaxMoveX, row.maxMove);
        EXPECT_EQ(stick.touchzoneMaxMoveY, row.maxMove);
        EXPECT_EQ(stick.stickMoveX, row.stickMove);
        EXPECT_EQ(stick.stickMoveY, row.stickMove);
        EXPECT_EQ(stick.fixedStickPosition, row.fixedAfter);
        // The zone: centre (0.25, 1) and size (0.5, 1) of the screen.
        const auto w = static_cast<float>(row.width);
        const auto h = static_cast<float>(row.height);
        expectRect(stick.touchzoneInset, {0.0f, 0.5f * h, 0.5f * w, h});
    }
}

TEST_F(JoystickTest, StartPlacesTheKnobAroundTheCentre) {
    Joystick& right = addRightStick();
    Joystick& left = addLeftStick();
    frame();
    for (const Joystick* stick : {&right, &left}) {
        expectRect(stick->guiInset, {-32, -32, 64, 64});
        EXPECT_EQ(stick->node().localPosition(), pf::Vec3(0, 0, 0));
        EXPECT_NEAR(stick->diagSize, 5.0f, 1e-3f);
        EXPECT_EQ(stick->touchzoneMaxMoveX, 356);
    }
    EXPECT_NEAR(right.guiCenter.x, kRightCentre.x, 1e-3f);
    EXPECT_NEAR(right.guiCenter.y, kRightCentre.y, 1e-3f);
    EXPECT_EQ(right.position, Vec2(0, 0));
    expectRect(right.gui.get()->screenRect(), {kRightCentre.x - 32, kRightCentre.y - 32, 64, 64});
    // The throttle stick rests at the bottom of its travel.
    EXPECT_EQ(left.position, Vec2(0, -1));
    expectRect(left.gui.get()->screenRect(), {kLeftCentre.x - 32, kLeftCentre.y - 32 - kFullTravel, 64, 64});
    EXPECT_EQ(written(3), -1.0f);
    EXPECT_EQ(written(4), 0.0f);
}

TEST_F(JoystickTest, FixedCentreDeflectsAtOnceFloatingCentreFromWhereTheFingerLands) {
    struct Row {
        const char* what;
        float fixedTouch;
        float onLanding, afterMove;  ///< horizontal position
    };
    const std::vector<Row> rows = {
        // Landing 89 pixels right of the centre is half a unit; moving 89 more is full.
        {"fixed", 2, 0.5f, 1.0f},
        // Landing anywhere is 0; the move of 89 pixels is half a unit.
        {"floating", 1, 0.0f, 0.5f},
    };
    Joystick& stick = addRightStick();
    frame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        stick.fixedTouch = row.fixedTouch;
        const Vec2 landing = kRightCentre + Vec2(89, 0);
        frame({InputEvent::touchDown(1, landing)});
        EXPECT_TRUE(stick.IsFingerDown());
        EXPECT_NEAR(stick.position.x, row.onLanding, 1e-4f);
        EXPECT_NEAR(written(1), row.onLanding, 1e-4f);
        // Held still, the landing's deflection stays.
        frame();
        EXPECT_NEAR(written(1), row.onLanding, 1e-4f);
        frame({InputEvent::touchMove(1, landing + Vec2(89, 0))});
        EXPECT_NEAR(stick.position.x, row.afterMove, 1e-4f);
        EXPECT_NEAR(written(1), row.afterMove, 1e-4f);
        // The knob follows: the travel of a full unit is 178 pixels.
        expectRect(stick.knobRect(), {kRightCentre.x - 32 + row.afterMove * kFullTravel, kRightCentre.y - 32, 64, 64});
        expectRect(stick.gui.get()->screenRect(), stick.knobRect());
        frame({InputEvent::touchUp(1, landing + Vec2(89, 0))});
        frame();
        // A centring axis springs back when the finger is gone.
        EXPECT_FALSE(stick.IsFingerDown());
        EXPECT_EQ(stick.position.x, 0.0f);
        EXPECT_EQ(written(1), 0.0f);
    }
}

TEST_F(JoystickTest, ThrottleStickStaysWhereItWasLeftAndContinuesFromThere) {
    Joystick& stick = addLeftStick();
    // Half the maximum move (178 pixels) raises the throttle by a full unit, from wherever the finger lands.
    const char* script =
        "0 touch 0 down 300 200\n"
        "1 touch 0 move 300 289\n"
        "2 touch 0 move 300 378\n"
        "3 touch 0 up 300 378\n"
        "5 touch 1 down 700 100\n"
        "6 touch 1 move 700 189\n"
        "7 touch 1 up 700 189\n";
    pf::ScriptedInput scripted = pf::ScriptedInput::parse(script, "throttle script");
    ASSERT_TRUE(scripted.errors().empty());
    input->addSource(std::make_unique<pf::ScriptedInput>(std::move(scripted)));
    const std::vector<float> throttle = {-1, -0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < throttle.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frame();
        EXPECT_NEAR(stick.position.y, throttle[i], 1e-4f);
        EXPECT_NEAR(written(3), throttle[i], 1e-4f);
        EXPECT_EQ(written(4), 0.0f);
    }
    EXPECT_FALSE(stick.IsFingerDown());
    EXPECT_NEAR(stick.positionLeft.y, 0.5f, 1e-4f);
}

TEST_F(JoystickTest, ReversalReanchorsTheTravelWhenSwitchedOn) {
    struct Row {
        const char* what;
        float timeX;
        float afterReversal, afterFurther;
    };
    const std::vector<Row> rows = {
        // Out 120, back to 100: counted from the reversal point from the next frame, so back to 80 is -20.
        {"re-anchoring", 2, 100 / kFullTravel, -20 / kFullTravel},
        // Without it the travel stays counted from the landing point.
        {"off", 0, 100 / kFullTravel, 80 / kFullTravel},
    };
    Joystick& stick = addRightStick();
    stick.fixedTouch = 1;
    frame();
    const Vec2 landing = kRightCentre + Vec2(-200, 50);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        stick.timeX = row.timeX;
        frame({InputEvent::touchDown(1, landing)});
        frame({InputEvent::touchMove(1, landing + Vec2(120, 0))});
        EXPECT_NEAR(stick.position.x, 120 / kFullTravel, 1e-4f);
        EXPECT_FALSE(stick.flagX);
        frame({InputEvent::touchMove(1, landing + Vec2(100, 0))});
        EXPECT_TRUE(stick.flagX);
        EXPECT_NEAR(stick.position.x, row.afterReversal, 1e-4f);
        frame({InputEvent::touchMove(1, landing + Vec2(80, 0))});
        EXPECT_NEAR(stick.position.x, row.afterFurther, 1e-4f);
        EXPECT_NEAR(written(1), row.afterFurther, 1e-4f);
        // Vertical never moved: no re-anchoring there.
        EXPECT_EQ(stick.position.y, 0.0f);
        frame({InputEvent::touchUp(1, landing)});
        frame();
    }
}

TEST_F(JoystickTest, FingerIsClampedToTheReachAroundTheAnchor) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 2;
    frame();
    // 500 pixels up counts as the maximum move of 356, two units, clamped to 1.
    frame({InputEvent::touchDown(1, kRightCentre + Vec2(-40, 500))});
    EXPECT_NEAR(stick.touchPos2.y, kRightCentre.y + 356, 1e-3f);
    EXPECT_NEAR(stick.touchPos2.x, kRightCentre.x - 40, 1e-3f);
    EXPECT_EQ(stick.position.y, 1.0f);
    EXPECT_NEAR(stick.position.x, -40 / kFullTravel, 1e-4f);
    EXPECT_EQ(written(2), 1.0f);
}

TEST_F(JoystickTest, SecondFingerInTheZoneTakesTheStickOver) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 1;
    frame();
    const Vec2 first = kRightCentre + Vec2(-100, 0);
    const Vec2 second = kRightCentre + Vec2(150, 100);
    frame({InputEvent::touchDown(1, first)});
    frame({InputEvent::touchMove(1, first + Vec2(50, 0))});
    const int firstId = stick.lastFingerId;
    EXPECT_NEAR(stick.position.x, 50 / kFullTravel, 1e-4f);
    // A finger outside the zone (the left half) is not taken.
    frame({InputEvent::touchDown(2, Vec2(300, 300))});
    EXPECT_EQ(stick.lastFingerId, firstId);
    frame({InputEvent::touchDown(3, second)});
    const int secondId = stick.lastFingerId;
    EXPECT_NE(secondId, firstId);
    // The new finger is measured from where it landed, the position of the first finger carries no travel.
    EXPECT_EQ(stick.position.x, 0.0f);
    // From then on the second finger steers, and the first one, still in the zone, does not take it back.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        frame({InputEvent::touchMove(1, first + Vec2(50.0f + 10.0f * static_cast<float>(i), 0)),
               InputEvent::touchMove(3, second + Vec2(0, 30.0f * static_cast<float>(i)))});
        EXPECT_EQ(stick.lastFingerId, secondId);
        EXPECT_NEAR(stick.position.y, 30.0f * static_cast<float>(i) / kFullTravel, 1e-4f);
        EXPECT_EQ(stick.position.x, 0.0f);
    }
    // The first finger lifting changes nothing; the second lifting lets go.
    frame({InputEvent::touchUp(1, first)});
    frame();
    EXPECT_EQ(stick.lastFingerId, secondId);
    EXPECT_NEAR(written(2), 90 / kFullTravel, 1e-4f);
    frame({InputEvent::touchUp(3, second)});
    frame();
    EXPECT_FALSE(stick.IsFingerDown());
    EXPECT_EQ(written(2), 0.0f);
}

TEST_F(JoystickTest, LockedAxisWritesZeroWhileTheKnobFollows) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 2;
    frame();
    stick.lockX = true;
    frame({InputEvent::touchDown(1, kRightCentre + Vec2(89, -89))});
    EXPECT_NEAR(stick.position.x, 0.5f, 1e-4f);
    expectRect(stick.gui.get()->screenRect(), {kRightCentre.x - 32 + 89, kRightCentre.y - 32 - 89, 64, 64});
    EXPECT_EQ(written(1), 0.0f);
    EXPECT_NEAR(written(2), -0.5f, 1e-4f);
    stick.lockY = true;
    frame();
    EXPECT_EQ(written(1), 0.0f);
    EXPECT_EQ(written(2), 0.0f);
    EXPECT_NEAR(stick.position.y, -0.5f, 1e-4f);
}

TEST_F(JoystickTest, HubThrottleLockFreezesTheStick) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 2;
    frame();
    frame({InputEvent::touchDown(1, kRightCentre + Vec2(89, 0))});
    const pf::Rect knob = stick.gui.get()->screenRect();
    hub->LockThrottle(-1, 1);
    // Moves, a new screen size and lifting the finger: no sizing, no drawing, no writes.
    hub->setAxis(2, 0.25f);
    ASSERT_TRUE(engine.setScreen({1280, 720, kPhoneDpi}));
    frame({InputEvent::touchMove(1, kRightCentre + Vec2(178, 0))});
    frame({InputEvent::touchUp(1, kRightCentre)});
    frame();
    EXPECT_NEAR(stick.position.x, 0.5f, 1e-4f);
    EXPECT_TRUE(stick.IsFingerDown());
    EXPECT_EQ(stick.touchzoneMaxMoveX, 356);
    expectRect(stick.gui.get()->screenRect(), knob);
    EXPECT_NEAR(written(1), 0.5f, 1e-4f);
    EXPECT_EQ(written(2), 0.25f);
    // Unlocked, the finger is found gone and the stick springs back.
    hub->LockThrottle(-0.5f, 0);
    frame();
    EXPECT_FALSE(stick.IsFingerDown());
    EXPECT_EQ(written(1), 0.0f);
    EXPECT_EQ(written(2), 0.0f);
    EXPECT_EQ(stick.touchzoneMaxMoveX, 237);  // int(0.5 × 0.66 × 720)
}

TEST_F(JoystickTest, TiltModeWritesOnlyTheLeftSticksRudderAndThrottle) {
    struct Row {
        const char* what;
        bool tilt;
        int demoMode;
        bool rightWritten, leftWritten;
    };
    const std::vector<Row> rows = {
        {"sticks", false, 0, true, true},
        {"tilt", true, 0, false, true},
        // Demonstration mode writes every axis whatever the tilt.
        {"tilt in demonstration", true, 1, true, true},
    };
    Joystick& right = addRightStick();
    Joystick& left = addLeftStick();
    right.fixedTouch = 2;
    left.fixedTouch = 2;
    frame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        right.tiltModeOn = row.tilt;
        left.tiltModeOn = row.tilt;
        hub->demoMode = row.demoMode;
        for (int channel = 1; channel <= 4; ++channel) hub->setAxis(channel, 0.25f);
        // Both sticks deflected half a unit right and up.
        frame({InputEvent::touchDown(1, kRightCentre + Vec2(89, 89)),
               InputEvent::touchDown(2, kLeftCentre + Vec2(89, 89))});
        for (int channel = 1; channel <= 4; ++channel) {
            SCOPED_TRACE("channel " + std::to_string(channel));
            const bool isWritten = channel <= 2 ? row.rightWritten : row.leftWritten;
            // The throttle stick started at -1 and moved up half a unit from there.
            const float deflected = channel == 3 ? -0.5f : 0.5f;
            EXPECT_NEAR(written(channel), isWritten ? deflected : 0.25f, 1e-4f);
        }
        frame({InputEvent::touchUp(1, kRightCentre), InputEvent::touchUp(2, kLeftCentre)});
        frame();
    }
}

TEST_F(JoystickTest, DeadZoneTable) {
    struct Row {
        float deadZone;
        bool normalize;
        float value, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {0.0f, false, 0.5f, 0.5f},
        {0.2f, false, 0.1f, 0.0f},
        {0.2f, false, -0.1f, 0.0f},
        // Outside the zone without normalize: unchanged, no rescaling.
        {0.2f, false, 0.5f, 0.5f},
        // With normalize the rest of the travel is rescaled to the full range.
        {0.2f, true, 0.6f, 0.5f},
        {0.2f, true, -0.6f, -0.5f},
        {0.2f, true, 1.0f, 1.0f},
        // A zone of 1 or more leaves only full deflection, which stays full; nothing divides by zero.
        {1.0f, true, 0.5f, 0.0f},
        {1.0f, true, 1.0f, 1.0f},
        {1.0f, true, -1.0f, -1.0f},
        {1.5f, true, 1.0f, 0.0f},
        // A zone that is not a number, or negative, is no zone.
        {nan, true, 0.5f, 0.5f},
        {-0.5f, true, 0.25f, 0.25f},
    };
    Joystick& stick = addRightStick();
    stick.fixedTouch = 2;
    frame();
    for (const Row& row : rows) {
        SCOPED_TRACE("dead zone " + std::to_string(row.deadZone) + (row.normalize ? " normalized" : "") + ", value " +
                     std::to_string(row.value));
        stick.deadZone = Vec2(row.deadZone, 0);
        stick.normalize = row.normalize;
        frame({InputEvent::touchDown(1, kRightCentre + Vec2(row.value * kFullTravel, 0))});
        // The knob shows the stick itself; only the hub gets the dead zone.
        EXPECT_NEAR(stick.position.x, row.value, 1e-4f);
        EXPECT_NEAR(written(1), row.expected, 1e-4f);
        frame({InputEvent::touchUp(1, kRightCentre)});
        frame();
    }
}

TEST_F(JoystickTest, NoTravelNoZoneAndNonFiniteTouchesKeepEveryValueFinite) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 1;
    frame();
    // A screen three pixels high: the maximum move is int(0.99) = 0, and a move gives no travel.
    ASSERT_TRUE(engine.setScreen({kWidth, 3, 96}));
    frame({InputEvent::touchDown(1, Vec2(1500, 1))});
    EXPECT_EQ(stick.touchzoneMaxMoveX, 0);
    ASSERT_TRUE(stick.IsFingerDown());
    frame({InputEvent::touchMove(1, Vec2(1600, 2))});
    EXPECT_EQ(stick.position, Vec2(0, 0));
    EXPECT_EQ(written(1), 0.0f);
    EXPECT_EQ(written(2), 0.0f);
    frame({InputEvent::touchUp(1, Vec2(1600, 2))});
    frame();

    // A zone of no width takes no finger.
    ASSERT_TRUE(engine.setScreen({kWidth, kHeight, kPhoneDpi}));
    stick.touchzoneRelPos.width = 0;
    frame({InputEvent::touchDown(1, kRightCentre)});
    EXPECT_FALSE(stick.IsFingerDown());
    frame({InputEvent::touchUp(1, kRightCentre)});
    frame();

    // A non-finite finger position moves nothing; the finger stays latched where it was.
    stick.touchzoneRelPos.width = 0.5f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    frame({InputEvent::touchDown(1, kRightCentre)});
    frame({InputEvent::touchMove(1, kRightCentre + Vec2(89, 0))});
    frame({InputEvent::touchMove(1, Vec2(nan, 10)), InputEvent::touchDown(2, Vec2(inf, 300))});
    EXPECT_TRUE(stick.IsFingerDown());
    EXPECT_NEAR(stick.position.x, 0.5f, 1e-4f);
    EXPECT_NEAR(written(1), 0.5f, 1e-4f);
    EXPECT_TRUE(std::isfinite(stick.touchPos1.x) && std::isfinite(stick.touchPosOld.x));
}

TEST_F(JoystickTest, NonFiniteStartIsNeverWritten) {
    Joystick& stick = addRightStick();
    stick.centerX = false;
    stick.startX = std::numeric_limits<float>::quiet_NaN();
    stick.InitJoystick(hub->handle<Controller>());
    frame();
    EXPECT_EQ(stick.position.x, 0.0f);
    EXPECT_EQ(written(1), 0.0f);
}

TEST_F(JoystickTest, ResetLatchedFingerAndDisable) {
    Joystick& stick = addLeftStick();
    stick.fixedTouch = 2;
    frame();
    frame({InputEvent::touchDown(1, kLeftCentre + Vec2(89, 89))});
    ASSERT_TRUE(stick.IsFingerDown());
    EXPECT_NEAR(stick.position.y, -0.5f, 1e-4f);
    // Another finger id lets nothing go.
    stick.LatchedFinger(stick.lastFingerId + 1);
    EXPECT_TRUE(stick.IsFingerDown());
    // The latched one does: the centring axis goes to 0, the throttle stays and is carried on.
    stick.LatchedFinger(stick.lastFingerId);
    EXPECT_FALSE(stick.IsFingerDown());
    EXPECT_EQ(stick.position.x, 0.0f);
    EXPECT_NEAR(stick.position.y, -0.5f, 1e-4f);
    EXPECT_EQ(stick.positionLeft, stick.position);
    expectRect(stick.gui.get()->screenRect(), {kLeftCentre.x - 32, kLeftCentre.y - 32 - 89, 64, 64});

    stick.Disable();
    EXPECT_FALSE(stick.node().activeSelf());
    frame({InputEvent::touchMove(1, kLeftCentre + Vec2(89, 178))});
    EXPECT_NEAR(stick.position.y, -0.5f, 1e-4f);
}

TEST_F(JoystickTest, StickWithoutHubDoesNothing) {
    Joystick& stick = addRightStick();
    stick.fixedTouch = 2;
    frame();  // the hub binds its sticks when it starts
    stick.ctl = pf::Handle<Controller>();
    frame({InputEvent::touchDown(1, kRightCentre + Vec2(89, 0))});
    EXPECT_FALSE(stick.IsFingerDown());
    EXPECT_EQ(stick.position, Vec2(0, 0));
    EXPECT_EQ(written(1), 0.0f);
}

}  // namespace
}  // namespace rcsim
