// The shipped trainer on the shipped airfield, flown by a small closed-loop pilot that works the hub's sticks
// only: it takes off along the runway, climbs to circuit height, flies a circuit round to the runway and
// lands; flown into the ground it breaks up; the same flight twice is the same to the bit.

#include "contact/BasicGear.h"
#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "model/ModelControl.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "airfield1";
constexpr const char* kModel = "Trainer";
constexpr float kRadToDeg = 57.29578f;
constexpr float kCircuitHeight = 20;  ///< m above the ground
constexpr float kRunwayX = 4;         ///< m, the runway's centre line the model starts on (x = 4, heading +z)

float clamp1(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

/// Degrees folded into -180..180.
float wrap(float degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

/// The model's attitude: its nose is its -x axis, its right wing its +z axis.
struct Attitude {
    float pitch = 0;    ///< degrees, nose above the horizon
    float bank = 0;     ///< degrees, right wing down
    float heading = 0;  ///< degrees, 0 along the world's +z, 90 along +x

    static Attitude of(const pf::Node& root) {
        const pf::Vec3 nose = -root.right();
        const pf::Vec3 wing = root.forward();
        const pf::Vec3 up = root.up();
        return {std::asin(std::clamp(nose.y, -1.0f, 1.0f)) * kRadToDeg, std::atan2(-wing.y, up.y) * kRadToDeg,
                std::atan2(nose.x, nose.z) * kRadToDeg};
    }
};

/// A straight line on the ground: a point and a heading.
struct Line {
    float x = 0;
    float z = 0;
    float heading = 0;  ///< degrees

    /// m, how far p lies to the right of the line.
    float offset(const pf::Vec3& p) const {
        const float h = heading / kRadToDeg;
        return (p.x - x) * std::cos(h) - (p.z - z) * std::sin(h);
    }
    /// m, how far p still has to go along the line to its point.
    float toGo(const pf::Vec3& p) const {
        const float h = heading / kRadToDeg;
        return -((p.x - x) * std::sin(h) + (p.z - z) * std::cos(h));
    }
    /// Degrees to steer to come onto the line and follow it.
    float steer(const pf::Vec3& p) const { return heading - std::clamp(3 * offset(p), -25.0f, 25.0f); }
};

/// A closed-loop pilot: the elevator holds a pitch that gives the wanted climb rate, the ailerons a bank that
/// turns to the wanted heading, the throttle a speed; on the ground the rudder steers the nose wheel. Its
/// circuit is left-handed round the runway and ends on a final approach 10 degrees to the left of the
/// take-off run, down a straight slope; so the heading turns through a little more than 360 degrees.
class Pilot {
public:
    enum class Phase { TakeOff, Circuit, Approach, Flare, Rollout };

    explicit Pilot(ShippedScene& scene) : scene_(scene), restHeight_(scene.groundDistance()) {
        scene.ctx().throttleHold = 0;  // a plane starts with its throttle held
    }

    Phase phase() const { return phase_; }
    /// m, the wheels' height above the ground.
    float height() { return scene_.groundDistance() - restHeight_; }
    bool onWheels() const {
        for (const BasicGear* leg : scene_.model().model.get()->getComponentsInChildren<BasicGear>())
            if (const UniversalWheel* wheel = leg->uw.get(); wheel != nullptr && wheel->contact) return true;
        return false;
    }

    /// Sets the sticks for the next step.
    void fly() {
        const pf::Vec3 p = scene_.position();
        const pf::Vec3 v = scene_.velocity();
        const Attitude a = Attitude::of(*scene_.model().model.get());
        const float h = height();
        const float speed = v.magnitude();
        advance(p, h);

        Sticks sticks;
        float headingWanted = (phase_ == Phase::TakeOff ? kTakeOff : kFinal).steer(p);
        float climbWanted = 0;
        float speedWanted = 13;
        float lowestPitch = -10;  ///< degrees
        switch (phase_) {
            case Phase::TakeOff:
                climbWanted = speed > 11 ? 2 : 0;
                sticks.throttle = 1;
                break;
            case Phase::Circuit:
                headingWanted = bearing(p, kCircuit[waypoint_]);
                climbWanted = std::clamp(0.4f * (kCircuitHeight - h), -2.0f, 2.5f);
                break;
            case Phase::Approach:
                climbWanted = std::clamp(0.5f * (std::max(0.0f, kFinal.toGo(p) * kSlope) - h), -2.5f, 1.0f);
                speedWanted = 11;
                break;
            case Phase::Flare:
                climbWanted = -0.1f - 0.3f * h;
                lowestPitch = 2 - 1.5f * h;  // the nose comes up as the ground comes near
                sticks.throttle = -1;
                break;
            case Phase::Rollout:
                sticks.throttle = -1;
                break;
        }
        if (phase_ == Phase::Circuit || phase_ == Phase::Approach)
            sticks.throttle = clamp1(0.2f + 0.3f * (speedWanted - speed));

        const float turn = wrap(headingWanted - a.heading);
        const bool airborne = phase_ != Phase::Rollout && (phase_ != Phase::TakeOff || h > 0.5f);
        const float bankWanted = airborne ? std::clamp(1.2f * turn, -30.0f, 30.0f) : 0.0f;
        sticks.aileron = clamp1(0.05f * (bankWanted - a.bank) - 0.006f * rate(a.bank, lastBank_));
        sticks.rudder = airborne ? 0.3f * sticks.aileron : clamp1(0.08f * turn);

        if (phase_ == Phase::Rollout || (phase_ == Phase::TakeOff && speed <= 11)) {
            pitchTrim_ = 0;
            elevatorTrim_ = 0;
            sticks.elevator = 0;
        } else {
            const float climbError = climbWanted - v.y;
            pitchTrim_ = std::clamp(pitchTrim_ + 1.5f * climbError * scene_.dt(), -6.0f, 8.0f);
            const float pitchWanted = std::clamp(pitchTrim_ + 5 * climbError, lowestPitch, 14.0f);
            const float pitchError = a.pitch - pitchWanted;
            elevatorTrim_ = std::clamp(elevatorTrim_ + 0.05f * pitchError * scene_.dt(), -0.8f, 0.8f);
            sticks.elevator = clamp1(elevatorTrim_ + 0.08f * pitchError + 0.01f * rate(a.pitch, lastPitch_));
        }
        lastBank_ = a.bank;
        lastPitch_ = a.pitch;
        scene_.setSticks(sticks);
    }

    /// Flies until the phase is reached or the time runs out; each runs after every step.
    bool flyUntil(Phase until, float seconds, const std::function<void()>& each = {}) {
        const long steps = std::lround(seconds / scene_.dt());
        for (long i = 0; i < steps && phase_ != until; ++i) step(each);
        return phase_ == until;
    }
    void flyFor(float seconds, const std::function<void()>& each = {}) {
        const long steps = std::lround(seconds / scene_.dt());
        for (long i = 0; i < steps; ++i) step(each);
    }

private:
    static constexpr Line kTakeOff{kRunwayX, 0, 0};
    static constexpr Line kFinal{kRunwayX, -35, -10};  ///< the approach slope meets the ground at its point
    static constexpr float kSlope = 0.12f;             ///< height per distance of the approach
    /// The circuit's corners at circuit height; the last one is on the final line, 140 m out.
    static constexpr std::array<std::array<float, 2>, 4> kCircuit = {
        {{kRunwayX, 90}, {kRunwayX - 60, 90}, {kRunwayX - 60, -173}, {kRunwayX + 24.3f, -172.9f}}};

    void advance(const pf::Vec3& p, float h) {
        if (phase_ == Phase::TakeOff && h > 5) phase_ = Phase::Circuit;
        if (phase_ == Phase::Circuit && horizontal(p, {kCircuit[waypoint_][0], 0, kCircuit[waypoint_][1]}) < 20) {
            if (++waypoint_ == kCircuit.size()) phase_ = Phase::Approach;
        }
        if (phase_ == Phase::Approach && h < 2.5f && kFinal.toGo(p) < 40) phase_ = Phase::Flare;
        if (phase_ == Phase::Flare && onWheels()) phase_ = Phase::Rollout;
    }

    void step(const std::function<void()>& each) {
        fly();
        scene_.run(scene_.dt());
        if (each) each();
    }
    static float bearing(const pf::Vec3& p, const std::array<float, 2>& to) {
        return std::atan2(to[0] - p.x, to[1] - p.z) * kRadToDeg;
    }
    float rate(float now, float last) const { return wrap(now - last) / scene_.dt(); }

    ShippedScene& scene_;
    float restHeight_;
    Phase phase_ = Phase::TakeOff;
    std::size_t waypoint_ = 0;
    float pitchTrim_ = 0;     ///< degrees of pitch the climb rate has needed so far
    float elevatorTrim_ = 0;  ///< elevator the pitch has needed so far
    float lastBank_ = 0;
    float lastPitch_ = 0;
};

TEST(TrainerScenario, IsBuiltAsAPlaneWithItsSurfacesGearSoundsAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_PLANE);
    EXPECT_EQ(model.modelSubType, ModelControl::MODELSUBTYPE_PLANE);
    EXPECT_EQ(model.modelTransState, 0);
    ASSERT_TRUE(model.props);
    EXPECT_EQ(model.props->size(), 1u);
    ASSERT_TRUE(model.wings);
    EXPECT_EQ(model.wings->size(), 8u) << "two wing halves, two ailerons, tailplane, elevator, fin, rudder";
    EXPECT_EQ(model.model.get()->getComponentsInChildren<BasicGear>().size(), 3u) << "a tricycle gear";
    EXPECT_EQ(model.sound.NUM_BUFFERS, 2) << "the motor loop and the crash one-shot";
    EXPECT_EQ(model.pd.size(), 9u);
    EXPECT_LT(scene.groundDistance(), 0.3f) << "it starts on the ground";
    EXPECT_GT(Attitude::of(*model.model.get()).heading, -5) << "along the runway";
    EXPECT_LT(Attitude::of(*model.model.get()).heading, 5) << "along the runway";
}

TEST(TrainerScenario, TakesOffFliesACircuitAndLands) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    Pilot pilot(scene);
    const pf::Vec3 start = scene.position();
    ModelControl& model = scene.model();

    float highest = 0;
    float turned = 0;
    float lastHeading = Attitude::of(*model.model.get()).heading;
    float nearestAfterTurn = 1e9f;
    const auto track = [&] {
        highest = std::max(highest, pilot.height());
        const float heading = Attitude::of(*model.model.get()).heading;
        turned += wrap(heading - lastHeading);
        lastHeading = heading;
        if (std::fabs(turned) >= 360)
            nearestAfterTurn = std::min(nearestAfterTurn, horizontal(scene.position(), start));
    };
    ASSERT_TRUE(pilot.flyUntil(Pilot::Phase::Circuit, 20, track)) << "it leaves the ground";
    ASSERT_TRUE(pilot.flyUntil(Pilot::Phase::Approach, 90, track)) << "it flies the circuit";
    EXPECT_GT(highest, kCircuitHeight - 1) << "it climbed to circuit height";

    float sinkAtTouchdown = 0;
    ASSERT_TRUE(pilot.flyUntil(Pilot::Phase::Rollout, 40, [&] {
        track();
        sinkAtTouchdown = -scene.velocity().y;
    })) << "it comes down onto its wheels";
    EXPECT_LT(sinkAtTouchdown, 1) << "m/s down at touchdown";
    pilot.flyFor(20, track);  // rolls out
    EXPECT_LT(scene.velocity().magnitude(), 0.1f) << "it comes to rest";
    EXPECT_GE(std::fabs(turned), 360) << "the circuit turns it round";
    EXPECT_LT(nearestAfterTurn, 30) << "back at the start";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
    for (const PartData& part : model.pd) EXPECT_EQ(part.statusFlag, 0.0f) << part.partName;
}

