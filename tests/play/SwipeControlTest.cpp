/*
 * Tests the swipe detector and the autopilot that acts on its reports, using scripted input in a
 * play scene. Events pushed into a queue reach the input module at the next frame; the detector
 * turns finger 0's offset from its landing point into a position in screen fractions and reports a
 * direction through getSwipe(). The autopilot turns a report into a timed climb or dive, or into a
 * quarter turn of its target direction, and writes hub channels that the tests read back from the
 * shared Controller. Nothing happens until a frame runs, so each scripted event is followed by
 * one.
 */
#include "play/SwipeControl.h"

#include "core/GameContext.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/io/Log.h"
#include "platform/physics/RigidBody.h"
#include "play/AutoPilot.h"
#include "play/PlayRig.h"
#include "play/WorldControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::test {
namespace {

using pf::InputEvent;
using pf::Vec2;

// A 1000 × 500 screen: 10 pixels across are 1 % of the width, 5 pixels up 1 % of the height.
constexpr int kWidth = 1000;
constexpr int kHeight = 500;
const Vec2 kLanding(500, 250);

/// Events handed to the input module in the next frame, as a backend would.
class EventQueue final : public pf::InputSource {
public:
    std::string_view name() const override { return "test events"; }
    // Applies the events in the order they were pushed and then empties the list, so each one is
    // delivered once.
    void poll(pf::Input& input) override {
        for (const InputEvent& event : pending_) input.apply(event);
        pending_.clear();
    }
    void push(InputEvent event) { pending_.push_back(std::move(event)); }

private:
    std::vector<InputEvent> pending_;
};

/// The play scene with a swipe detector on "Swipe", scripted touches and accelerometer.
struct SwipeRig : PlayRig {
    // Screen size and input source are in place before the detector is created, and the closing
    // frame lets it run once before a test sends touches.
    SwipeRig() {
        EXPECT_TRUE(engine().setScreen({kWidth, kHeight, 100}));
        auto queue = std::make_unique<EventQueue>();
        // Taken before the move: the input module owns the queue from then on, and this plain
        // pointer is only borrowed for pushing events.
        events = queue.get();
        engine().module<pf::Input>()->addSource(std::move(queue));
        swipe = &engine().createNode("Swipe").addComponent<SwipeControl>();
        frame();
    }
    void send(InputEvent event) {
        // One event per frame, so the detector sees each stage of a touch instead of only the last
        // one.
        events->push(std::move(event));
        frame();
    }
    /// Finger 0 lands in the middle and slides by the given screen fractions over two frames.
    void slide(float dx, float dy) {
        send(InputEvent::touchDown(0, kLanding));
        // Both moves are measured from the landing point, not from each other: dx = 0.06 puts the
        // finger at x = 530 and then at 560. The finger stays down afterwards; call lift() to end
        // the touch.
        send(InputEvent::touchMove(0, kLanding + Vec2(dx * kWidth / 2, dy * kHeight / 2)));
        send(InputEvent::touchMove(0, kLanding + Vec2(dx * kWidth, dy * kHeight)));
    }
    void lift() { send(InputEvent::touchUp(0, kLanding)); }

