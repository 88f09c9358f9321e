/*
 * Checks the state the input module keeps for keys, text, touches, mouse, pads and tilt. Events
 * queued on the rig reach the module at the next frame's poll, and the expectations read what that
 * frame left behind. Edges, typed text and ended touches last for one frame, while held keys and
 * resting fingers persist, so the frames within a test build on each other and cannot be
 * reordered.
 */
#include "platform/input/Input.h"

#include "EventQueue.h"
#include "platform/input/InputEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::InputEvent;
using pf::KeyCode;
using pf::TouchPhase;
using rcsim::test::InputRig;

namespace {

// Ids for two pads connected side by side; events refer to a pad by its id.
constexpr std::int64_t kPad = 3;
constexpr std::int64_t kOtherPad = 4;

// The part of a touch that the order tests compare. With equality on both fields, one vector
// comparison checks order, ids and phases together.
struct TouchSeen {
    int fingerId;
    TouchPhase phase;
    bool operator==(const TouchSeen&) const = default;
};

// Keeps the module's own order, which is part of what is tested.
std::vector<TouchSeen> touchesOf(const pf::Input& input) {
    std::vector<TouchSeen> seen;
    for (const pf::Touch& touch : input.touches()) seen.push_back({touch.fingerId, touch.phase});
    return seen;
}

}  // namespace

TEST(InputKeys, EdgesLastOneFrame) {
    struct Frame {
        std::vector<InputEvent> events;
        bool held, down, up;
    };
    const InputEvent press = InputEvent::keyDown(KeyCode::Space), release = InputEvent::keyUp(KeyCode::Space);
    const std::vector<Frame> frames = {
        {{press}, true, true, false},
        {{}, true, false, false},
        // A second press while held (key repeat) is no new edge.
        {{press}, true, false, false},
        {{release}, false, false, true},
        {{}, false, false, false},
        // Pressed and released within one frame: both edges, not held.
        {{press, release}, false, true, true},
        {{}, false, false, false},
    };
    // One rig serves all rows: each row is the frame after the previous one and starts from the
    // state it left.
    InputRig rig;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        rig.frame(frames[i].events);
        EXPECT_EQ(rig.input.getKey(KeyCode::Space), frames[i].held);
        EXPECT_EQ(rig.input.getKeyDown(KeyCode::Space), frames[i].down);
        EXPECT_EQ(rig.input.getKeyUp(KeyCode::Space), frames[i].up);
        // A key that was not touched stays up throughout.
        EXPECT_FALSE(rig.input.getKey(KeyCode::Return));
    }
}

TEST(InputKeys, TypedTextLastsOneFrame) {
    InputRig rig;
    // Texts of one frame are joined in order. The second is a single character of two UTF-8 bytes
    // and must come through whole. Backspace arrives as a key and adds nothing to the text.
    rig.frame({InputEvent::typed("ab"), InputEvent::typed("\xC3\xA9"), InputEvent::keyDown(KeyCode::Backspace)});
    EXPECT_EQ(rig.input.inputString(), "ab\xC3\xA9");
    EXPECT_TRUE(rig.input.getKeyDown(KeyCode::Backspace));
    rig.frame();
    EXPECT_EQ(rig.input.inputString(), "");
}

