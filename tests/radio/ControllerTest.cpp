/*
 * Drives a `Controller` through whole engine frames and checks what `getAxis` and `getSticks` hand
 * out for touch, pad, named-axis and direct-drive sources. Input events go through the rig's input
 * module, become raw or named axis readings, and pass the calibration record, the stick mode, the
 * dead band and the curve before a test reads them; touch values enter through `setAxis`. The
 * channels in `Controller::shared` belong to the class and outlive an engine, so the scenes reset
 * them on entry and exit. A hub needs one frame to start before its settings are changed, because
 * start-up overwrites channels and several fields. The last part repeats the pad cases with a
 * virtual device read through SDL.
 */
#include "radio/Controller.h"

#include "model/ModelControl.h"
#include "platform/input/EventQueue.h"
#include "platform/input/InputEvent.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/input/VirtualPad.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "play/CloseUpCam.h"
#include "radio/ControlerData.h"
#include "radio/Joystick.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace rcsim {
namespace {

namespace pf = rcsim::platform;
using pf::InputEvent;
using pf::PadAxis;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// The device id is arbitrary, but connect, axis and disconnect events must share it to concern the
// same pad.
constexpr std::int64_t kPad = 3;
constexpr float kFrame = 1.0f / 60.0f;

/// The pad reading the calibrated entries give: entry i reads raw axis "X<i+1>" straight (centre 0,
/// coefficients 1, direction 1), so stick index i + 1 follows raw axis i.
std::shared_ptr<ControlerData> straightCalibration() {
    auto cd = std::make_shared<ControlerData>();
    // The twenty numbers are four groups of index, direction, positive coefficient, negative
    // coefficient and centre. Reading them also replaces the "*X1" style names of a freshly
    // initialised record with "X1" to "X4", which are names the input module can find.
    cd->fromString(" 0 1 1 1 0 1 1 1 1 0 2 1 1 1 0 3 1 1 1 0");
    // The text has no field for the connected flag, so the record is marked as connected by hand.
    cd->ctlConnected = 1;
    return cd;
}

/// A play scene's input side: the hub on "Controller2", both touch sticks, the input module fed by a
/// test event queue. The class-wide channels start from zero in every test.
struct HubScene {
    // The reset comes before the first frame, since start-up itself fills the shared channels and
    // a later reset would wipe that. The sticks are created before that frame as well, because the
    // hub looks them up by node name when it starts. Tests change hub fields after the constructor
    // has returned, so start-up cannot overwrite them.
    HubScene() : rig(), hub(rig.engine.createNode("Controller2").addComponent<Controller>()) {
        Controller::shared.reset();
        left = &rig.engine.createNode("LStick").addComponent<Joystick>();
        right = &rig.engine.createNode("RStick").addComponent<Joystick>();
        hub.cd = std::make_shared<ControlerData>();
        // The names this sets match no real axis, so by default the pad adds nothing to the touch
        // values. Tests that want a pad replace the record with `straightCalibration()`.
        hub.cd->initCtlChans();
        hub.expo = 0;           // linear unless a test wants the curve
        rig.frame({}, kFrame);  // start-up
    }
    ~HubScene() { Controller::shared.reset(); }

    /// A bare joystick with raw axes 0..3 at these values (the calibrated generic pad's axes).
    void plugJoystick(std::vector<float> raw) {
        // The `false` marks a bare joystick without a pad mapping, which the plug-in detection
        // ignores. The connect event stands first in the list so that the device is known when its
        // axis events arrive in the same frame.
        std::vector<InputEvent> events = {InputEvent::padConnected(kPad, "stick", false)};
        for (std::size_t i = 0; i < raw.size(); ++i)
            events.push_back(InputEvent::joystickAxis(kPad, static_cast<int>(i), raw[i]));
        rig.frame(std::move(events), kFrame);
    }
    /// Stick index i (1..4) of the touch source at value.
    void touch(const std::vector<float>& byStick) {
        // The index written here is a stick index, while `getAxis` takes a flight axis and remaps
        // it by mode. In mode 1 a value put on stick index 2 is therefore read back as axis 3.
        // Entries beyond the end of the vector keep their old value.
        for (std::size_t i = 0; i < byStick.size(); ++i) hub.setAxis(static_cast<int>(i) + 1, byStick[i]);
    }
    std::vector<float> axes() const { return {hub.getAxis(1), hub.getAxis(2), hub.getAxis(3), hub.getAxis(4)}; }