    EventQueue* events = nullptr;
    SwipeControl* swipe = nullptr;
};

// Each row gets a new rig, because a report is given once per touch. The tie rows show that the
// axes are compared as screen fractions and not as pixels: (0.1, 0.1) is 100 pixels across but 50
// up, and still counts as equal.
TEST(SwipeControl, ReportsTheLongerAxisOfASlidePastTheShortestSwipe) {
    struct Row {
        float dx, dy;  ///< screen fractions, y up
        int code;
    };
    const Row rows[] = {
        {0.06f, 0, SwipeControl::RIGHT},    {-0.06f, 0, SwipeControl::LEFT},     {0, 0.06f, SwipeControl::UP},
        {0, -0.06f, SwipeControl::DOWN},    {0.04f, 0, SwipeControl::NONE},      {0, -0.04f, SwipeControl::NONE},
        {0.1f, 0.1f, SwipeControl::UP},     {-0.1f, -0.1f, SwipeControl::DOWN},   // a tie goes to the vertical
        {0.2f, -0.1f, SwipeControl::RIGHT}, {-0.05f, 0.02f, SwipeControl::NONE},  // must exceed the shortest
    };
    for (const Row& row : rows) {
        SwipeRig rig;
        rig.slide(row.dx, row.dy);
        EXPECT_NEAR(rig.swipe->position.x, row.dx, 1e-4f) << row.dx << " " << row.dy;
        EXPECT_NEAR(rig.swipe->position.y, row.dy, 1e-4f) << row.dx << " " << row.dy;
        EXPECT_EQ(rig.swipe->getSwipe(), row.code) << row.dx << " " << row.dy;
    }
}

TEST(SwipeControl, RegistersWithTheGameContextEveryFrame) {
    SwipeRig rig;
    EXPECT_EQ(rig.context().getGX().getSwipeControl().get(), rig.swipe);
    // Clears the registration by hand; the detector must put itself back in the next frame without
    // being created again.
    rig.context().getGX().setSwipeControl({});
    rig.frame();
    EXPECT_EQ(rig.context().getGX().getSwipeControl().get(), rig.swipe);
}

TEST(SwipeControl, ReportsOncePerTouchAndAgainAfterTheFingerLifts) {
    SwipeRig rig;
    rig.slide(0.06f, 0);
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::RIGHT);
    // Reading a swipe uses it up, so a second call for the same touch finds nothing.
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::NONE);
    // 200 pixels down are 0.4 of the height, far past the shortest swipe, so only the rule of one
    // report per touch keeps this from being a DOWN.
    rig.send(InputEvent::touchMove(0, kLanding + Vec2(0, -200)));  // the same touch turns down: still reported
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::NONE);

    rig.lift();
    // One more frame after the lift, so that the detector has settled at zero before the next
    // touch lands.
    rig.frame();
    EXPECT_FALSE(rig.swipe->IsFingerDown());
    EXPECT_EQ(rig.swipe->position, Vec2::zero());
    rig.slide(0.06f, 0);
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::RIGHT);
}

TEST(SwipeControl, ALockedThrottleFreezesPositionAndReportState) {
    SwipeRig rig;
    rig.slide(-0.08f, 0);
    rig.hub().LockThrottle(-1, 1);
    // The finger really lifts here, but the locked detector does not take it in: finger state and
    // position stay as they were for all three frames.
    rig.lift();
    rig.frames(3);
    EXPECT_TRUE(rig.swipe->IsFingerDown());
    EXPECT_NEAR(rig.swipe->position.x, -0.08f, 1e-4f);
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::LEFT);  // not yet reported before the lock

    // A second argument of 0 releases the lock. The next frame then notices that the finger has
    // gone.
    rig.hub().LockThrottle(-0.5f, 0);
    rig.frame();
    EXPECT_FALSE(rig.swipe->IsFingerDown());
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::NONE);
}

TEST(SwipeControl, DeadZoneCutsAndOptionallyRescales) {
    struct Row {
        bool normalize;
        float dx;
        float expected;
    };
    const Row rows[] = {
        {false, 0.05f, 0}, {false, 0.3f, 0.3f}, {true, 0.05f, 0}, {true, 0.3f, (0.3f - 0.1f) / 0.9f}, {true, -1.5f, -1},
    };
    for (const Row& row : rows) {
        SwipeRig rig;
        rig.swipe->deadZone = Vec2(0.1f, 0.1f);
        rig.swipe->normalize = row.normalize;
        rig.slide(row.dx, 0);
        EXPECT_NEAR(rig.swipe->position.x, row.expected, 1e-4f) << row.normalize << " " << row.dx;
    }
}

TEST(SwipeControl, ASecondFingerReanchorsSoNoOffsetBuildsUp) {
    SwipeRig rig;
    rig.slide(0.1f, 0);
    rig.send(InputEvent::touchDown(1, Vec2(100, 100)));
    rig.send(InputEvent::touchMove(1, Vec2(300, 100)));
    // Finger 0 is now 0.3 of the width from where it landed. Measured from there it would be a
    // RIGHT swipe; the second finger has moved the anchor, so the position is zero.
    rig.send(InputEvent::touchMove(0, kLanding + Vec2(300, 0)));
    EXPECT_EQ(rig.swipe->position, Vec2::zero());
    // The first slide was never read, yet it is not reported late: the return to zero has dropped
    // it.
    EXPECT_EQ(rig.swipe->getSwipe(), SwipeControl::NONE);
}

