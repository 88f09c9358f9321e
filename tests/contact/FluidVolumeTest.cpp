/*
 * Runs water volumes in a small physics simulation and checks where their surface lies, which
 * messages passing colliders cause, and how unusable values and the shipped prefabs are handled.
 * makeWater() builds a trigger box with a volume, bodies fall from above it, and a WaterListener
 * higher up in their node tree records the messages in the order they arrive. The message tests
 * build the whole scene first, then simulate, then read that record.
 */
#include "contact/FluidVolume.h"

#include "core/CoreComponents.h"
#include "platform/io/Log.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/SimTestContext.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::test::SimTestContext;

/// A water object: a trigger box of the given size whose top is at y = top, with its volume.
FluidVolume& makeWater(SimTestContext& sim, const std::string& name, float top, const pf::Vec3& size) {
    pf::Node& node = sim.engine.createNode(name);
    // The node sits at the centre of its box, half a height below the top: top 0 and height 1 give
    // y = -0.5, so the water spans -1 to 0.
    node.setPosition({0, top - size.y * 0.5f, 0});
    // The box goes on before the volume, so the collider is already there whenever the volume
    // looks for it.
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    return node.addComponent<FluidVolume>();
}

/// Writes down every water message that reaches its node.
class WaterListener final : public pf::Cloneable<WaterListener> {
public:
    struct Heard {
        std::string message;
        FluidVolume* volume;
        pf::Collider* collider;
    };
    std::vector<Heard> heard;

    void awake() override {
        // The callbacks capture name by value; it points at a string literal, so it stays valid
        // after the loop has ended.
        for (const char* name : {"OnFluidVolumeEnter", "OnFluidVolumeStay", "OnFluidVolumeExit"})
            registerMessage(name, [this, name](const std::any& argument) {
                const FluidVolumeMessage* message = FluidVolumeMessage::of(argument);
                // A failed ASSERT returns from this callback only: the failure is reported, no
                // entry is added, and the test itself carries on.
                ASSERT_NE(message, nullptr);
                heard.push_back({name, message->fluidVolume, message->collider});
            });
    }
    int count(const std::string& message) const {
        int n = 0;
        for (const Heard& entry : heard) n += entry.message == message ? 1 : 0;
        return n;
    }
};

/// A volume whose wave stands at its crest everywhere.
class CrestVolume final : public pf::Cloneable<CrestVolume, FluidVolume> {
public:
    // With a wave value of 1 the amplitude is added back in full: top 0, minus amplitude 0.5, plus
    // 0.5 * 1, gives a surface at 0.
    float WaveFunction(const pf::Vec3& /*worldPoint*/) const override { return 1; }
};