    // `rig` must be declared before `hub`: members are initialised in declaration order, and the
    // hub reference is taken from the rig's engine. The reference and both pointers own nothing
    // and are valid as long as the rig lives.
    test::InputRig rig;
    Controller& hub;
    Joystick* left = nullptr;
    Joystick* right = nullptr;
};

void expectAxes(const std::vector<float>& got, const std::vector<float>& expected, const char* what) {
    // A fatal assertion leaves this helper and not the calling test; it is here so that the loop
    // cannot index past the end of `expected`.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f) << what << ", axis " << i + 1;
}

TEST(ControllerExpo, CurveTable) {
    struct Row {
        const char* what;
        float expo, value, expected;
    };
    // The sign is set aside, the magnitude is raised to a power, and the sign is put back. A
    // positive expo gives the exponent 1 - expo, so 0.25 with expo 0.5 becomes 0.25^0.5 = 0.5. A
    // negative one gives 1 / (1 + expo), so -0.25 means an exponent of 1 / 0.75. The limit of 0.95
    // keeps the exponent between 0.05 and 20, away from zero and from a division by zero.
    const std::vector<Row> rows = {
        {"0 is linear", 0, 0.3f, 0.3f},
        {"negative: softer around centre", -0.25f, 0.15f, std::pow(0.15f, 1 / 0.75f)},
        {"positive: steeper around centre", 0.5f, 0.25f, 0.5f},
        {"sign kept", 0.5f, -0.25f, -0.5f},
        {"full travel stays full", -0.25f, -1, -1},
        {"centre stays centre", -0.25f, 0, 0},
        {"centre stays centre, positive expo", 0.5f, 0, 0},
        {"expo above 0.95 counts as 0.95", 3, 0.25f, std::pow(0.25f, 0.05f)},
        {"expo below -0.95 counts as -0.95", -3, 0.5f, std::pow(0.5f, 20.0f)},
        {"expo not a number: linear", kNan, 0.4f, 0.4f},
    };
    for (const Row& row : rows) EXPECT_NEAR(Controller::calcExpo(row.expo, row.value), row.expected, 1e-6f) << row.what;
    // A number worked out by hand, 0.15^(4/3) = 0.0797, guards against a table that repeats the
    // same formula error as the code.
    EXPECT_NEAR(Controller::calcExpo(-0.25f, 0.15f), 0.08f, 0.001f);
}

// The hub's own curve: without expo every value comes back bit for bit.
TEST(ControllerExpo, NoExpoGivesEveryValueBackExactly) {
    std::vector<float> values = {0, -0.0f, 1e-30f, -1e-30f, std::numeric_limits<float>::denorm_min(), 1, -1};
    // The multiples of 1/1024 are exact in binary, so the small extra term, which varies with `i %
    // 7`, adds values that are not. At the ends it goes slightly past full travel: for i = 1024
    // the remainder is 2 and the value about 1.0002, which must come back unchanged too.
    for (int i = -1024; i <= 1024; ++i)
        values.push_back(static_cast<float>(i) / 1024 + 1e-4f * static_cast<float>(i % 7));
    // An expo of 1e-20 is not zero, but 1 - 1e-20 rounds to 1 in float, so the exponent is still
    // exactly 1.
    for (const float expo : {0.0f, -0.0f, 1e-20f})
        for (const float value : values)
            EXPECT_EQ(Controller::calcExpo(expo, value), value) << "expo " << expo << " value " << value;
}

TEST(ControllerModes, RemapTable) {
    struct Row {
        int mode;
        std::vector<int> sticks;  ///< stick index of axes 1..4
    };
    // Mode 1 swaps indices 2 and 3, mode 4 swaps 1 and 4, and mode 3 does both. Each mapping is
    // its own inverse, so the same table serves from axis to stick and from stick to axis.
    const std::vector<Row> rows = {
        {1, {1, 3, 2, 4}}, {2, {1, 2, 3, 4}}, {3, {4, 3, 2, 1}},
        {4, {4, 2, 3, 1}}, {0, {1, 2, 3, 4}},  // any other mode leaves the index
        {7, {1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        for (int axis = 1; axis <= 4; ++axis)
            EXPECT_EQ(Controller::remapByMode(row.mode, axis), row.sticks[static_cast<std::size_t>(axis - 1)])
                << "mode " << row.mode << " axis " << axis;
        EXPECT_EQ(Controller::remapByMode(row.mode, 6), 6) << "free channels are never remapped";
    }
}

TEST(ControllerModes, TouchSticksFollowTheModeAndCarryTheThrottle) {
    struct Row {
        int mode;
        std::vector<float> axes;  ///< axes 1..4 with the sticks at 0.1, 0.2, 0.3, 0.4 (indices 1..4)
        bool throttleRight;
    };
    // Stick index 1 is the right stick's horizontal, 2 its vertical, 3 the left stick's vertical
    // and 4 its horizontal. The throttle is axis 3, so it sits on the right stick where the mode
    // maps 3 to 2 and on the left where 3 stays 3.
    const std::vector<Row> rows = {
        {1, {0.1f, 0.3f, 0.2f, 0.4f}, true},
        {2, {0.1f, 0.2f, 0.3f, 0.4f}, false},
        {3, {0.4f, 0.3f, 0.2f, 0.1f}, true},
        {4, {0.4f, 0.2f, 0.3f, 0.1f}, false},
    };
    for (const Row& row : rows) {
        HubScene scene;
        scene.hub.controlMode = row.mode;
        scene.touch({0.1f, 0.2f, 0.3f, 0.4f});
        // No frame runs between the mode change and the checks below, so the hub calls themselves
        // must have updated the two sticks for the new mode.
        expectAxes(scene.axes(), row.axes, "touch");
        const Joystick& throttle = row.throttleRight ? *scene.right : *scene.left;
        const Joystick& other = row.throttleRight ? *scene.left : *scene.right;
        EXPECT_FALSE(throttle.centerY) << "mode " << row.mode;
        EXPECT_FLOAT_EQ(throttle.startY, -1) << "mode " << row.mode;
        // Just the vertical of the throttle stick stays where it is left; its horizontal still
        // springs back, as it carries an ordinary axis.
        EXPECT_TRUE(throttle.centerX);
        EXPECT_TRUE(other.centerY) << "mode " << row.mode;
        EXPECT_FLOAT_EQ(other.startY, 0) << "mode " << row.mode;
    }
}

TEST(ControllerModes, BoatAndCarLayoutsZeroThePadAndLockTheSticks) {
    struct Row {
        const char* what;
        int kind, boatMode, demo;
        std::vector<float> axes;  ///< axes 1..4 from the pad at 0.1, 0.2, 0.3, 0.4 (indices 1..4)
        bool leftLockX, leftLockY, rightLockX, rightLockY;
    };
    // With a layout active, axes 1 and 2 read 0, axis 3 is the throttle and axis 4 the steering.
    // Mode 6 takes the throttle from index 3 (0.3) and the steering from index 1 (0.1); mode 5
    // takes them from index 2 (0.2) and index 4 (0.4). The locks cover the two stick directions
    // the layout does not use.
    const std::vector<Row> rows = {
        {"boat, mode 6: throttle left vertical, steering right horizontal",
         ModelControl::M_BOAT,
         6,
         0,
         {0, 0, 0.3f, 0.1f},
         true,
         false,
         false,
         true},
        {"car, mode 5: throttle right vertical, steering left horizontal",
         ModelControl::M_CAR,
         5,
         0,
         {0, 0, 0.2f, 0.4f},
         false,
         true,
         true,
         false},
        {"boat in demonstration: aircraft mode 2, pad untouched, no locks",
         ModelControl::M_BOAT,
         6,
         1,
         {0.1f, 0.2f, 0.3f, 0.4f},
         false,
         false,
         false,
         false},
        {"plane: the boat mode does nothing",
         ModelControl::M_PLANE,
         6,
         0,
         {0.1f, 0.2f, 0.3f, 0.4f},
         false,
         false,
         false,
         false},
    };
    for (const Row& row : rows) {
        // A new scene per row is needed because locks, once set, stay set; a boat row would
        // otherwise spoil the rows that expect none.
        HubScene scene;
        scene.hub.controllerType = 1;
        scene.hub.cd = straightCalibration();
        scene.hub.mType = row.kind;
        scene.hub.controlModeBoat = row.boatMode;
        scene.hub.demoMode = row.demo;
        scene.plugJoystick({0.1f, 0.2f, 0.3f, 0.4f});
        expectAxes(scene.axes(), row.axes, row.what);
        EXPECT_EQ(scene.left->lockX, row.leftLockX) << row.what;
        EXPECT_EQ(scene.left->lockY, row.leftLockY) << row.what;
        EXPECT_EQ(scene.right->lockX, row.rightLockX) << row.what;
        EXPECT_EQ(scene.right->lockY, row.rightLockY) << row.what;
    }
}

TEST(ControllerModes, BoatLocksStayUntilANewHubStarts) {
    HubScene scene;
    scene.hub.mType = ModelControl::M_BOAT;
    scene.hub.controlModeBoat = 6;
    scene.rig.frame({}, kFrame);
    ASSERT_TRUE(scene.left->lockX);
    // The kind must change before the second hub appears: the first one stays in the engine, and
    // as a boat it could lock the sticks again after the new hub has cleared them.
    scene.hub.mType = ModelControl::M_PLANE;
    scene.rig.frame({}, kFrame);
    EXPECT_TRUE(scene.left->lockX) << "the hub sets locks, it never clears them";
    EXPECT_TRUE(scene.right->lockY);

    // Creating the component is not enough to clear the locks. That happens in its start-up,
    // during the next frame, when it also takes over both sticks.
    Controller& next = scene.rig.engine.createNode("Controller2").addComponent<Controller>();
    scene.rig.frame({}, kFrame);
    EXPECT_FALSE(scene.left->lockX) << "a new hub starts with them clear";
    EXPECT_FALSE(scene.right->lockY);
    EXPECT_EQ(scene.left->ctl.get(), &next);
}

TEST(ControllerModes, NamedAxesInABoatLoseTheirUnusedEntries) {
    HubScene scene;
    scene.hub.controllerType = 2;
    scene.hub.mType = ModelControl::M_BOAT;
    scene.hub.controlModeBoat = 6;
    scene.hub.transModel = true;  // a convertible keeps the aircraft remap, the named axes are still zeroed
    // The left stick is pushed fully sideways so that a rudder reading of 0 can come from the
    // zeroing alone. The right stick gives (0.5 - 0.1) / 0.9 = 0.444, the travel left after a dead
    // zone of 0.1.
    scene.rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, PadAxis::RightX, 0.5f),
                     InputEvent::padAxisMoved(kPad, PadAxis::LeftX, 1.0f)},
                    kFrame);
    EXPECT_NEAR(scene.hub.getAxis(1), 0.5f / 0.9f - 0.1f / 0.9f, 1e-5f) << "aileron: right stick x past its dead zone";
    EXPECT_FLOAT_EQ(scene.hub.getAxis(4), 0) << "rudder entry zeroed by mode 6";
}