TEST(SwipeControl, OnlyCentringAxesReturnToZero) {
    SwipeRig rig;
    rig.swipe->centerX = false;
    rig.swipe->startX = 0.3f;
    rig.swipe->InitJoystick();
    // InitJoystick() applies startX only to the axis that does not centre itself; y starts at 0.
    EXPECT_EQ(rig.swipe->position, Vec2(0.3f, 0));
    rig.slide(0.2f, 0.2f);
    // Before this call x is 0.2 and not 0.5, so a slide replaces the start value and does not add
    // to it.
    rig.swipe->ResetJoystick();
    EXPECT_NEAR(rig.swipe->position.x, 0.2f, 1e-4f);  // the non-centring axis stays where it was left
    EXPECT_EQ(rig.swipe->position.y, 0);
    EXPECT_EQ(rig.swipe->lastFingerId, -1);
}

/// The course scene: the swipe detector, an idle course world registered with the game context and the
/// autopilot, with the model moving at a given speed.
struct AutoPilotRig : SwipeRig {
    // The swipe rig is complete and has run a frame before this body starts. The closing frame
    // lets the autopilot register with the course world and write its resting channels, which the
    // tests rely on.
    explicit AutoPilotRig(float speed = 5) {
        pf::Node& tiles = engine().createNode("TileManager");
        tiles.setActive(false);  // its course is not built; only its registration matters here
        world = &tiles.addComponent<WorldControl>();
        context().getGX().wc = world->handle<WorldControl>();
        auto& body = model().addComponent<pf::RigidBody>();
        // Without gravity the model keeps the given velocity along +x, so speed and heading are
        // known when the autopilot reads them.
        body.setUseGravity(false);
        body.setVelocity({speed, 0, 0});
        pilot = &engine().createNode("AutoPilot").addComponent<AutoPilot>();
        frame();
    }
    /// What the autopilot or a stick last wrote to hub index i.
    static float channel(int i) { return Controller::shared.ch[static_cast<std::size_t>(i)]; }
    void tilt(float x) { send(InputEvent::accelerated({x, 0, -1})); }

    WorldControl* world = nullptr;
    AutoPilot* pilot = nullptr;
};

// Control source 2 is the tilt mode. There the tilt is multiplied by 1.5 and limited to 1: 0.5 g
// gives 0.75, and 0.8 g would give 1.2 but gives 1. With source 0 the stick's 0.25 must survive.
TEST(AutoPilot, TiltSteersTheAileronOnlyInTiltMode) {
    struct Row {
        float source;
        float tiltX;  ///< g
        float aileron;
    };
    const Row rows[] = {{2, 0.5f, 0.75f}, {2, 0.8f, 1}, {2, -0.4f, -0.6f}, {0, 0.5f, 0.25f}};
    for (const Row& row : rows) {
        AutoPilotRig rig;
        rig.context().getGX().setControlSource(row.source);
        rig.hub().setAxis(1, 0.25f);  // what the right stick left there
        rig.tilt(row.tiltX);
        EXPECT_NEAR(AutoPilotRig::channel(1), row.aileron, 1e-5f) << row.source << " " << row.tiltX;
    }
}

TEST(AutoPilot, WritesTheElevatorOnlyWhileADiveRunsOrInTiltMode) {
    constexpr float kStick = 0.6f;  // the right stick's elevator
    struct Row {
        float source;
        float diveTime;  ///< s left when the frame starts
        float elevator;
    };
    const Row rows[] = {
        {0, 0, kStick},                     // no dive: the stick keeps the elevator
        {0, 1, 0.1f},                       // the first half of a dive holds it
        {2, 0, 0},                          // tilt mode: the stick does not write it, the autopilot levels it
        {2, 1, 0.1f},   {0, 0.3f, kStick},  // the dive's second half eases channel 7 and leaves the elevator
    };
    for (const Row& row : rows) {
        AutoPilotRig rig;
        rig.context().getGX().setControlSource(row.source);
        // A dive lasts 1 s and is split at 0.5 s, so 1 starts in the first half and 0.3 in the
        // second.
        rig.pilot->diveTime = row.diveTime;
        rig.hub().setAxis(2, kStick);
        rig.frame();
        EXPECT_NEAR(AutoPilotRig::channel(2), row.elevator, 1e-6f) << row.source << " " << row.diveTime;
    }
}