TEST(InputKeys, OutOfRangeEventsAreDropped) {
    InputRig rig;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each bad event has one fault: a key code or mouse button out of range, a coordinate that is
    // not a number, a raw axis index past 19, a reading that is not a number, and a pad that is
    // not connected. The one valid event connects kPad, so its two bad readings are refused for
    // their own faults.
    rig.frame({InputEvent::keyDown(static_cast<KeyCode>(pf::kKeyCodeCount + 5)), InputEvent::mouseDown(7, {1, 1}),
               InputEvent::touchDown(1, {nan, 2}), InputEvent::padConnected(kPad, "pad"),
               InputEvent::joystickAxis(kPad, 20, 0.5f), InputEvent::joystickAxis(kPad, 0, nan),
               InputEvent::padAxisMoved(kOtherPad, pf::PadAxis::LeftX, 0.5f)});
    // A code out of range must not end up as a press of None.
    EXPECT_FALSE(rig.input.getKey(KeyCode::None));
    EXPECT_EQ(rig.input.touchCount(), 0);
    EXPECT_FLOAT_EQ(rig.input.joystickAxis(0), 0.0f);
    // Reading with an index out of range, on either side, gives 0.
    EXPECT_FLOAT_EQ(rig.input.joystickAxis(20), 0.0f);
    EXPECT_FLOAT_EQ(rig.input.joystickAxis(-1), 0.0f);
    EXPECT_FLOAT_EQ(rig.input.padAxis(pf::PadAxis::LeftX), 0.0f);  // from a pad that never connected
    // Readings beyond the travel are clamped.
    rig.frame({InputEvent::joystickAxis(kPad, 1, 3.0f)});
    EXPECT_FLOAT_EQ(rig.input.joystickAxis(1), 1.0f);
}

TEST(InputTouches, KeepTheirOrderAndFingerIdsWhileOthersComeAndGo) {
    InputRig rig;
    // The source's ids can be any numbers; the module hands out the lowest free finger id, so 100,
    // 200 and 300 become 0, 1 and 2.
    rig.frame({InputEvent::touchDown(100, {10, 10}), InputEvent::touchDown(200, {20, 20}),
               InputEvent::touchDown(300, {30, 30})});
    EXPECT_EQ(touchesOf(rig.input),
              (std::vector<TouchSeen>{{0, TouchPhase::Began}, {1, TouchPhase::Began}, {2, TouchPhase::Began}}));
    // The middle finger lifts: still listed this frame, as ended.
    rig.frame({InputEvent::touchUp(200, {21, 22}), InputEvent::touchMove(100, {15, 12})});
    // The order is that of touching down, not of the events in this frame. Finger 300 sent nothing
    // and counts as stationary.
    EXPECT_EQ(touchesOf(rig.input),
              (std::vector<TouchSeen>{{0, TouchPhase::Moved}, {1, TouchPhase::Ended}, {2, TouchPhase::Stationary}}));
    EXPECT_EQ(rig.input.touches()[0].position, pf::Vec2(15, 12));
    // The movement since the last frame: (15, 12) - (10, 10).
    EXPECT_EQ(rig.input.touches()[0].deltaPosition, pf::Vec2(5, 2));
    // Next frame it is gone; a new finger takes the free id 1 and goes to the end.
    rig.frame({InputEvent::touchDown(400, {40, 40})});
    EXPECT_EQ(
        touchesOf(rig.input),
        (std::vector<TouchSeen>{{0, TouchPhase::Stationary}, {2, TouchPhase::Stationary}, {1, TouchPhase::Began}}));
    // Without a new move the delta goes back to 0 instead of repeating (5, 2).
    EXPECT_EQ(rig.input.touches()[0].deltaPosition, pf::Vec2(0, 0));
    // Moves and lifts of a finger that is not down change nothing.
    rig.frame({InputEvent::touchMove(999, {1, 1}), InputEvent::touchUp(999, {1, 1})});
    // Fingers 100, 300 and 400 are still down.
    EXPECT_EQ(rig.input.touchCount(), 3);
}