// The transmitter reads the four sticks at once: each is what the hub gives for that axis alone, in every
// device, stick mode and layout, and the touch sticks get the same set-up.
TEST(ControllerAxes, TheFourSticksAtOnceReadAsEachAxisAlone) {
    // `lockFlag` goes to `LockThrottle` together with a value of 0.4, which differs from all stick
    // values used, so a lock that one of the two ways misses would show.
    struct Row {
        const char* what;
        float type;
        int mode, kind, boatMode, demo;
        bool transModel;
        float band, lockFlag, expo;
    };
    const std::vector<Row> rows = {
        {"touch and pad, mode 2", 0, 2, ModelControl::M_PLANE, 6, 0, false, 0, 0, 0},
        {"touch and pad, mode 1, softer curve", 0, 1, ModelControl::M_HELI, 6, 0, false, 0, 0, -0.25f},
        {"pad, mode 3, dead band", 1, 3, ModelControl::M_PLANE, 6, 0, false, 0.25f, 0, 0.3f},
        {"pad, mode 4, throttle locked", 1, 4, ModelControl::M_PLANE, 6, 0, false, 0, 1, -0.25f},
        {"named axes, mode 2", 2, 2, ModelControl::M_PLANE, 6, 0, false, 0, 0, -0.25f},
        {"boat, layout 6", 1, 2, ModelControl::M_BOAT, 6, 0, false, 0, 0, -0.25f},
        {"car, layout 5", 0, 2, ModelControl::M_CAR, 5, 0, false, 0.1f, 0, 0},
        {"boat in demonstration", 0, 3, ModelControl::M_BOAT, 6, 1, false, 0, 0, -0.25f},
        {"convertible car", 1, 1, ModelControl::M_CAR, 5, 0, true, 0, 0, -0.25f},
    };
    for (const Row& row : rows) {
        HubScene scene;
        Controller& hub = scene.hub;
        hub.cd = straightCalibration();
        hub.controllerType = row.type;
        hub.controlMode = row.mode;
        hub.mType = row.kind;
        hub.controlModeBoat = row.boatMode;
        hub.demoMode = row.demo;
        hub.transModel = row.transModel;
        hub.deadBand = row.band;
        hub.LockThrottle(0.4f, row.lockFlag);
        hub.expo = row.expo;
        scene.plugJoystick({0.1f, -0.35f, 0.6f, -0.8f});
        // The touch values go in after the last frame, so nothing the stick components do during a
        // frame can overwrite them before they are read.
        scene.touch({0.05f, 0.2f, -0.3f, 0.5f});

        // 99 lies outside any stick's travel and serves as a marker. Both ways of reading begin
        // from the same state, and if just one of them sets `startY` the comparison below fails.
        scene.left->startY = scene.right->startY = 99;
        const Controller::Sticks sticks = hub.getSticks();
        // The results are copied now because the fields are set back to the marker before the
        // second reading.
        const float leftStart = scene.left->startY;
        const float rightStart = scene.right->startY;
        scene.left->startY = scene.right->startY = 99;
        const std::vector<float> alone = scene.axes();
        // Exact equality is intended: both ways must do the same arithmetic, so no rounding
        // tolerance is granted.
        for (std::size_t i = 0; i < sticks.size(); ++i)
            EXPECT_EQ(sticks[i], alone[i]) << row.what << ", axis " << i + 1;
        EXPECT_EQ(leftStart, scene.left->startY) << row.what;
        EXPECT_EQ(rightStart, scene.right->startY) << row.what;
    }

    HubScene bare;
    // The record is removed after start-up, so a hub that has been running must also cope with
    // losing it.
    bare.hub.cd = nullptr;
    for (const float v : bare.hub.getSticks()) EXPECT_EQ(v, 0.0f) << "no calibration record: every axis reads 0";
}