TEST(AutoPilot, DiveAndClimbCommandsFollowTheirTimers) {
    AutoPilotRig rig;
    EXPECT_EQ(AutoPilotRig::channel(6), -1);  // nothing started: both commands rest
    EXPECT_EQ(AutoPilotRig::channel(7), -1);

    rig.pilot->diveTime = 1;
    rig.pilot->flyTime = 1;
    rig.frame();
    EXPECT_EQ(AutoPilotRig::channel(7), 1);
    EXPECT_NEAR(AutoPilotRig::channel(6), 0.4f, 1e-6f);

    rig.pilot->diveTime = 0.3f;
    rig.frame();
    EXPECT_GT(rig.pilot->diveTime, 0);
    // The expected value is worked out from the time left after the frame, so the test need not
    // know how many physics steps the frame took. The line runs from 1 at 0.5 s down to -1 at 0 s;
    // with 0.3 s left it is 0.2.
    EXPECT_NEAR(AutoPilotRig::channel(7), 2 * rig.pilot->diveTime / 0.5f - 1, 1e-5f);

    // The climb's second half: one step of the fixed step from 1.5 steps left.
    const float step = rig.engine().time().fixedDeltaTime();
    rig.pilot->flyTime = 1.5f * step;
    // A direct call takes exactly one step. 1.5 steps less one leaves 0.5, and 0.5 / 0.75 - 1 is
    // about -0.33 whatever the step length.
    rig.pilot->fixedUpdate();
    EXPECT_NEAR(AutoPilotRig::channel(6), (0.5f * step) / (0.75f * step) - 1, 1e-4f);
}

TEST(AutoPilot, HoldsOffWithoutItsPreconditions) {
    struct Row {
        std::string what;
        bool world;
        bool swipe;
        float speed;
        bool registered;
    };
    const Row rows[] = {
        {"all there", true, true, 5, true},
        {"slow model", true, true, 0.5f, true},
        {"no course world", false, true, 5, false},
        {"no swipe detector", true, false, 5, false},
    };
    for (const Row& row : rows) {
        AutoPilotRig rig(row.speed);
        // The rig's own frames have already registered the autopilot; this clears it, so that the
        // check at the end tells whether the tested frame registered it again.
        rig.world->setAutoPilot(nullptr);
        if (!row.world) rig.context().getGX().wc = {};
        // An active detector registers itself every frame, so clearing its handle is not enough:
        // the node has to be switched off too.
        if (!row.swipe) rig.swipe->node().setActive(false);
        rig.context().getGX().setSwipeControl(row.swipe ? rig.swipe->handle<SwipeControl>()
                                                        : pf::Handle<SwipeControl>());
        // 0.5 is a marker. An acting autopilot overwrites it with the resting -1; one that holds
        // off leaves it alone.
        rig.hub().setAxis(7, 0.5f);
        rig.frame();
        // A slow model stops the autopilot from acting but not from registering, so the two
        // results are checked separately.
        const bool acts = row.world && row.swipe && row.speed >= 1;
        EXPECT_EQ(AutoPilotRig::channel(7), acts ? -1 : 0.5f) << row.what;
        EXPECT_EQ(rig.world->getAutoPilot() == rig.pilot, row.registered) << row.what;
    }
}

