// The shipped convertible on the shipped airfield: a helicopter with a wing and a propeller. The airfield
// is a plane field, so it starts in plane mode; a mode request made the way the play screen's mode
// buttons make it (the wanted mode's switch to 2, the others to 0) first retracts the plane mode and then
// converts it into a helicopter whose rotor comes up to speed; as a helicopter it holds its height; in
// plane mode its propeller follows the throttle stick; it changes helicopter -> plane -> helicopter in
// flight without touching the ground; flown into the ground it breaks up; and it runs the same script to
// the same bit twice.
//
// The model's front is its -x side, its right the +z side and its mast +y.

#include "aero/PhysicsMainRotor.h"
#include "aero/PhysicsProp.h"
#include "core/Context.h"
#include "model/ModelControl.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "airfield1";
constexpr const char* kModel = "Convertible";
constexpr int kHeli = 0;
constexpr int kPlane = 1;

/// Runs whole steps, calling each (if any) after every step, until done() holds, at most seconds. False
/// when the time ran out first.
bool runUntil(ShippedScene& scene, float seconds, const std::function<void()>& each,
              const std::function<bool()>& done) {
    for (float t = 0; t < seconds; t += scene.dt()) {
        if (done()) return true;
        scene.run(scene.dt(), each);
    }
    return done();
}

/// Requests a mode as the play screen's mode button does: its switch to 2, the other mode switches to 0,
/// the throttle hold off and idle-up on for the plane.
void requestMode(ShippedScene& scene, int mode) {
    ModelControl& model = scene.model();
    model.transHeliSwitch = mode == kHeli ? 2.0f : 0.0f;
    model.transPlaneSwitch = mode == kPlane ? 2.0f : 0.0f;
    model.transBoatSwitch = model.transCarSwitch = model.transDroneSwitch = 0;
    scene.ctx().throttleHold = 0;
    scene.ctx().idleUp = mode == kPlane ? 1.0f : 0.0f;
}

TEST(ConvertibleScenario, IsBuiltAsAConvertibleWithRotorsPropellerSoundsAndBreakableParts) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    EXPECT_EQ(model.modelType, ModelControl::MODELTYPE_HELI);
    EXPECT_EQ(model.modelTransCapab, 3) << "helicopter and plane modes";
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_PLANE)) << "the airfield is a plane field";
    EXPECT_EQ(model.transPlaneSwitch, 1.0f);
    EXPECT_EQ(model.transHeliSwitch, 0.0f);
    ASSERT_TRUE(model.mainrots && model.tailrots && model.props && model.motors);
    EXPECT_EQ(model.mainrots->size(), 1u);
    EXPECT_EQ(model.tailrots->size(), 1u);
    EXPECT_EQ(model.props->size(), 1u) << "the plane's propeller";
    EXPECT_EQ(model.motors->size(), 2u) << "the rotor's motor and the propeller's";
    EXPECT_EQ(model.sound.NUM_BUFFERS, 13) << "the helicopter set and a loop and one-shot for each mode";
    EXPECT_EQ(model.pd.size(), 16u);
}

TEST(ConvertibleScenario, AHelicopterRequestRetractsThePlaneFirstThenSpinsUpTheRotor) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    scene.setSticks({0, 0, -1, 0});
    scene.run(6);
    ASSERT_EQ(model.transPlaneConv, 1.0f) << "the plane mode came in on the plane field";
    requestMode(scene, kHeli);
    scene.run(2);
    EXPECT_EQ(model.transHeliSwitch, 2.0f) << "the request waits while the plane retracts";
    EXPECT_LT(model.transPlaneConv, 1.0f);
    EXPECT_EQ(model.transHeliConv, 0.0f);
    scene.run(4);
    EXPECT_EQ(model.transPlaneConv, 0.0f);
    EXPECT_EQ(model.transHeliSwitch, 1.0f) << "accepted once the plane is fully retracted";
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_HELI));
    EXPECT_GT(model.transHeliConv, 0.0f);
    scene.run(7);
    EXPECT_EQ(model.transHeliConv, 1.0f);
    EXPECT_EQ(model.transHeliEngine, 1.0f);
    EXPECT_GT(model.rpm, 0.9f) << "the rotor is up to speed";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
}