TEST(ControllerKeys, ScriptedKeysReachTheKeyboardAxes) {
    HubScene scene;
    scene.hub.controllerType = 2;
    auto script = std::make_unique<pf::ScriptedInput>(pf::ScriptedInput::parse(
        "0 key down RightArrow\n0 key down D\n20 key up RightArrow\n20 key up D\n", "keys"));
    // A script line that failed to parse would later look like a key that does not work, so the
    // test stops here instead.
    ASSERT_TRUE(script->errors().empty());
    scene.rig.input.addSource(std::move(script));
    // The first loop ends while both keys are still down, and the second one runs well past their
    // release, leaving the axes about two thirds of a second to return to centre.
    for (int frame = 0; frame < 19; ++frame) scene.rig.frame({}, kFrame);
    EXPECT_GT(scene.hub.getAxis(1), 0.5f) << "right arrow: aileron right";
    EXPECT_GT(scene.hub.getAxis(4), 0.5f) << "D: rudder right";
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), -1) << "throttle stays at its start";
    for (int frame = 0; frame < 40; ++frame) scene.rig.frame({}, kFrame);
    EXPECT_NEAR(scene.hub.getAxis(1), 0, 1e-3f) << "released keys return to centre";
    EXPECT_NEAR(scene.hub.getAxis(4), 0, 1e-3f);
}

TEST(ControllerAxes, OutOfRangeAndBadValuesChangeNothing) {
    HubScene scene;
    // Channels count from 1, so 0 and 11 lie just outside the range on either side. Reading them
    // gives 0 and writing them is ignored.
    EXPECT_FLOAT_EQ(scene.hub.getAxis(0), 0);
    EXPECT_FLOAT_EQ(scene.hub.getAxis(11), 0);
    scene.hub.setAxis(5, 0.5f);
    scene.hub.setAxis(11, 1);
    scene.hub.setAxis(0, 1);
    // NaN needs its own check, since comparisons with it are false and a plain clamp can let it
    // through. It would then stay in the shared channel, because any sum with NaN is NaN again.
    scene.hub.setAxis(5, kNan);
    scene.hub.addAxis(5, kNan);
    EXPECT_FLOAT_EQ(Controller::shared.ch[5], 0.5f);
    EXPECT_FLOAT_EQ(Controller::shared.ch[0], -1) << "start filled every entry; index 0 is never written";
    scene.hub.setAxis(5, 3);
    EXPECT_FLOAT_EQ(Controller::shared.ch[5], 1) << "set clamps";
    scene.hub.setAxis(5, 0.5f);
    scene.hub.addAxis(5, 0.75f);
    EXPECT_FLOAT_EQ(Controller::shared.ch[5], 1) << "add clamps the sum";
    // This proves that the clamped sum was stored. 0.5 + 0.75 kept as 1.25 would give 1 after
    // taking off 0.25, whereas the stored 1 gives 0.75.
    scene.hub.addAxis(5, -0.25f);
    EXPECT_FLOAT_EQ(Controller::shared.ch[5], 0.75f);
}