/// The attitude the plane has 0.6 s after the sticks are set, on the climb-out of the same take-off.
Attitude afterHolding(const Sticks& sticks) {
    ShippedScene scene(kField, kModel);
    if (!scene.ready()) return {};
    Pilot pilot(scene);
    pilot.flyUntil(Pilot::Phase::Circuit, 20);
    scene.setSticks(sticks);
    scene.run(0.6f);
    return Attitude::of(*scene.model().model.get());
}

TEST(TrainerScenario, EachStickTurnsThePlaneItsWay) {
    constexpr float kPower = 0.5f;
    const Attitude centred = afterHolding({0, 0, kPower, 0});
    struct Row {
        const char* what;
        Sticks sticks;
        float Attitude::*angle;
        float sense;  ///< +1: the angle grows against the centred sticks, -1: it shrinks
    };
    const std::array<Row, 5> rows = {{
        {"right stick banks right", {0.5f, 0, kPower, 0}, &Attitude::bank, 1},
        {"left stick banks left", {-0.5f, 0, kPower, 0}, &Attitude::bank, -1},
        {"forward stick drops the nose", {0, 0.5f, kPower, 0}, &Attitude::pitch, -1},
        {"back stick raises the nose", {0, -0.5f, kPower, 0}, &Attitude::pitch, 1},
        {"full right rudder yaws right", {0, 0, kPower, 1}, &Attitude::heading, 1},
    }};
    for (const Row& row : rows) {
        const Attitude held = afterHolding(row.sticks);
        EXPECT_GT(row.sense * wrap(held.*row.angle - centred.*row.angle), 3) << row.what;
    }
}