TEST(FluidVolume, SurfaceAndDepthFollowTheTopOfTheBoxAndTheWaves) {
    struct Row {
        const char* what;
        bool crest;
        float amplitude;
        float expectedSurface;
        float expectedDepth;
    };
    // The box is 2 m deep with its top at 0.
    const std::vector<Row> rows = {
        {"flat water: the top of the box", false, 0, 0, 2},
        // Without a wave function the surface sits one amplitude below the top.
        {"amplitude without waves", false, 0.5f, -0.5f, 1.5f},
        {"a crest everywhere lifts it back to the top", true, 0.5f, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        pf::Node& node = sim.engine.createNode("Water");
        // Half the height of 2 below zero, so the box spans -2 to 0.
        node.setPosition({0, -1, 0});
        auto& box = node.addComponent<pf::BoxCollider>();
        box.setSize({10, 2, 10});
        box.setTrigger(true);
        // Both branches end as a FluidVolume&, so the checks below are the same for either type
        // and the crest takes effect through the virtual WaveFunction.
        FluidVolume& volume =
            row.crest ? static_cast<FluidVolume&>(node.addComponent<CrestVolume>()) : node.addComponent<FluidVolume>();
        volume.setWaveAmplitude(row.amplitude);
        // The point's height of 5 does not enter the results. Its x and z are kept, and the depth
        // runs from the surface to the bottom of the box: in the second row -0.5 - (-2) = 1.5.
        const pf::Vec3 point{3, 5, -4};
        const pf::Vec3 surface = volume.ProjectPointOntoSurface(point);
        EXPECT_FLOAT_EQ(surface.x, 3);
        EXPECT_NEAR(surface.y, row.expectedSurface, 1e-4f);
        EXPECT_FLOAT_EQ(surface.z, -4);
        EXPECT_NEAR(volume.RelativeHeightAtPoint(point), row.expectedDepth, 1e-4f);
    }
}

TEST(FluidVolume, WithoutAColliderThereIsNoWater) {
    SimTestContext sim;
    // Capturing starts before the volume exists, so the message is caught whether it is logged on
    // adding the component or during the step.
    pf::LogCapture log;
    auto& volume = sim.engine.createNode("Dry").addComponent<FluidVolume>();
    sim.step();
    EXPECT_TRUE(log.contains("no collider"));
    // A missing collider gives a depth of zero, so callers can still ask such a volume.
    EXPECT_FLOAT_EQ(volume.RelativeHeightAtPoint({0, 0, 0}), 0);
}

TEST(FluidVolume, KeepsItsObjectOnTheWaterLayer) {
    SimTestContext sim;
    FluidVolume& volume = makeWater(sim, "Water", 0, {10, 2, 10});
    // makeWater() sets no layer and no step has run yet, so the volume itself must have put its
    // node there.
    EXPECT_EQ(volume.node().layer(), FluidVolume::kWaterLayer);  // from the first physics step on
    // Moved off it, it is back there by the next frame.
    volume.node().setLayer(0);
    sim.step();
    EXPECT_EQ(volume.node().layer(), FluidVolume::kWaterLayer);
}

TEST(FluidVolume, APassingColliderTellsItsTreeOnceOnEnterAndExitAndEveryStepBetween) {
    SimTestContext sim;
    FluidVolume& volume = makeWater(sim, "Water", 0, {10, 1, 10});
    // A ball on a child node of the falling body; the listener sits on the body's parent.
    pf::Node& model = sim.engine.createNode("Model");
    auto& listener = model.addComponent<WaterListener>();
    pf::Node& hull = sim.engine.createNode("Hull", &model);
    // The ball starts 2 m above the surface with radius 0.1, so it touches the water after falling
    // 1.9 m and leaves the 1 m layer after 3.1 m. In free fall that is at about 0.62 s and 0.80 s,
    // well inside the 1.5 s simulated.
    hull.setPosition({0, 2, 0});
    hull.addComponent<pf::RigidBody>();
    pf::Node& ball = sim.engine.createNode("Ball", &hull);
    auto& sphere = ball.addComponent<pf::SphereCollider>();
    sphere.setRadius(0.1f);
    sim.simulate(1.5f);  // falls about 11 m: through the 1 m of water and out below
    // Proves that the body came out below the water; otherwise the exit count would say nothing.
    ASSERT_LT(hull.position().y, -2);
    EXPECT_EQ(listener.count("OnFluidVolumeEnter"), 1);
    EXPECT_EQ(listener.count("OnFluidVolumeExit"), 1);
    EXPECT_GE(listener.count("OnFluidVolumeStay"), 1);
    // Stops the test here if nothing was heard, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.front().message, "OnFluidVolumeEnter");
    EXPECT_EQ(listener.heard.back().message, "OnFluidVolumeExit");
    for (const auto& entry : listener.heard) {
        EXPECT_EQ(entry.volume, &volume);
        // The message names the collider that touched the water, which sits on the child node, not
        // on the node with the rigid body.
        EXPECT_EQ(entry.collider, &sphere);
    }
}

TEST(FluidVolume, ADisabledVolumeSendsNothing) {
    SimTestContext sim;
    FluidVolume& volume = makeWater(sim, "Water", 0, {10, 1, 10});
    // Switched off before the first simulated step, so the ball never meets an enabled volume.
    volume.setEnabled(false);
    pf::Node& model = sim.engine.createNode("Model");
    auto& listener = model.addComponent<WaterListener>();
    pf::Node& ball = sim.engine.createNode("Ball", &model);
    ball.setPosition({0, 2, 0});
    ball.addComponent<pf::SphereCollider>().setRadius(0.1f);
    ball.addComponent<pf::RigidBody>();
    sim.simulate(1.5f);
    // The ball must really have crossed the water, or an empty record would prove nothing.
    ASSERT_LT(ball.position().y, -2);
    EXPECT_TRUE(listener.heard.empty());
}

TEST(FluidVolume, ValuesThatAreNotFiniteAreRefused) {
    SimTestContext sim;
    FluidVolume& volume = makeWater(sim, "Water", 0, {10, 1, 10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    pf::LogCapture log;
    volume.setDensity(nan);
    volume.setWaveAmplitude(inf);
    volume.setRigidbodyDrag(-inf);
    volume.setRigidbodyAngularDrag(nan);
    // Nothing else sets these values, so a refused call leaves the defaults. A stored NaN would
    // fail here, because it compares unequal to everything.
    EXPECT_FLOAT_EQ(volume.density(), 1000);
    EXPECT_FLOAT_EQ(volume.waveAmplitude(), 0);
    EXPECT_FLOAT_EQ(volume.rigidbodyDrag(), 1);
    EXPECT_FLOAT_EQ(volume.rigidbodyAngularDrag(), 1);
    // One message for each of the four refused calls.
    EXPECT_EQ(log.count("not a finite number"), 4);
}

// Each prefab must hold exactly one volume, on the water layer and with a trigger collider. The
// node marks the surface here, not the centre of the box as in makeWater(), so the surface is
// expected at the node's own height.
TEST(FluidVolume, TheShippedWaterObjectsHoldWater) {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    // Without the environment variable the test fails here, before a path is built from a null
    // pointer, which would be undefined.
    ASSERT_NE(source, nullptr);
    SimTestContext sim;
    auto& resources = sim.engine.addModule<pf::Resources>(std::filesystem::path(source) / "resources");
    // Both sets of components are registered before the first prefab is loaded, so their types are
    // known by the time they are needed.
    pf::registerPhysicsComponents(resources.components());
    registerCoreComponents(resources.components());
    for (const char* path :
         {"landscapes/Common/WaterObject", "landscapes/BoatTrack/ObjectsWater", "landscapes/Park/ObjectsWater"}) {
        SCOPED_TRACE(path);
        const std::shared_ptr<pf::Prefab> prefab = resources.load<pf::Prefab>(path);
        ASSERT_NE(prefab, nullptr);
        pf::Node& root = prefab->instantiate(sim.engine);
        // Searches below this root only, so the prefabs instantiated earlier in the same engine
        // are not counted.
        const std::vector<FluidVolume*> volumes = root.getComponentsInChildren<FluidVolume>();
        ASSERT_EQ(volumes.size(), 1u);
        const FluidVolume& volume = *volumes.front();
        EXPECT_FLOAT_EQ(volume.density(), 1000);
        EXPECT_EQ(volume.node().layer(), FluidVolume::kWaterLayer);
        const auto* collider = volume.node().getComponent<pf::Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->isTrigger());
        // The surface is the top of the trigger box, where the water plane is drawn.
        EXPECT_NEAR(volume.ProjectPointOntoSurface(volume.node().position()).y, volume.node().position().y, 1e-3f);
    }
}

}  // namespace
}  // namespace rcsim