TEST(ControllerAxes, WithoutACalibrationRecordEveryAxisReadsZero) {
    HubScene scene;
    scene.touch({0.5f, 0.5f, 0.5f, 0.5f});
    // The throttle is locked at -1 to show which rule comes first: without a record even a locked
    // throttle reads 0.
    scene.hub.LockThrottle(-1, 1);
    scene.hub.cd.reset();
    for (int axis = 1; axis <= Controller::chNum; ++axis) EXPECT_FLOAT_EQ(scene.hub.getAxis(axis), 0) << axis;
}

TEST(ControllerAxes, DeadBandZeroesInsideAndDoesNotRescaleOutside) {
    struct Row {
        const char* what;
        float deadBand, pad, expected;
    };
    // The band is compared with the reading before the curve is applied. On the edge, 0.1 is kept
    // although the curve turns it into about 0.046. Outside the band nothing is stretched: 0.15
    // gives 0.08 from the curve, while rescaling would first have reduced it to about 0.056. A NaN
    // band makes the comparison false, so the reading passes.
    const std::vector<Row> rows = {
        {"inside the band", 0.1f, 0.05f, 0},
        {"inside, below centre", 0.1f, -0.05f, 0},
        {"outside: the curve of the reading itself", 0.1f, 0.15f, Controller::calcExpo(-0.25f, 0.15f)},
        {"on the edge is outside", 0.1f, 0.1f, Controller::calcExpo(-0.25f, 0.1f)},
        {"no band", 0, 0.05f, Controller::calcExpo(-0.25f, 0.05f)},
        {"a band that is not a number counts as none", kNan, 0.05f, Controller::calcExpo(-0.25f, 0.05f)},
    };
    for (const Row& row : rows) {
        HubScene scene;
        scene.hub.expo = -0.25f;
        scene.hub.controllerType = 1;
        scene.hub.cd = straightCalibration();
        scene.hub.deadBand = row.deadBand;
        scene.plugJoystick({row.pad, 0, 0, 0});
        EXPECT_NEAR(scene.hub.getAxis(1), row.expected, 1e-6f) << row.what;
    }
}

TEST(ControllerAxes, ThrottleGetsNoCurveAndTheLockWins) {
    HubScene scene;
    scene.hub.expo = -0.25f;
    scene.touch({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), 0.5f) << "no expo on the throttle";
    EXPECT_NEAR(scene.hub.getAxis(2), Controller::calcExpo(-0.25f, 0.5f), 1e-6f);

    scene.hub.LockThrottle(-1, 1);
    EXPECT_TRUE(scene.hub.isLocked());
    // The lock hides the stick but does not stop the write. The channel holds 0.8 from here on,
    // and that is what appears when the lock is released.
    scene.hub.setAxis(3, 0.8f);
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), -1) << "whatever the stick does";
    EXPECT_NEAR(scene.hub.getAxis(2), Controller::calcExpo(-0.25f, 0.5f), 1e-6f) << "only the throttle is locked";
    // With the flag at 0 the value passed along has no effect: the axis returns to the stick's 0.8
    // and not to -0.5.
    scene.hub.LockThrottle(-0.5f, 0);
    EXPECT_FALSE(scene.hub.isLocked());
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), 0.8f);
}

TEST(ControllerAxes, TouchAndPadAddUpAndAreClamped) {
    HubScene scene;
    scene.hub.cd = straightCalibration();
    scene.plugJoystick({0.6f, 0.3f, -0.9f, 0});
    // The two sources are added before the limit is applied: 0.6 + 0.7 = 1.3 becomes 1, 0.3 + 0.2
    // stays 0.5, and -0.9 - 0.5 = -1.4 becomes -1.
    scene.touch({0.7f, 0.2f, -0.5f, 0.25f});
    expectAxes(scene.axes(), {1, 0.5f, -1, 0.25f}, "touch + pad");
}

TEST(ControllerAxes, AuxiliaryChannelsOfPadAndNamedAxesHoldMinusOne) {
    HubScene scene;
    scene.hub.expo = -0.25f;
    // The expo set above does not disturb the -1, because full travel stays full travel under the
    // curve.
    for (const float type : {1.0f, 2.0f}) {
        scene.hub.controllerType = type;
        EXPECT_FLOAT_EQ(scene.hub.getAxis(6), -1) << type;
        EXPECT_FLOAT_EQ(scene.hub.getAxis(7), -1) << type;
        EXPECT_FLOAT_EQ(scene.hub.getAxis(8), 0) << type;
    }
    scene.hub.controllerType = 0;
    scene.hub.setAxis(6, 0.5f);
    // The curve works on the sum and not on each source: 0.5 - 1 = -0.5, which the curve turns
    // into about -0.397.
    EXPECT_FLOAT_EQ(scene.hub.getAxis(6), Controller::calcExpo(-0.25f, -0.5f)) << "touch value plus the pad's -1";
    scene.hub.controllerType = 5;
    EXPECT_FLOAT_EQ(scene.hub.getAxis(6), 0) << "an unknown device reads 0";
}

