/*
 * Checks what named axes return once scripted input has gone through whole engine frames. A rig is
 * built with a hand-made axis table or the default one, frame queues events and advances the
 * engine by a time step, and the expectations then read the input module by name or by AxisId.
 * Smoothed values carry over from frame to frame, so the order of the frame calls and their dt are
 * part of the expected numbers. Tests driven by rows build a new rig for each row, which keeps one
 * row's held keys out of the next.
 */
#include "platform/input/AxisTable.h"

#include "EventQueue.h"
#include "platform/input/DefaultAxes.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::InputEvent;
using pf::KeyCode;
using rcsim::test::InputRig;

namespace {

/// "Test" on A (negative) and D (positive): 2 units/s up, 4 units/s back.
pf::AxisSettings keyAxis(bool snap, bool invert = false) {
    pf::AxisSettings axis;
    axis.name = "Test";
    axis.negative = pf::InputButton::key(KeyCode::A);
    axis.positive = pf::InputButton::key(KeyCode::D);
    // Unequal rates let a test tell which one was applied: a default frame of 0.1 s moves the
    // value by 0.2 under sensitivity and by 0.4 under gravity.
    axis.sensitivity = 2.0f;
    axis.gravity = 4.0f;
    axis.snap = snap;
    axis.invert = invert;
    return axis;
}

// Builds an entry read from a mapped pad axis. Gravity and snap keep their defaults, because a pad
// reading is passed on without smoothing.
pf::AxisSettings padAxis(std::string name, pf::PadAxis axis, float deadZone, bool invert, float sensitivity = 1.0f) {
    pf::AxisSettings settings;
    settings.name = std::move(name);
    settings.kind = pf::AxisSettings::Kind::PadAxis;
    settings.padAxis = axis;
    settings.deadZone = deadZone;
    settings.invert = invert;
    settings.sensitivity = sensitivity;
    return settings;
}

// Device ids that tie a pad's later events to its connect event. They only have to differ from
// each other.
constexpr std::int64_t kPad = 7;
constexpr std::int64_t kOtherPad = 8;

}  // namespace