TEST(ConvertibleScenario, FlownIntoTheGroundAtSpeedItCrashesAndPartsBreakOff) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    requestMode(scene, kHeli);
    scene.setSticks({0, 0, -1, 0});
    scene.run(14);
    ASSERT_EQ(model.transHeliEngine, 1.0f);
    // A forward climb, then full forward cyclic with the fastest descent the height hold asks for: it noses
    // over and drives itself into the grass.
    scene.setSticks({0, 0.3f, 1, 0});
    scene.run(12);
    ASSERT_GT(scene.groundDistance(), 15);
    scene.setSticks({0, 1, -1, 0});
    float fastest = 0;
    scene.run(8, [&] {
        if (!scene.crashed()) fastest = std::max(fastest, scene.velocity().magnitude());
    });
    EXPECT_GT(fastest, model.maxPartsCrashSpeed * 1.3f) << "fast enough to be a crash";
    EXPECT_NE(model.modelCrash, 0.0f);
    EXPECT_EQ(model.modelCrashFlag, 1.0f);
    long broken = 0;
    for (const PartData& part : model.pd) {
        if (part.pType != 1) continue;  // the rotors and the propeller raise their flags instead of coming off
        EXPECT_EQ(part.statusFlag, 1.0f) << part.partName;
        const pf::Node* node = part.go.get();
        ASSERT_NE(node, nullptr) << part.partName;
        EXPECT_FALSE(node->isChildOf(*model.model.get())) << part.partName << " came off the model";
        ++broken;
    }
    EXPECT_EQ(broken, 13);
    // Lying on the grass it reports the speed it moves at, none, to the camera, the display and the crash step.
    scene.run(3);
    const pf::Vec3 lying = scene.position();
    EXPECT_LT(scene.fastestSpeedOver(2), 0.5f) << "m/s, lying still after the crash";
    EXPECT_LT(pf::Vec3::distance(scene.position(), lying), 0.3f) << "m moved while lying on the grass";
}

TEST(ConvertibleScenario, TheSameScriptRunsTheSameTrajectoryBitForBit) {
    const std::vector<StickStep> script = {{14, {0, 0, -1, 0}}, {2, {0, 0, 1, 0}}, {1, {0.3f, 0.2f, 1, 0.2f}}};
    std::vector<std::vector<pf::Vec3>> runs;
    for (int run = 0; run < 2; ++run) {
        ShippedScene scene(kField, kModel);
        ASSERT_TRUE(scene.ready());
        requestMode(scene, kHeli);
        runs.push_back(scene.fly(script));
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_GT(runs[0].back().y - runs[0].front().y, 0.2f) << "the script lifts the model";
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        ASSERT_EQ(runs[0][i].x, runs[1][i].x) << "step " << i;
        ASSERT_EQ(runs[0][i].y, runs[1][i].y) << "step " << i;
        ASSERT_EQ(runs[0][i].z, runs[1][i].z) << "step " << i;
    }
}

TEST(ConvertibleScenario, AsAHelicopterItHoldsItsHeightWithinAMetreForTwentySeconds) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    requestMode(scene, kHeli);
    scene.setSticks({0, 0, -1, 0});
    ASSERT_TRUE(runUntil(scene, 8, {}, [&] { return model.rpm > 0.9f; })) << "the rotor comes up to speed";
    scene.setSticks({0, 0, 0.3f, 0});  // a climb of about 1.3 m/s under the height hold
    ASSERT_TRUE(runUntil(scene, 10, {}, [&] { return scene.groundDistance() >= 3; }));
    scene.setSticks({});
    scene.run(5);  // the climb's overshoot dies away
    const float held = scene.groundDistance();
    float lowest = held;
    float highest = held;
    scene.run(20, [&] {
        lowest = std::min(lowest, scene.groundDistance());
        highest = std::max(highest, scene.groundDistance());
    });
    EXPECT_GT(held, 2.5f);
    EXPECT_GT(lowest, held - 1);
    EXPECT_LT(highest, held + 1);
    EXPECT_LT(scene.velocity().magnitude(), 1) << "it hovers";
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_HELI));
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
}

TEST(ConvertibleScenario, InPlaneModeThePropellerFollowsTheThrottleStickAndPullsItAlong) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    const PhysicsProp& propeller = *(*model.props)[0];
    requestMode(scene, kPlane);  // throttle hold off: the receiver's height hold now gives full throttle
    scene.setSticks({0, 0, -1, 0});
    scene.run(6);
    ASSERT_EQ(model.transPlaneEngine, 1.0f);
    const pf::Vec3 start = scene.position();
    EXPECT_LT(propeller.propRPM, 0.1f * propeller.propMaxRPM) << "idles with the stick down";
    EXPECT_LT(horizontal(scene.position(), start), 0.1f);

    const pf::Vec3 nose = model.model.get()->transformDirection({-1, 0, 0});
    scene.setSticks({0, 0, 1, 0});
    scene.run(4);
    EXPECT_GT(propeller.propRPM, 0.85f * propeller.propMaxRPM) << "full power with the stick up";
    EXPECT_GT(propeller.propThrust, 5) << "newtons";
    const pf::Vec3 moved = scene.position() - start;
    EXPECT_GT(moved.x * nose.x + moved.z * nose.z, 3) << "it slides forward on its skids";
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
}

/// What the in-flight change watches at every step: the lowest height, the crash flag, and the propeller,
/// which must not run away while its mode is off.
struct FlightWatch {
    ShippedScene& scene;
    float lowest = 1e9f;
    float fastestPropeller = 0;
    bool crashed = false;