TEST(TrainerScenario, FlownIntoTheGroundAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    Pilot pilot(scene);
    ASSERT_TRUE(pilot.flyUntil(Pilot::Phase::Circuit, 20));
    pilot.flyFor(6);  // climbs on
    ModelControl& model = scene.model();
    ASSERT_EQ(model.modelCrashFlag, 0.0f);
    float fastest = 0;
    scene.setSticks({0, 1, 1, 0});  // full forward stick and full power
    scene.run(8, [&] {
        if (model.modelCrashFlag == 0) fastest = std::max(fastest, scene.velocity().magnitude());
    });
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "the dive is fast enough to be a crash";
    EXPECT_NE(model.modelCrash, 0.0f);
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    EXPECT_NE(model.propCrash, 0.0f) << "the propeller stops";
    for (const PartData& part : model.pd) {
        if (part.pType != 1) continue;  // the propeller stops instead of coming off
        EXPECT_EQ(part.statusFlag, 1.0f) << part.partName << ": a crash at that speed breaks every part";
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the model";
    }
    // Lying on the grass it reports the speed it moves at, none, to the camera, the display and the crash step.
    scene.run(3);
    const pf::Vec3 lying = scene.position();
    EXPECT_LT(scene.fastestSpeedOver(2), 0.5f) << "m/s, lying still after the crash";
    EXPECT_LT(pf::Vec3::distance(scene.position(), lying), 0.3f) << "m moved while lying on the grass";
}

TEST(TrainerScenario, TheSameFlightIsTheSameTrajectoryBitForBit) {
    std::array<std::vector<pf::Vec3>, 2> runs;
    for (auto& trajectory : runs) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        Pilot pilot(scene);
        pilot.flyUntil(Pilot::Phase::Approach, 16, [&] { trajectory.push_back(scene.position()); });
    }
    EXPECT_GT(horizontal(runs[0].front(), runs[0].back()), 50) << "the flight goes somewhere";
    expectSameTrajectory(runs[0], runs[1]);
}

}  // namespace
}  // namespace rcsim::test
