/*
 * Checks the plug-in that gives mapped pad axes names of the caller's choice. A test registers
 * names against motion axis codes, feeds pad events through the rig's frames and reads the values
 * back through the plug-in. The plug-in shares the rig's input module, so its readings follow the
 * pads connected there, and registration may come before a pad does.
 */
#include "platform/input/GamePadPlugin.h"

#include "EventQueue.h"
#include "platform/input/InputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;
using pf::GamePadPlugin;
using pf::InputEvent;
using rcsim::test::InputRig;

namespace {

// One id plays a mapped pad, the other a joystick without a mapping.
constexpr std::int64_t kPad = 7;
constexpr std::int64_t kJoystick = 8;

TEST(GamePadPlugin, RegisteredNamesReadTheirMotionAxes) {
    InputRig rig;
    GamePadPlugin plugin(rig.input);
    // The hub's four axes.
    ASSERT_TRUE(plugin.registerAxis("Rudder", GamePadPlugin::AXIS_X));
    // The four codes X, Y, Z and RZ stand for LeftX, LeftY, RightX and RightY.
    ASSERT_TRUE(plugin.registerAxis("Throttle", GamePadPlugin::AXIS_Y));
    ASSERT_TRUE(plugin.registerAxis("Aileron", GamePadPlugin::AXIS_Z));
    ASSERT_TRUE(plugin.registerAxis("Elevator", GamePadPlugin::AXIS_RZ));
    // Four different readings expose a swapped pair. They come back as sent: Y is not inverted,
    // unlike in the default axis table.
    rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, pf::PadAxis::LeftX, 0.25f),
               InputEvent::padAxisMoved(kPad, pf::PadAxis::LeftY, -0.5f),
               InputEvent::padAxisMoved(kPad, pf::PadAxis::RightX, 0.75f),
               InputEvent::padAxisMoved(kPad, pf::PadAxis::RightY, -1.0f)});
    struct Row {
        const char* name;
        float expected;
    };
    const std::vector<Row> rows = {
        {"Rudder", 0.25f},   {"Throttle", -0.5f}, {"Aileron", 0.75f},
        {"Elevator", -1.0f}, {"Pitch", 0.0f},  // never registered
        {"rudder", 0.0f},                      // names are exact
    };
    for (const Row& row : rows) EXPECT_FLOAT_EQ(plugin.getAxis(row.name), row.expected) << row.name;

    // Registering a name again points it at the new axis.
    ASSERT_TRUE(plugin.registerAxis("Rudder", GamePadPlugin::AXIS_RZ));
    // No frame has run since the change. The name is resolved on reading, so it returns the stored
    // RightY value at once.
    EXPECT_FLOAT_EQ(plugin.getAxis("Rudder"), -1.0f);
}

TEST(GamePadPlugin, UnknownMotionAxesAndEmptyNamesAreRefused) {
    InputRig rig;
    GamePadPlugin plugin(rig.input);
    // LeftX is off centre, so a refused name that still led to it would read 0.5.
    rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, pf::PadAxis::LeftX, 0.5f)});
    for (const int code : {-1, 2, 12, 13, 15, 19, 1000}) {
        EXPECT_FALSE(plugin.registerAxis("Axis", code)) << code;
        EXPECT_FLOAT_EQ(plugin.getAxis("Axis"), 0.0f) << code;
    }
    EXPECT_FALSE(plugin.registerAxis("", GamePadPlugin::AXIS_X));
    EXPECT_FLOAT_EQ(plugin.getAxis(""), 0.0f);
}

TEST(GamePadPlugin, ConnectedOnlyWhileAMappedPadIs) {
    InputRig rig;
    GamePadPlugin plugin(rig.input);
    ASSERT_TRUE(plugin.registerAxis("Aileron", GamePadPlugin::AXIS_Z));
    EXPECT_FALSE(plugin.isConnected()) << "no pad";
    // The last argument says whether the pad has a mapping.
    rig.frame({InputEvent::padConnected(kJoystick, "stick", false)});
    EXPECT_FALSE(plugin.isConnected()) << "a bare joystick is the calibrated generic pad, not the plug-in's";
    rig.frame({InputEvent::padConnected(kPad, "pad", true), InputEvent::padAxisMoved(kPad, pf::PadAxis::RightX, 0.5f)});
    EXPECT_TRUE(plugin.isConnected());
    EXPECT_FLOAT_EQ(plugin.getAxis("Aileron"), 0.5f);
    rig.frame({InputEvent::padDisconnected(kPad)});
    EXPECT_FALSE(plugin.isConnected()) << "the mapped pad went away, the joystick stays";
    // The registration survives the disconnect, but no mapped pad is left to supply a value.
    EXPECT_FLOAT_EQ(plugin.getAxis("Aileron"), 0.0f);
}

TEST(GamePadPlugin, RegisteredAxisReadsLikeItsName) {
    InputRig rig;
    GamePadPlugin plugin(rig.input);
    ASSERT_TRUE(plugin.registerAxis("Elevator", GamePadPlugin::AXIS_RZ));
    // Returns the pad axis behind a name, or nothing for a name that was not registered.
    ASSERT_EQ(plugin.registered("Elevator"), pf::PadAxis::RightY);
    EXPECT_FALSE(plugin.registered("Aileron").has_value());
    // The joystick sends a mapped-axis event, and the reading must still not get through.
    rig.frame({InputEvent::padConnected(kJoystick, "stick", false),
               InputEvent::padAxisMoved(kJoystick, pf::PadAxis::RightY, 0.5f)});
    EXPECT_FLOAT_EQ(plugin.getAxis(pf::PadAxis::RightY), 0.0f) << "a bare joystick is not of the family";
    rig.frame(
        {InputEvent::padConnected(kPad, "pad", true), InputEvent::padAxisMoved(kPad, pf::PadAxis::RightY, -0.75f)});
    // Reading by axis and reading by registered name give the same value.
    EXPECT_FLOAT_EQ(plugin.getAxis(pf::PadAxis::RightY), -0.75f);
    EXPECT_FLOAT_EQ(plugin.getAxis("Elevator"), -0.75f);
}

}  // namespace