TEST(NamedAxis, KeyboardAxisFollowsSensitivityGravityAndSnap) {
    struct Frame {
        // Applied in the same frame whose value is checked, so a press already counts for a full
        // time step: 2 units/s * 0.1 s = 0.2 in the first frame.
        std::vector<InputEvent> events;  // before the frame
        float expected;                  // value after it (frames of 0.1 s)
    };
    struct Row {
        const char* what;
        bool snap;
        bool invert;
        std::vector<Frame> frames;
    };
    // The events hold no state of their own and are reused by several rows.
    const InputEvent pressD = InputEvent::keyDown(KeyCode::D), releaseD = InputEvent::keyUp(KeyCode::D);
    const InputEvent pressA = InputEvent::keyDown(KeyCode::A), releaseA = InputEvent::keyUp(KeyCode::A);
    const std::vector<Row> rows = {
        // Held: rises by sensitivity × dt and stops at 1.
        {"ramp up", false, false, {{{pressD}, 0.2f}, {{}, 0.4f}, {{}, 0.6f}, {{}, 0.8f}, {{}, 1.0f}, {{}, 1.0f}}},
        // Released: falls back by gravity × dt and stops at 0.
        {"gravity",
         false,
         false,
         {{{pressD}, 0.2f}, {{}, 0.4f}, {{}, 0.6f}, {{releaseD}, 0.2f}, {{}, 0.0f}, {{}, 0.0f}}},
        // Opposite key with snap: jumps to 0, then moves towards -1 in the same frame.
        {"snap", true, false, {{{pressD}, 0.2f}, {{}, 0.4f}, {{releaseD, pressA}, -0.2f}, {{}, -0.4f}}},
        // Opposite key without snap: travels back through 0 at sensitivity.
        {"no snap", false, false, {{{pressD}, 0.2f}, {{}, 0.4f}, {{releaseD, pressA}, 0.2f}, {{}, 0.0f}, {{}, -0.2f}}},
        // Both keys held cancel out: back to 0 by gravity.
        {"both keys", false, false, {{{pressD}, 0.2f}, {{}, 0.4f}, {{pressA}, 0.0f}, {{releaseA}, 0.2f}}},
        // Invert: D drives towards -1.
        {"invert", false, true, {{{pressD}, -0.2f}, {{}, -0.4f}, {{releaseD}, 0.0f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The new rig starts the axis at 0, which the first expected value of each row relies on.
        InputRig rig({keyAxis(row.snap, row.invert)});
        // The id is looked up once and stays usable over the frames that follow.
        const pf::AxisId id = rig.input.axisId("Test");
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            rig.frame(row.frames[i].events);
            // The value is built up by repeated float steps, so it is compared with a tolerance.
            EXPECT_NEAR(rig.input.getAxis(id), row.frames[i].expected, 1e-5f);
        }
    }
}

TEST(NamedAxis, RawValueOfKeysIsTheTargetWithoutSmoothing) {
    InputRig rig({keyAxis(false)});
    rig.frame({InputEvent::keyDown(KeyCode::A)});
    // The raw value goes straight to the target of the held key, while the smoothed one has
    // covered 2 * 0.1 = 0.2 of the way.
    EXPECT_FLOAT_EQ(rig.input.getAxisRaw("Test"), -1.0f);
    EXPECT_NEAR(rig.input.getAxis("Test"), -0.2f, 1e-5f);
    rig.frame({InputEvent::keyUp(KeyCode::A)});
    EXPECT_FLOAT_EQ(rig.input.getAxisRaw("Test"), 0.0f);
    // Gravity could move the value by 0.4 in this frame, but only 0.2 is left. It has to stop at 0
    // and not swing over to +0.2.
    EXPECT_NEAR(rig.input.getAxis("Test"), 0.0f, 1e-5f);
}

TEST(NamedAxis, PadAxisAppliesDeadZoneInvertAndSensitivity) {
    struct Row {
        const char* what;
        float reading;
        bool invert;
        float sensitivity;
        float expected;
    };
    const std::vector<Row> rows = {
        {"inside the dead zone", 0.15f, false, 1.0f, 0.0f},
        {"at the edge of the dead zone", 0.2f, false, 1.0f, 0.0f},
        // Outside it the rest of the travel is stretched: (0.6 - 0.2) / 0.8.
        {"half way out", 0.6f, false, 1.0f, 0.5f},
        {"full travel", -1.0f, false, 1.0f, -1.0f},
        {"inverted", 0.6f, true, 1.0f, -0.5f},
        {"sensitivity scales the reading", 0.6f, false, 2.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The dead zone is 0.2 in each row. Rescaling what lies outside it makes the output start
        // from 0 at the edge and still reach 1 at full travel, with no jump from 0 to 0.2.
        InputRig rig({padAxis("Stick", pf::PadAxis::LeftY, 0.2f, row.invert, row.sensitivity)});
        // The connect event has to come before the movement, since readings from an unconnected
        // pad are dropped.
        rig.frame(
            {InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, pf::PadAxis::LeftY, row.reading)});
        EXPECT_NEAR(rig.input.getAxis("Stick"), row.expected, 1e-5f);
        EXPECT_NEAR(rig.input.getAxisRaw("Stick"), row.expected, 1e-5f);  // pads are not smoothed
    }
}

TEST(NamedAxis, AxisWithSeveralEntriesReadsTheOneFurthestOut) {
    // Two entries with the same name form one axis. The pad entry has no dead zone, so its reading
    // arrives unchanged.
    InputRig rig({keyAxis(false), padAxis("Test", pf::PadAxis::RightX, 0.0f, false)});
    rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, pf::PadAxis::RightX, -0.5f),
               InputEvent::keyDown(KeyCode::D)});
    // Distance from 0 decides, not the signed value: 0.5 beats 0.2, and the winner keeps its sign.
    EXPECT_NEAR(rig.input.getAxis("Test"), -0.5f, 1e-5f);  // keys at 0.2
    rig.frame();
    rig.frame();
    // D has now been held for three frames, 3 * 0.2 = 0.6, against 0.5 from the pad. The pad sends
    // nothing new, yet its last reading still takes part.
    EXPECT_NEAR(rig.input.getAxis("Test"), 0.6f, 1e-5f);  // keys now further out than the pad
}