// A right swipe adds one to dirInd and a left swipe takes one off, each turning the target by 90
// degrees. dirInd is not wrapped: four rights leave it at 4 while toDir() is back at +x.
TEST(AutoPilot, ASwipeStartsACommandOrTurnsTheTarget) {
    enum class Touches { Separate, OneTouch, ThrottleLocked };
    const Vec2 up(0, 0.1f), down(0, -0.3f), right(0.1f, 0), left(-0.3f, 0);
    struct Row {
        std::string what;
        std::vector<Vec2> swipes;  ///< offsets from the landing, screen fractions
        Touches touches;
        int reports;  ///< "get swipe=" lines
        bool climbs;
        bool dives;
        int dirInd;
        pf::Vec3 toDir;
    };
    const Row rows[] = {
        {"up", {up}, Touches::Separate, 1, true, false, 0, {1, 0, 0}},
        {"down", {down}, Touches::Separate, 1, false, true, 0, {1, 0, 0}},
        {"right", {right}, Touches::Separate, 1, false, false, 1, {0, 0, -1}},
        {"left", {left}, Touches::Separate, 1, false, false, -1, {0, 0, 1}},
        {"four rights come round", {right, right, right, right}, Touches::Separate, 4, false, false, 4, {1, 0, 0}},
        {"right then left", {right, left}, Touches::Separate, 2, false, false, 0, {1, 0, 0}},
        {"too short", {Vec2(0.03f, 0)}, Touches::Separate, 0, false, false, 0, {1, 0, 0}},
        {"up then down in one touch", {up, down}, Touches::OneTouch, 1, true, false, 0, {1, 0, 0}},
        {"right then left in one touch", {right, left}, Touches::OneTouch, 1, false, false, 1, {0, 0, -1}},
        {"up with the throttle locked", {up}, Touches::ThrottleLocked, 0, false, false, 0, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        AutoPilotRig rig;
        // Capturing starts after the rig is built, so only log lines from the scripted touches are
        // counted.
        pf::LogCapture log;
        if (row.touches == Touches::ThrottleLocked) rig.hub().LockThrottle(-1, 1);
        for (const Vec2& swipe : row.swipes) {
            if (row.touches == Touches::OneTouch) {
                // Lands once and keeps the finger down for the following offsets, which are still
                // measured from the landing point. The later swipe in such a row must therefore go
                // unreported.
                if (!rig.swipe->IsFingerDown()) rig.send(InputEvent::touchDown(0, kLanding));
                rig.send(InputEvent::touchMove(0, kLanding + Vec2(swipe.x * kWidth, swipe.y * kHeight)));
                rig.frame();
            } else {
                rig.slide(swipe.x, swipe.y);
                // An extra frame gives the autopilot's physics step time to read the swipe before
                // the finger lifts and the position returns to zero.
                rig.frame();
                rig.lift();
                rig.frame();
            }
        }
        EXPECT_EQ(log.count("get swipe="), row.reports) << row.what;
        // The exact values can be expected because only a few frames have passed since the swipe,
        // well inside the half second for which a command is held.
        EXPECT_EQ(AutoPilotRig::channel(6), row.climbs ? 0.4f : -1.0f) << row.what;
        EXPECT_EQ(AutoPilotRig::channel(7), row.dives ? 1.0f : -1.0f) << row.what;
        EXPECT_EQ(rig.pilot->dirInd, row.dirInd) << row.what;
        const pf::Vec3 toDir = rig.pilot->toDir();
        EXPECT_NEAR(toDir.x, row.toDir.x, 1e-5f) << row.what;
        EXPECT_NEAR(toDir.y, row.toDir.y, 1e-5f) << row.what;
        EXPECT_NEAR(toDir.z, row.toDir.z, 1e-5f) << row.what;
    }
}

TEST(AutoPilot, ASwipeHoldsItsCommandForHalfASecondAndIsAtRestAfterOne) {
    constexpr float kStick = 0.6f;  // what the right stick writes to the elevator index every frame
    struct Row {
        std::string what;
        float dy;
        int channel;
        float hold;
        float elevatorWhileHeld;
        bool easesInTheSecondHalf;
    };
    const Row rows[] = {
        {"climb", 0.1f, 6, 0.4f, kStick, false},
        {"dive", -0.1f, 7, 1.0f, 0.1f, true},
    };
    for (const Row& row : rows) {
        AutoPilotRig rig;
        // The finger is never lifted, and a touch reports only once, so the command is not started
        // again during the 70 frames.
        rig.slide(0, row.dy);  // read at the next frame's first physics step
        float last = row.hold;
        for (int frame = 1; frame <= 70; ++frame) {
            // Written again before every frame, so that the elevator read afterwards shows whether
            // the autopilot replaced it in that very frame.
            rig.hub().setAxis(2, kStick);
            rig.frame();
            const float value = AutoPilotRig::channel(row.channel);
            const float elevator = AutoPilotRig::channel(2);
            const std::string at = row.what + " frame " + std::to_string(frame);
            // Frames run at 60 per second. The changes fall near frames 30 and 60, and a few
            // frames around each go unchecked, so the test does not depend on the exact step at
            // which a phase ends.
            if (frame <= 28) {  // up to 0.47 s
                EXPECT_EQ(value, row.hold) << at;
                EXPECT_NEAR(elevator, row.elevatorWhileHeld, 1e-6f) << at;
            } else if (frame >= 33 && frame <= 57 && row.easesInTheSecondHalf) {  // 0.55 s to 0.95 s
                EXPECT_LT(value, last) << at;
                EXPECT_GT(value, -1.0f) << at;
                EXPECT_EQ(elevator, kStick) << at;
            } else if (frame >= 62) {  // from 1.03 s
                EXPECT_EQ(value, -1.0f) << at;
                EXPECT_EQ(elevator, kStick) << at;
            }
            // Updated in the unchecked frames too, so the falling check compares each frame with
            // the one directly before it.
            last = value;
        }
    }
}

}  // namespace
}  // namespace rcsim::test