TEST(InputTouches, MouseLeftButtonIsATouch) {
    InputRig rig;
    rig.frame({InputEvent::mouseMove({50, 60})});
    EXPECT_EQ(rig.input.mousePosition(), pf::Vec2(50, 60));
    EXPECT_EQ(rig.input.touchCount(), 0);  // hovering is no touch
    // Pressing at the pointer's position starts a touch, which takes finger id 0 like a first
    // finger.
    rig.frame({InputEvent::mouseDown(0, {50, 60})});
    ASSERT_EQ(rig.input.touchCount(), 1);
    EXPECT_EQ(rig.input.touches()[0].fingerId, 0);
    EXPECT_EQ(rig.input.touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(rig.input.getMouseButtonDown(0));
    rig.frame({InputEvent::mouseMove({70, 65})});
    EXPECT_EQ(rig.input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(rig.input.touches()[0].position, pf::Vec2(70, 65));
    // The left button lifts while the right one goes down, so the ended touch and a held button
    // meet in one frame.
    rig.frame({InputEvent::mouseUp(0, {70, 65}), InputEvent::mouseDown(1, {70, 65})});
    EXPECT_EQ(rig.input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(rig.input.getMouseButtonUp(0));
    EXPECT_TRUE(rig.input.getMouseButton(1));
    rig.frame();
    EXPECT_EQ(rig.input.touchCount(), 0);  // the right button is no touch
}

TEST(InputPads, MergedButtonIsHeldWhileAnyPadHoldsIt) {
    InputRig rig;
    // Names the button without naming a pad, so it stands for A on all connected pads together.
    const pf::InputButton a = pf::InputButton::pad(pf::PadButton::A);
    rig.frame({InputEvent::padConnected(kPad, "one"), InputEvent::padConnected(kOtherPad, "two"),
               InputEvent::padButtonDown(kPad, pf::PadButton::A)});
    EXPECT_TRUE(rig.input.wentDown(a));
    rig.frame({InputEvent::padButtonDown(kOtherPad, pf::PadButton::A)});
    EXPECT_FALSE(rig.input.wentDown(a));  // already held
    rig.frame({InputEvent::padButtonUp(kPad, pf::PadButton::A)});
    // The first pad let go, but the second still holds A. No up edge may appear until the last
    // holder releases it.
    EXPECT_TRUE(rig.input.isHeld(a));
    EXPECT_FALSE(rig.input.wentUp(a));
    // A pad that goes away lets go of its buttons.
    rig.frame({InputEvent::padDisconnected(kOtherPad)});
    EXPECT_FALSE(rig.input.isHeld(a));
    // The disconnect counts as a release and gives a normal up edge, so code waiting for the
    // release is not left hanging.
    EXPECT_TRUE(rig.input.wentUp(a));
}

TEST(InputPads, MappedAxisReadsThePadPushedFurthest) {
    InputRig rig;
    rig.frame({InputEvent::padConnected(kPad, "one"), InputEvent::padConnected(kOtherPad, "two"),
               InputEvent::padAxisMoved(kPad, pf::PadAxis::RightX, 0.3f),
               InputEvent::padAxisMoved(kOtherPad, pf::PadAxis::RightX, -0.7f)});
    // The larger distance from 0 wins and keeps its sign: 0.7 against 0.3 gives -0.7, not a sum or
    // the larger signed value.
    EXPECT_FLOAT_EQ(rig.input.padAxis(pf::PadAxis::RightX), -0.7f);
    EXPECT_FLOAT_EQ(rig.input.padAxis(pf::PadAxis::LeftX), 0.0f);
}

TEST(InputAccelerometer, StandInFollowsTheKeysUntilASensorReports) {
    InputRig rig;
    EXPECT_FALSE(rig.input.hasAccelerometer());
    // Read before the first frame has run, so the resting value must be there from the start.
    EXPECT_EQ(rig.input.acceleration(), pf::Vec3(0, 0, -1));  // lying face up
    rig.frame({InputEvent::keyDown(KeyCode::RightArrow), InputEvent::keyDown(KeyCode::UpArrow)});
    EXPECT_NEAR(rig.input.acceleration().x, 0.3f, 1e-5f);  // "Horizontal" after 0.1 s at 3 units/s
    EXPECT_NEAR(rig.input.acceleration().y, 0.3f, 1e-5f);
    // Both arrow keys are still held, and the sensor's reading replaces their tilt completely
    // instead of being added to it.
    rig.frame({InputEvent::accelerated({0.5f, -0.25f, -0.8f})});
    EXPECT_TRUE(rig.input.hasAccelerometer());
    EXPECT_EQ(rig.input.acceleration(), pf::Vec3(0.5f, -0.25f, -0.8f));
}