TEST(NamedAxis, UnknownAxisReadsZeroAndLogsOnce) {
    InputRig rig;
    // Capture starts after the rig is built, so the count below covers the lookups alone.
    pf::LogCapture log;
    // With keys held that drive default axes and buttons, a lookup that fell back to some existing
    // entry would not read as zero.
    rig.frame({InputEvent::keyDown(KeyCode::D), InputEvent::keyDown(KeyCode::LeftControl)});
    EXPECT_FALSE(rig.input.axisId("Aileron9").valid());
    EXPECT_FLOAT_EQ(rig.input.getAxis("Aileron9"), 0.0f);
    EXPECT_FLOAT_EQ(rig.input.getAxisRaw("Aileron9"), 0.0f);
    EXPECT_FALSE(rig.input.getButton("Aileron9"));
    EXPECT_FALSE(rig.input.getButtonDown("Aileron9"));
    EXPECT_FLOAT_EQ(rig.input.getAxis(pf::AxisId{}), 0.0f);
    // Five lookups by this name came before, through different methods, and share a single log
    // line. Code that polls a missing axis in each frame therefore does not flood the log.
    EXPECT_EQ(log.count("Aileron9"), 1);
    // Case matters, as in the engine's table.
    EXPECT_FLOAT_EQ(rig.input.getAxis("horizontal"), 0.0f);
    // D is still held, so the exact spelling does find a moving axis.
    EXPECT_GT(rig.input.getAxis("Horizontal"), 0.0f);
}

TEST(NamedAxis, EntriesWithBadSettingsAreLeftOut) {
    struct Row {
        const char* what;
        pf::AxisSettings settings;
    };
    // Starts from a valid key axis and changes one thing, so a refusal can only come from that
    // change.
    auto with = [](auto change) {
        pf::AxisSettings settings = keyAxis(false);
        change(settings);
        return settings;
    };
    const std::vector<Row> rows = {
        {"negative sensitivity", with([](pf::AxisSettings& s) { s.sensitivity = -1.0f; })},
        {"non-finite gravity", with([](pf::AxisSettings& s) { s.gravity = std::numeric_limits<float>::infinity(); })},
        {"dead zone of 1", with([](pf::AxisSettings& s) { s.deadZone = 1.0f; })},
        {"key out of range", with([](pf::AxisSettings& s) { s.positive.code = pf::kKeyCodeCount; })},
        {"mouse button out of range", with([](pf::AxisSettings& s) { s.altPositive = pf::InputButton::mouse(9); })},
        {"raw axis X21", with([](pf::AxisSettings& s) {
             // Raw axes count from 0 while their names count from 1: index 19 is X20, so 20 is the
             // first index past the end.
             s.kind = pf::AxisSettings::Kind::JoystickAxis;
             s.joystickAxis = 20;
         })},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The capture must exist before the rig, because the table is checked and the message
        // logged while the input module is being built.
        pf::LogCapture log;
        InputRig rig({row.settings});
        EXPECT_TRUE(log.contains("left out"));
        // The bad entry was the only one of that name, so the name itself is unknown.
        EXPECT_FALSE(rig.input.axisId("Test").valid());
    }
}

TEST(DefaultAxes, NameEveryAxisTheRadioAndTheUiRead) {
    pf::LogCapture log;  // no entry of the default table is left out
    InputRig rig;
    std::vector<std::string> names = {"Horizontal", "Vertical",    "Fire1",     "Submit",      "Cancel", "Aileron1",
                                      "Elevator1",  "Elevator1NG", "Throttle1", "Throttle1NG", "Rudder1"};
    for (int i = 1; i <= 20; ++i) names.push_back("X" + std::to_string(i));
    for (const std::string& name : names) EXPECT_TRUE(rig.input.axisId(name).valid()) << name;
    // An unknown name would be logged too, so an empty log covers the lookups as well as the
    // table.
    EXPECT_TRUE(log.lines().empty());
}