TEST(ControllerAxes, DirectDriveReplacesTheSticksOnly) {
    HubScene scene;
    scene.touch({0.1f, 0.1f, 0.1f, 0.1f});
    scene.hub.setAxis(5, 0.3f);
    // Entry 0 is a filler, as channels count from 1. Entry 5 is set to 0.9 so that a direct drive
    // reaching beyond the four sticks would be noticed on channel 5, which must keep 0.3.
    Controller::shared.chExt1 = {0, 0.5f, -0.5f, 0.25f, 1, 0.9f};
    scene.hub.directDrive = 1;
    expectAxes(scene.axes(), {0.5f, -0.5f, 0.25f, 1}, "direct drive");
    EXPECT_FLOAT_EQ(scene.hub.getAxis(5), 0.3f) << "free channels keep their source";
    scene.hub.directDrive = 0;
    expectAxes(scene.axes(), {0.1f, 0.1f, 0.1f, 0.1f}, "back to touch");
}

TEST(ControllerAxes, NamedAxesFollowTheModeAndTheThrottleKeepsItsLastReading) {
    HubScene scene;
    scene.hub.controllerType = 2;
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), -1) << "idle until the throttle moves";
    // Pushing a stick up gives a negative vertical reading, which the hub negates, so -1 becomes
    // full throttle.
    scene.rig.frame({InputEvent::padConnected(kPad, "pad"), InputEvent::padAxisMoved(kPad, PadAxis::LeftY, -1),
                     InputEvent::padAxisMoved(kPad, PadAxis::RightY, -1)},
                    kFrame);
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), 1) << "mode 2: the left stick pushed up";
    EXPECT_FLOAT_EQ(scene.hub.getAxis(2), 1) << "mode 2: elevator on the right stick";
    scene.rig.frame({InputEvent::padAxisMoved(kPad, PadAxis::LeftY, 0)}, kFrame);
    EXPECT_FLOAT_EQ(scene.hub.getAxis(3), 1) << "a throttle reading of 0 keeps the last one";
    scene.hub.controlMode = 1;
    // The reading is (0.55 - 0.1) / 0.9 = 0.5 after the dead zone, and negative once the vertical
    // is negated. Mode 1 works at two points here: it puts the right stick into `ch2[3]`, and it
    // maps axis 2 to index 3.
    scene.rig.frame({InputEvent::padAxisMoved(kPad, PadAxis::RightY, 0.55f)}, kFrame);
    EXPECT_NEAR(scene.hub.getAxis(2), -0.5f, 1e-5f) << "mode 1: ch2[3] is the right stick, read as stick 2";
}

TEST(ControllerPad, APadThatGoesAwayContributesNothing) {
    HubScene scene;
    scene.hub.controllerType = 1;
    scene.hub.cd = straightCalibration();
    // Plugged in, 0.7 - 0.2 gives 0.5. If a lost pad were still read as raw 0, the calibration
    // would turn that into -0.2, so the zeros expected afterwards show that the calibration is
    // skipped.
    scene.hub.cd->ctlChanCenter = {0.2f, 0.2f, 0.2f, 0.2f};  // a worn pad: without the pad the offset would show
    scene.plugJoystick({0.7f, 0.7f, 0.7f, 0.7f});
    expectAxes(scene.axes(), {0.5f, 0.5f, 0.5f, 0.5f}, "plugged in");
    scene.rig.frame({InputEvent::padDisconnected(kPad)}, kFrame);
    expectAxes(scene.axes(), {0, 0, -1, 0}, "pad gone: centre, throttle at idle");
    // Device 0 adds the pad to the touch value. The idle -1 the throttle showed a moment ago must
    // not take part, or axis 3 would read 0.25 - 1 = -0.75.
    scene.hub.controllerType = 0;
    scene.touch({0.25f, 0.25f, 0.25f, 0.25f});
    expectAxes(scene.axes(), {0.25f, 0.25f, 0.25f, 0.25f}, "touch alone, nothing left of the pad");
}

TEST(ControllerPad, CalibrationNamingAMissingAxisReadsZeroAndLogsOnce) {
    HubScene scene;
    scene.hub.controllerType = 1;
    scene.hub.cd->ctlConnected = 1;  // initCtlChans names "*X1".."*X4": no such axes
    // The centre is off zero on purpose: a missing axis passed through the calibration as raw 0
    // would come out as -0.5 and not as 0. The throttle reads 0 as well, and not idle, because a
    // pad is present.
    scene.hub.cd->ctlChanCenter = {0.5f, 0.5f, 0.5f, 0.5f};
    pf::LogCapture log;
    scene.plugJoystick({1, 1, 1, 1});
    // Ten rounds of reading must leave one message per missing name, as these readings happen in
    // every frame of a running game.
    for (int i = 0; i < 10; ++i) expectAxes(scene.axes(), {0, 0, 0, 0}, "missing axes");
    EXPECT_EQ(log.count("\"*X1\""), 1);
    EXPECT_EQ(log.count("\"*X4\""), 1);
}

