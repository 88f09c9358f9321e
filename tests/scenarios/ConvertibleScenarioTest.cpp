// The shipped convertible on the shipped airfield: a helicopter with a wing and a propeller. The airfield
// is a plane field, so it starts in plane mode; a mode request made the way the play screen's mode
// buttons make it (the wanted mode's switch to 2, the others to 0) first retracts the plane mode and then
// converts it into a helicopter whose rotor comes up to speed; flown into the ground it breaks up; and it
// runs the same script to the same bit twice.
//
// The model's front is its -x side, its right the +z side and its mast +y.

#include "core/Context.h"
#include "model/ModelControl.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace rcsim::test {
namespace {

constexpr const char* kField = "airfield1";
constexpr const char* kModel = "Convertible";
constexpr int kHeli = 0;
constexpr int kPlane = 1;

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
    // Full collective with full forward cyclic: it lifts, noses over and drives itself into the grass.
    scene.setSticks({0, 1, 1, 0});
    float fastest = 0;
    scene.run(8, [&] { fastest = std::max(fastest, scene.velocity().magnitude()); });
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

}  // namespace
}  // namespace rcsim::test