TEST(DefaultAxes, ThrottleKeysMoveALeverThatStaysWhereLeft) {
    InputRig rig;
    const pf::AxisId throttle = rig.input.axisId("Throttle1NG");
    rig.frame({InputEvent::keyDown(KeyCode::W)}, 0.25f);
    rig.frame({}, 0.25f);
    // Two frames of 0.25 s at 1 unit/s.
    EXPECT_NEAR(rig.input.getAxis(throttle), 0.5f, 1e-5f);
    rig.frame({InputEvent::keyUp(KeyCode::W)}, 0.25f);
    // A full second without a key gives a gravity other than 0 ample time to show.
    rig.frame({}, 1.0f);
    EXPECT_NEAR(rig.input.getAxis(throttle), 0.5f, 1e-5f);
    // S pulls it back down without snapping to 0 first.
    rig.frame({InputEvent::keyDown(KeyCode::S)}, 0.25f);
    // 0.5 - 0.25 = 0.25. With snap the lever would first drop to 0 and end at -0.25.
    EXPECT_NEAR(rig.input.getAxis(throttle), 0.25f, 1e-5f);
}

TEST(DefaultAxes, StickPushedUpReadsPlusOne) {
    InputRig rig;
    // SDL's pad Y axes grow downwards; the table inverts them.
    rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, pf::PadAxis::LeftY, -1.0f),
               InputEvent::padAxisMoved(kPad, pf::PadAxis::RightY, -1.0f)});
    // Full travel stays exactly 1 after the dead zone is rescaled, so no tolerance is needed.
    EXPECT_FLOAT_EQ(rig.input.getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(rig.input.getAxis("Throttle1NG"), 1.0f);
    EXPECT_FLOAT_EQ(rig.input.getAxis("Elevator1"), 1.0f);
    // Neither stick moved sideways.
    EXPECT_FLOAT_EQ(rig.input.getAxis("Aileron1"), 0.0f);
}

TEST(DefaultAxes, RawAxesComeFromTheFirstPadConnected) {
    InputRig rig;
    rig.frame({InputEvent::padConnected(kPad, "first"), InputEvent::padConnected(kOtherPad, "second"),
               InputEvent::joystickAxis(kPad, 2, 0.25f), InputEvent::joystickAxis(kOtherPad, 2, -0.75f)});
    // Index 2 is X3. The second pad is pushed further but is ignored, unlike on mapped axes, where
    // the furthest reading wins.
    EXPECT_FLOAT_EQ(rig.input.getAxis("X3"), 0.25f);
    EXPECT_EQ(rig.input.joystickNames(), (std::vector<std::string>{"first", "second"}));
    rig.frame({InputEvent::padDisconnected(kPad)});
    // The second pad moves up to first place. Its reading was stored while the other pad was in
    // front, so it counts without a new event.
    EXPECT_FLOAT_EQ(rig.input.getAxis("X3"), -0.75f);
    EXPECT_EQ(rig.input.joystickNames(), (std::vector<std::string>{"second"}));
    rig.frame({InputEvent::padDisconnected(kOtherPad)});
    EXPECT_FLOAT_EQ(rig.input.getAxis("X3"), 0.0f);
}

TEST(DefaultAxes, FireButtonFromKeyMouseOrPad) {
    struct Row {
        const char* what;
        InputEvent press;
        InputEvent release;
    };
    const std::vector<Row> rows = {
        {"left control", InputEvent::keyDown(KeyCode::LeftControl), InputEvent::keyUp(KeyCode::LeftControl)},
        {"left mouse button", InputEvent::mouseDown(0, {5, 5}), InputEvent::mouseUp(0, {5, 5})},
        {"pad A", InputEvent::padButtonDown(kPad, pf::PadButton::A), InputEvent::padButtonUp(kPad, pf::PadButton::A)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InputRig rig;
        // Connecting in a frame of its own leaves the press as the sole event of the next frame;
        // the pad row needs the connection to be heard at all.
        rig.frame({InputEvent::padConnected(kPad, "pad")});
        const pf::AxisId fire = rig.input.axisId("Fire1");
        rig.frame({row.press});
        EXPECT_TRUE(rig.input.getButtonDown(fire));
        EXPECT_TRUE(rig.input.getButton(fire));
        rig.frame();
        // The down edge is gone after one frame although no event arrived, while the held state
        // stays.
        EXPECT_FALSE(rig.input.getButtonDown(fire));
        EXPECT_TRUE(rig.input.getButton(fire));
        rig.frame({row.release});
        EXPECT_TRUE(rig.input.getButtonUp(fire));
        EXPECT_FALSE(rig.input.getButton(fire));
    }
}