TEST(ControllerPad, NonFiniteCalibrationNeverReachesAChannel) {
    HubScene scene;
    scene.hub.controllerType = 1;
    scene.hub.cd = straightCalibration();
    // An infinite product must give 0. Clamping alone would turn it into full deflection, and the
    // NaN direction below would survive a clamp altogether.
    scene.hub.cd->ctlChanPosCoef[0] = std::numeric_limits<float>::infinity();
    scene.hub.cd->ctlChanDir[1] = kNan;
    scene.plugJoystick({0.5f, 0.5f, 0, 0});
    EXPECT_FLOAT_EQ(scene.hub.getAxis(1), 0);
    EXPECT_FLOAT_EQ(scene.hub.getAxis(2), 0);
    // The stored channel is checked as well as the returned value, so that a bad number cannot
    // wait there for another reader.
    EXPECT_TRUE(std::isfinite(Controller::shared.ch1[1]));
}

TEST(ControllerPad, PluginPadFoundInTheFirstSixtyFramesFeedsTheSticks) {
    HubScene scene;
    scene.hub.controllerType = 1;
    // Together with the scene's start-up frame this makes eleven frames, still inside the
    // detection period of sixty.
    for (int frame = 0; frame < 10; ++frame) scene.rig.frame({}, kFrame);
    EXPECT_EQ(scene.hub.pluginPadConnected, 0);
    scene.rig.frame({InputEvent::padConnected(kPad, "pad", true), InputEvent::padAxisMoved(kPad, PadAxis::RightX, 0.5f),
                     InputEvent::padAxisMoved(kPad, PadAxis::RightY, -0.25f),
                     InputEvent::padAxisMoved(kPad, PadAxis::LeftY, -0.75f),
                     InputEvent::padAxisMoved(kPad, PadAxis::LeftX, 0.125f)},
                    kFrame);
    EXPECT_EQ(scene.hub.pluginPadConnected, 2);
    EXPECT_FLOAT_EQ(scene.hub.thrStartVal, 0);
    EXPECT_FLOAT_EQ(scene.left->startY, 0) << "mode 2: the throttle stick starts at centre";
    EXPECT_EQ(scene.left->ctl.get(), &scene.hub) << "sticks initialised again";
    // "Aileron" right x, "Elevator" right y negated, "Throttle" left y negated, "Rudder" left x.
    expectAxes(scene.axes(), {0.5f, 0.25f, 0.75f, 0.125f}, "plug-in pad");
}

TEST(ControllerPad, PluginPadAfterSixtyFramesIsNotDetected) {
    HubScene scene;
    scene.hub.controllerType = 1;
    // These frames come on top of the start-up frame, so the period has certainly ended when the
    // pad appears.
    for (int frame = 0; frame < 60; ++frame) scene.rig.frame({}, kFrame);
    scene.rig.frame(
        {InputEvent::padConnected(kPad, "pad", true), InputEvent::padAxisMoved(kPad, PadAxis::RightX, 0.5f)}, kFrame);
    EXPECT_EQ(scene.hub.pluginPadConnected, 0);
    EXPECT_FLOAT_EQ(scene.hub.thrStartVal, -1);
    expectAxes(scene.axes(), {0, 0, -1, 0}, "no pad in use");
}

TEST(ControllerStart, FillsTheTouchChannelsFindsItsObjectsAndInitialisesTheSticks) {
    // `HubScene` is not used, because its constructor already runs the first frame. Here the
    // channels, locks and hub fields are given wrong values beforehand, so that start-up has
    // something to put right.
    test::InputRig rig;
    Controller::shared.reset();
    Controller::shared.ch2[3] = 0.5f;
    Joystick& left = rig.engine.createNode("LStick").addComponent<Joystick>();
    Joystick& right = rig.engine.createNode("RStick").addComponent<Joystick>();
    left.lockX = right.lockY = true;
    CloseUpCam& closeUp = rig.engine.createNode("CloseUpCam").addComponent<CloseUpCam>();
    Controller& hub = rig.engine.createNode("Controller2").addComponent<Controller>();
    hub.cd = std::make_shared<ControlerData>();
    hub.pluginPadConnected = 2;
    hub.thrStartVal = 0.5f;
    rig.frame({}, kFrame);

    EXPECT_EQ(hub.jsL.get(), &left);
    EXPECT_EQ(hub.jsR.get(), &right);
    EXPECT_EQ(hub.closeUpCam.get(), &closeUp);
    EXPECT_FALSE(left.lockX);
    EXPECT_FALSE(right.lockY);
    EXPECT_EQ(hub.pluginPadConnected, 0);
    EXPECT_FLOAT_EQ(hub.thrStartVal, -1);
    for (int i = 0; i <= Controller::chNum; ++i) {
        if (i == left.xChannel || i == left.yChannel) continue;  // both sticks wrote their own channels
        EXPECT_FLOAT_EQ(Controller::shared.ch[static_cast<std::size_t>(i)], -1);
    }
    EXPECT_FLOAT_EQ(Controller::shared.ch2[3], -1);
    EXPECT_EQ(left.ctl.get(), &hub);
    EXPECT_EQ(right.ctl.get(), &hub);
    EXPECT_FLOAT_EQ(left.position.y, -1) << "mode 2: the left stick is the throttle, at idle";
    EXPECT_EQ(hub.j, 1);
    hub.expo = 0;
    EXPECT_FLOAT_EQ(hub.getAxis(5), -1) << "the touch source reads -1 where no stick writes";
    // No scene destructor does this here, and values left in the shared channels would reach the
    // next test.
    Controller::shared.reset();
}