    void operator()() {
        lowest = std::min(lowest, scene.groundDistance());
        fastestPropeller = std::max(fastestPropeller, std::fabs((*scene.model().props)[0]->propRPM));
        crashed = crashed || scene.crashed();
    }
};

/// Requests the mode with the lead sticks for the first two seconds and the sticks after them; runs until
/// its switch is accepted (1), checking at that step that the other mode is fully retracted, and then
/// until its conversion is complete.
void changeTo(ShippedScene& scene, int mode, const Sticks& lead, const Sticks& sticks, FlightWatch& watch) {
    ModelControl& model = scene.model();
    const float& modeSwitch = mode == kHeli ? model.transHeliSwitch : model.transPlaneSwitch;
    const float& progress = mode == kHeli ? model.transHeliConv : model.transPlaneConv;
    const float& other = mode == kHeli ? model.transPlaneConv : model.transHeliConv;
    requestMode(scene, mode);
    scene.setSticks(lead);
    scene.run(2, std::ref(watch));
    EXPECT_EQ(modeSwitch, 2.0f) << "the request waits while the other mode retracts";
    EXPECT_GT(other, 0.0f);
    scene.setSticks(sticks);
    ASSERT_TRUE(runUntil(scene, 8, std::ref(watch), [&] { return modeSwitch == 1; }));
    EXPECT_EQ(other, 0.0f) << "accepted only once the other mode is fully retracted";
    EXPECT_LT(progress, 0.01f);
    ASSERT_TRUE(runUntil(scene, 8, std::ref(watch), [&] { return progress == 1; }));
}

TEST(ConvertibleScenario, ChangesHelicopterToPlaneToHelicopterInFlightWithoutACrash) {
    ShippedScene scene(kField, kModel);
    ASSERT_TRUE(scene.ready());
    ModelControl& model = scene.model();
    const PhysicsProp& propeller = *(*model.props)[0];
    const PhysicsMainRotor& rotor = *(*model.mainrots)[0];
    FlightWatch watch{scene};

    // Take off as a helicopter and climb forward to 40 m, then gather speed level.
    requestMode(scene, kHeli);
    scene.setSticks({0, 0, -1, 0});
    ASSERT_TRUE(runUntil(scene, 8, {}, [&] { return model.rpm > 0.9f; }));
    scene.setSticks({0, 0, 1, 0});
    scene.run(3, std::ref(watch));
    scene.setSticks({0, 0.6f, 1, 0});
    ASSERT_TRUE(runUntil(scene, 40, std::ref(watch), [&] { return scene.groundDistance() >= 40; }));
    scene.setSticks({0, 0.6f, 0, 0});
    scene.run(5, std::ref(watch));
    EXPECT_GT(horizontal(scene.velocity(), {}), 5) << "m/s, flying forward";
    watch.lowest = 1e9f;

    // Helicopter -> plane: the nose stays down while the rotor winds down, then full throttle on the wing.
    ASSERT_NO_FATAL_FAILURE(changeTo(scene, kPlane, {0, 0.6f, 0, 0}, {0, 0, 1, 0}, watch));
    scene.setSticks({0, 0, 0.6f, 0});
    scene.run(10, std::ref(watch));
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_PLANE));
    EXPECT_EQ(rotor.propRPM, 0.0f) << "the rotor is parked";
    EXPECT_GT(propeller.propRPM, 0.5f * propeller.propMaxRPM);
    EXPECT_GT(horizontal(scene.velocity(), {}), 8) << "m/s, flying on the wing";
    EXPECT_GT(scene.velocity().y, -1) << "m/s, not sinking";

    // Plane -> helicopter at full throttle: the propeller pulls while it retracts, the rotor comes in.
    ASSERT_NO_FATAL_FAILURE(changeTo(scene, kHeli, {0, 0, 1, 0}, {0, 0, 1, 0}, watch));
    EXPECT_EQ(model.modelTransState, static_cast<int>(ModelControl::T_STATE_HELI));
    EXPECT_GT(watch.lowest, 3) << "m above the ground during the changes";

    // Then it hovers on the height hold.
    scene.setSticks({});
    scene.run(10, std::ref(watch));
    const float held = scene.groundDistance();
    float lowest = held;
    float highest = held;
    scene.run(10, [&] {
        watch();
        lowest = std::min(lowest, scene.groundDistance());
        highest = std::max(highest, scene.groundDistance());
    });
    EXPECT_GT(lowest, held - 1);
    EXPECT_LT(highest, held + 1);
    EXPECT_LT(scene.velocity().magnitude(), 1) << "it hovers";
    EXPECT_GT(model.rpm, 0.9f);
    EXPECT_EQ(propeller.propRPM, 0.0f);
    EXPECT_FALSE(watch.crashed);
    EXPECT_EQ(model.modelCrashFlag, 0.0f);
    EXPECT_LT(watch.fastestPropeller, 1.1f * propeller.propMaxRPM) << "the idle propeller never ran away";
}

}  // namespace
}  // namespace rcsim::test