TEST(ControllerStart, WithoutSticksOrInputTheHubStillAnswers) {
    pf::Engine engine;
    Controller::shared.reset();
    // The capture must exist before the first frame, since the missing stick is reported during
    // start-up. This engine has no input module and no stick nodes, so the hub has to manage
    // without either.
    pf::LogCapture log;
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    hub.cd = std::make_shared<ControlerData>();
    hub.expo = 0;
    engine.runFrame(kFrame);
    EXPECT_TRUE(log.contains("\"LStick\""));
    hub.setAxis(2, 0.5f);
    EXPECT_FLOAT_EQ(hub.getAxis(2), 0.5f);
    hub.controllerType = 1;
    EXPECT_FLOAT_EQ(hub.getAxis(3), -1) << "no input module, no pad: idle";
    Controller::shared.reset();
}

// --- the real pad path: an SDL virtual pad through the SDL input source ----------------------

/// The hub scene fed by the real SDL input source, with a virtual pad to plug in and out.
struct SdlHubScene {
    SdlHubScene() {
        // This comes before the SDL source is created, so that the source finds the empty
        // temporary directory and the result does not depend on the mappings of the machine's
        // user.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);  // no user mapping file
        Controller::shared.reset();
        input = &engine.addModule<pf::Input>();
        input->addSource(std::make_unique<pf::SdlInput>());
        engine.createNode("LStick").addComponent<Joystick>();
        engine.createNode("RStick").addComponent<Joystick>();
        hub = &engine.createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<ControlerData>();
        hub->cd->initCtlChans();
        hub->expo = 0;
        hub->controllerType = 1;
        engine.runFrame(kFrame);
    }
    ~SdlHubScene() {
        // The device is removed while the engine, and with it the SDL source, is still alive; the
        // destructor body runs before any member is destroyed.
        pad.unplug();
        Controller::shared.reset();
    }
    void frame() { engine.runFrame(kFrame); }
    std::vector<float> axes() const { return {hub->getAxis(1), hub->getAxis(2), hub->getAxis(3), hub->getAxis(4)}; }

    // Members are destroyed in reverse order: the engine first, then the pad, and last the
    // directory, whose path the environment variable still names until then.
    test::TempDir config;
    test::VirtualPad pad;  // before the engine: the source closes its pads first
    pf::Engine engine;
    pf::Input* input = nullptr;
    Controller* hub = nullptr;
};

void expectAxesNear(const std::vector<float>& got, const std::vector<float>& expected, const char* what) {
    // The tolerance is wider than in `expectAxes` because SDL carries axis values as 16-bit
    // integers, so 0.5 comes back with an error of up to about 1/32768.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-3f) << what << ", axis " << i + 1;
}

TEST(ControllerSdlPad, CalibratedJoystickPluggedInAndOutMidRun) {
    SdlHubScene scene;
    scene.hub->cd = straightCalibration();
    for (int frame = 0; frame < 5; ++frame) scene.frame();
    // The pad counts as absent even though the record says connected, so the throttle is at idle
    // and not at 0.
    expectAxesNear(scene.axes(), {0, 0, -1, 0}, "nothing plugged in");

    ASSERT_TRUE(scene.pad.plugIn(test::VirtualPad::Kind::Bare));
    scene.frame();  // the source opens it
    ASSERT_EQ(scene.input->joystickNames().size(), 1u);
    ASSERT_TRUE(scene.pad.setAxis(0, 0.5f));
    // Raw axis 2 feeds stick index 3, which is the throttle in the hub's default mode 2.
    ASSERT_TRUE(scene.pad.setAxis(2, -0.25f));
    scene.frame();
    expectAxesNear(scene.axes(), {0.5f, 0, -0.25f, 0}, "values follow");
    EXPECT_EQ(scene.hub->pluginPadConnected, 0) << "a bare joystick is not the plug-in's";

    scene.pad.unplug();
    scene.frame();
    expectAxesNear(scene.axes(), {0, 0, -1, 0}, "unplugged: centre, throttle idle");
}

TEST(ControllerSdlPad, MappedPadIsThePluginsAndGoesToIdleWhenUnplugged) {
    SdlHubScene scene;
    ASSERT_TRUE(scene.pad.plugIn(test::VirtualPad::Kind::Mapped));
    // A single frame is enough for the source to open the pad and for the hub to detect it, and
    // this frame is within the detection period.
    scene.frame();
    EXPECT_EQ(scene.hub->pluginPadConnected, 2);
    EXPECT_FLOAT_EQ(scene.hub->thrStartVal, 0);
    ASSERT_TRUE(scene.pad.setAxis(2, 0.5f));    // right x: aileron
    ASSERT_TRUE(scene.pad.setAxis(3, -0.5f));   // right y up: elevator up
    ASSERT_TRUE(scene.pad.setAxis(1, -1.0f));   // left y up: full throttle
    ASSERT_TRUE(scene.pad.setAxis(0, -0.25f));  // left x: rudder
    scene.frame();
    expectAxesNear(scene.axes(), {0.5f, 0.5f, 1, -0.25f}, "values follow");

    scene.pad.unplug();
    scene.frame();
    // The idle value for a lost pad is -1 although detection has set `thrStartVal` to 0, so the
    // throttle does not fall back to half travel when the pad is pulled out.
    expectAxesNear(scene.axes(), {0, 0, -1, 0}, "unplugged: centre, throttle idle");
    EXPECT_EQ(scene.hub->pluginPadConnected, 2) << "detection is not repeated";
}

}  // namespace
}  // namespace rcsim
