#include "contact/BuoyancyForce.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/physics/SimTestContext.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::test::SimTestContext;

constexpr float kGravity = 9.81f;

/// A water object: a trigger box with its top at y = top, its volume with the given drags.
FluidVolume& makeWater(SimTestContext& sim, const std::string& name, const pf::Vec3& centre, const pf::Vec3& size,
                       float drag = 0, float angularDrag = 0) {
    pf::Node& node = sim.engine.createNode(name);
    node.setPosition(centre);
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    auto& volume = node.addComponent<FluidVolume>();
    volume.setRigidbodyDrag(drag);
    volume.setRigidbodyAngularDrag(angularDrag);
    return volume;
}

/// 20 m square of water 2 m deep, its surface at y = 0.
FluidVolume& makePool(SimTestContext& sim, float drag = 0, float angularDrag = 0) {
    return makeWater(sim, "Pool", {0, -1, 0}, {20, 2, 20}, drag, angularDrag);
}

/// A float: a box body whose own box is the buoyancy collider.
struct Float {
    pf::RigidBody* body;
    pf::BoxCollider* box;
    BuoyancyForce* buoyancy;
};

Float makeFloat(SimTestContext& sim, const pf::Vec3& centre, const pf::Vec3& size, float mass, bool weighting,
                bool gravity = true) {
    pf::RigidBody& body = sim.createBox("Float", centre, size, mass);
    body.setUseGravity(gravity);
    auto* box = body.node().getComponent<pf::BoxCollider>();
    auto& buoyancy = body.node().addComponent<BuoyancyForce>();
    buoyancy.setUseWeighting(weighting);
    buoyancy.setBuoyancyCollider(box);
    return {&body, box, &buoyancy};
}

/// Upward force (N) one step of buoyancy gives a weightless float at rest: one step to hear the water,
/// then one step from rest.
float buoyantForce(SimTestContext& sim, const Float& f) {
    sim.step();
    f.body->setVelocity({});
    f.body->setAngularVelocity({});
    sim.step();
    return f.body->velocity().y * f.body->mass() / sim.dt();
}

TEST(BuoyancyForce, ImpulseOfAFloatAgainstItsFormula) {
    struct Row {
        const char* what;
        float centreY;  ///< m, of a level 1 x 0.2 x 1 m box over water whose surface is at 0
        bool weighting;
        float density;   ///< kg/m³ of the water
        float expected;  ///< N
    };
    const float grown = 1.01f * 1.01f;  // the columns span the box grown by 1 cm per side
    const float mass = 100;
    const std::vector<Row> rows = {
        // 0.2 m³ of water (over the grown area): 2 % above its weight, about 2001 N.
        {"fully under, water's density", -0.5f, false, 1000, grown * 0.2f * 1000 * kGravity},
        {"lower half under", 0.0f, false, 1000, grown * 0.1f * 1000 * kGravity},
        {"denser water lifts more", -0.5f, false, 1200, grown * 0.2f * 1200 * kGravity},
        // Weighting: 1.5 times the body's weight when fully under, whatever the water.
        {"weighted, fully under", -0.5f, true, 1000, 1.5f * mass * kGravity},
        {"weighted ignores the density", -0.5f, true, 300, 1.5f * mass * kGravity},
        {"weighted, lower half under", 0.0f, true, 1000, 0.75f * mass * kGravity},
        // Resting on the surface, and clear of it.
        {"underside at the surface", 0.1f, false, 1000, 0},
        {"above the water", 0.5f, false, 1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        makePool(sim).setDensity(row.density);
        const Float f = makeFloat(sim, {0, row.centreY, 0}, {1, 0.2f, 1}, mass, row.weighting, false);
        const float force = buoyantForce(sim, f);
        EXPECT_NEAR(force, row.expected, 0.01f * row.expected + 1e-3f);
        // Level and centred: no turn (an impulse off the centre by a column's width would turn it at 1 rad/s).
        EXPECT_NEAR(f.body->angularVelocity().magnitude(), 0, 5e-3f);
    }
}

TEST(BuoyancyForce, NoImpulseOutsideTheWater) {
    SimTestContext sim;
    makePool(sim);
    // Beside the pool, at the height of its water.
    const Float f = makeFloat(sim, {15, -1, 0}, {1, 0.2f, 1}, 100, false, false);
    EXPECT_FLOAT_EQ(buoyantForce(sim, f), 0);
    EXPECT_TRUE(f.buoyancy->getFluidVolumes().empty());
}

TEST(BuoyancyForce, ABoxSettlesAtTheDraughtOfItsDensityAndComesToRest) {
    struct Row {
        const char* what;
        bool weighting;
        float expectedDraught;  ///< m under the surface
    };
    const float mass = 200;
    const std::vector<Row> rows = {
        // The water's weight over the grown area carries the body: 200 kg / (1000 kg/m³ · 1.0201 m²).
        {"by the water's density", false, mass / (1000 * 1.01f * 1.01f)},
        // Fully under it would lift 1.5 times the weight: two thirds of the 0.5 m height go under.
        {"weighted", true, 0.5f / 1.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        makePool(sim, 4, 4);  // enough water drag to calm the bobbing before the body falls asleep
        // Dropped from 5 cm above the surface.
        const Float f = makeFloat(sim, {0, 0.3f, 0}, {1, 0.5f, 1}, mass, row.weighting);
        sim.simulate(20);
        const float draught = 0.25f - f.body->position().y;
        EXPECT_NEAR(draught, row.expectedDraught, 0.005f);
        EXPECT_NEAR(f.body->velocity().magnitude(), 0, 0.01f);
        EXPECT_EQ(f.buoyancy->getFluidVolumes().size(), 1u);
    }
}

TEST(BuoyancyForce, EachVolumeAddsItsShareOfDragAndTakesItAwayOnLeaving) {
    struct Row {
        const char* what;
        float x;  ///< m, where the float stands
        std::size_t volumes;
        float drag;
        float angularDrag;
    };
    // Volume A spans x -10..2 (drag 1, angular 0.5), B spans x -2..10 (drag 2, angular 3); scalars 2 and 1.
    const std::vector<Row> rows = {
        {"in A", -6, 1, 0.1f + 2 * 1, 0.2f + 0.5f},
        {"in both", 0, 2, 0.1f + 2 * (1 + 2), 0.2f + (0.5f + 3)},
        {"in B only: A's share is gone", 6, 1, 0.1f + 2 * 2, 0.2f + 3},
        {"out of the water: the drags of the start", 20, 0, 0.1f, 0.2f},
    };
    SimTestContext sim;
    FluidVolume& a = makeWater(sim, "A", {-4, -1, 0}, {12, 2, 20}, 1, 0.5f);
    FluidVolume& b = makeWater(sim, "B", {4, -1, 0}, {12, 2, 20}, 2, 3);
    a.setDensity(0);  // no lift: the float stays where it is put
    b.setDensity(0);
    const Float f = makeFloat(sim, {-6, -1, 0}, {1, 0.2f, 1}, 10, false, false);
    f.body->setDrag(0.1f);
    f.body->setAngularDrag(0.2f);
    f.buoyancy->setDragScalar(2);
    f.buoyancy->setAngularDragScalar(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        f.body->setPosition({row.x, -1, 0});
        sim.step(2);  // one to hear the water, one to set the drags
        EXPECT_EQ(f.buoyancy->getFluidVolumes().size(), row.volumes);
        EXPECT_NEAR(f.body->drag(), row.drag, 1e-5f);
        EXPECT_NEAR(f.body->angularDrag(), row.angularDrag, 1e-5f);
    }
}

TEST(BuoyancyForce, OnlyItsOwnColliderAndWaterOnLayersItDoesNotIgnoreCount) {
    enum class Case { OwnCollider, OtherCollider, IgnoredLayer, OtherLayerIgnored };
    struct Row {
        const char* what;
        Case setup;
        bool floats;
    };
    const std::vector<Row> rows = {
        {"its own collider in the water", Case::OwnCollider, true},
        // The hull of the same model is in the water, the float's own box is not.
        {"another collider of the model", Case::OtherCollider, false},
        // Every volume sits on layer 15, so bit 15 ignores all water.
        {"bit 15 ignores the water", Case::IgnoredLayer, false},
        {"another layer's bit changes nothing", Case::OtherLayerIgnored, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        makePool(sim, 1, 1);
        pf::Node& model = sim.engine.createNode("Model");
        model.setPosition({0, -0.5f, 0});
        auto& body = model.addComponent<pf::RigidBody>();
        body.setMass(100);
        body.setUseGravity(false);
        pf::Node& hull = sim.engine.createNode("Hull", &model);
        hull.addComponent<pf::BoxCollider>().setSize({1, 0.2f, 1});
        pf::Node& floatNode = sim.engine.createNode("Float", &model);
        floatNode.setLocalPosition({0, row.setup == Case::OtherCollider ? 3.0f : 0.0f, 2});
        auto& floatBox = floatNode.addComponent<pf::BoxCollider>();
        floatBox.setSize({1, 0.2f, 1});
        floatBox.setTrigger(true);
        // The buoyancy sits on the model's node, as on a lifting surface's.
        auto& buoyancy = model.addComponent<BuoyancyForce>();
        buoyancy.setRigidbody(&body);
        buoyancy.setUseWeighting(false);
        buoyancy.setBuoyancyCollider(&floatBox);
        if (row.setup == Case::IgnoredLayer) buoyancy.setIgnoreLayers(1 << FluidVolume::kWaterLayer);
        if (row.setup == Case::OtherLayerIgnored) buoyancy.setIgnoreLayers(1 << 4);
        sim.step();
        body.setVelocity({});
        sim.step();
        EXPECT_EQ(buoyancy.getFluidVolumes().size(), row.floats ? 1u : 0u);
        EXPECT_EQ(body.velocity().y > 0.01f, row.floats);
        EXPECT_NEAR(body.drag(), row.floats ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(BuoyancyForce, VolumesThatAreDestroyedOrSwitchedOffDropOut) {
    enum class Removal { DestroyVolume, DisableVolume, DeactivateWater, DisableCollider };
    const std::vector<std::pair<const char*, Removal>> rows = {
        {"volume destroyed", Removal::DestroyVolume},
        {"volume disabled", Removal::DisableVolume},
        {"water object deactivated", Removal::DeactivateWater},
        {"water collider disabled", Removal::DisableCollider},
    };
    for (const auto& [what, removal] : rows) {
        SCOPED_TRACE(what);
        SimTestContext sim;
        FluidVolume& pool = makePool(sim, 1, 1);
        const Float f = makeFloat(sim, {0, -0.5f, 0}, {1, 0.2f, 1}, 100, false, false);
        sim.step(2);
        ASSERT_EQ(f.buoyancy->getFluidVolumes().size(), 1u);
        ASSERT_NEAR(f.body->drag(), 1, 1e-5f);
        switch (removal) {
            case Removal::DestroyVolume:
                sim.engine.destroyImmediate(pool);
                break;
            case Removal::DisableVolume:
                pool.setEnabled(false);
                break;
            case Removal::DeactivateWater:
                pool.node().setActive(false);
                break;
            case Removal::DisableCollider:
                pool.node().getComponent<pf::Collider>()->setEnabled(false);
                break;
        }
        f.body->setVelocity({});
        sim.step(2);
        EXPECT_TRUE(f.buoyancy->getFluidVolumes().empty());
        EXPECT_NEAR(f.body->drag(), 0, 1e-5f);
        EXPECT_NEAR(f.body->velocity().y, 0, 1e-5f);
    }
}

TEST(BuoyancyForce, QualityAndSampleCountKeepTheirRanges) {
    struct Row {
        const char* what;
        bool setSamples;
        int value;
        BuoyancyQuality expectedQuality;
        int expectedSamples;
    };
    // Each row starts from the default: Medium, 8 columns per side.
    const std::vector<Row> rows = {
        {"samples above the cap", true, 200, BuoyancyQuality::Custom, 100},
        {"samples below one", true, 0, BuoyancyQuality::Custom, 1},
        {"samples in range", true, 5, BuoyancyQuality::Custom, 5},
        {"quality past the end is Custom and keeps the count", false, 7, BuoyancyQuality::Custom, 8},
        {"quality before the start is Low", false, -3, BuoyancyQuality::Low, 3},
        {"High", false, 2, BuoyancyQuality::High, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        auto& buoyancy = sim.engine.createNode("Float").addComponent<BuoyancyForce>();
        ASSERT_EQ(buoyancy.Quality(), BuoyancyQuality::Medium);
        ASSERT_EQ(buoyancy.Samples(), 8);
        if (row.setSamples)
            buoyancy.setSamples(row.value);
        else
            buoyancy.setQuality(static_cast<BuoyancyQuality>(row.value));
        EXPECT_EQ(buoyancy.Quality(), row.expectedQuality);
        EXPECT_EQ(buoyancy.Samples(), row.expectedSamples);
    }
}

TEST(BuoyancyForce, ApproximateVolumeOfTheCollider) {
    struct Row {
        const char* what;
        int samples;
        bool sphere;
        float expected;  ///< m³
        float tolerance;
    };
    const float pi = 3.14159265f;
    const std::vector<Row> rows = {
        // A box: every column meets it, over the grown area.
        {"box, coarse", 3, false, 1.01f * 1.01f * 0.2f, 1e-4f},
        {"box, fine", 16, false, 1.01f * 1.01f * 0.2f, 1e-4f},
        // A ball of radius 0.5 comes nearer its volume as the grid grows finer.
        {"ball, fine", 64, true, 4.0f / 3.0f * pi * 0.125f, 0.01f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        pf::Node& node = sim.engine.createNode("Float");
        node.setPosition({3, 2, 1});
        pf::Collider* collider = nullptr;
        if (row.sphere) {
            auto& ball = node.addComponent<pf::SphereCollider>();
            ball.setRadius(0.5f);
            collider = &ball;
        } else {
            auto& box = node.addComponent<pf::BoxCollider>();
            box.setSize({1, 0.2f, 1});
            collider = &box;
        }
        auto& buoyancy = node.addComponent<BuoyancyForce>();
        buoyancy.setSamples(row.samples);
        buoyancy.setBuoyancyCollider(collider);
        EXPECT_NEAR(buoyancy.CalculateApproximateVolume(), row.expected, row.tolerance);
        EXPECT_NEAR(buoyancy.getInverseVolume(), 1 / buoyancy.CalculateApproximateVolume(), 1e-3f);
    }
}

TEST(BuoyancyForce, AFloatWithNoVolumeGivesNoBuoyancy) {
    SimTestContext sim;
    makePool(sim);
    const Float f = makeFloat(sim, {0, -0.5f, 0}, {1, 0.2f, 1}, 100, true, false);
    // Out of the world when the float starts, so its volume measures 0; back before it meets the water.
    f.box->setEnabled(false);
    sim.step();
    EXPECT_FLOAT_EQ(f.buoyancy->getInverseVolume(), 0);
    f.box->setEnabled(true);
    pf::LogCapture log;
    sim.step(3);
    ASSERT_EQ(f.buoyancy->getFluidVolumes().size(), 1u);
    EXPECT_FLOAT_EQ(f.body->velocity().y, 0);
    EXPECT_EQ(log.count("no volume"), 1);
}

// A float set up while its scene object is being built (as scene data does) meets a collider that is not in
// the physics world yet: it measures the collider at the first step that finds it there, and then floats
// with the weighted density (1.5 times its weight when under, so two thirds of its 0.2 m under water).
TEST(BuoyancyForce, AFloatSetUpWhileItsObjectIsBuiltMeasuresItsColliderOnceInTheWorld) {
    SimTestContext sim;
    makePool(sim, 2, 2);  // its drags settle the bobbing
    Float f{};
    {
        pf::Engine::BuildScope scope(sim.engine);
        f = makeFloat(sim, {0, -0.5f, 0}, {1, 0.2f, 1}, 100, true);
        EXPECT_FLOAT_EQ(f.buoyancy->getInverseVolume(), 0) << "nothing to measure yet";
    }
    pf::LogCapture log;
    sim.step(2);  // the first physics step puts the collider in the world, the parts' step after it measures
    const float measured = 1.01f * 1.01f * 0.2f;  // the columns span the box grown by 1 cm
    ASSERT_GT(f.buoyancy->getInverseVolume(), 0);
    EXPECT_NEAR(1 / f.buoyancy->getInverseVolume(), measured, 0.02f * measured);
    sim.simulate(6);
    EXPECT_NEAR(f.body->position().y, -2.0f / 3 * 0.2f + 0.1f, 0.01f) << "at its weighted draught";
    EXPECT_EQ(log.count("no volume"), 0);
}

TEST(BuoyancyForce, NonFiniteValuesNeverReachTheBody) {
    SimTestContext sim;
    makePool(sim);
    const Float f = makeFloat(sim, {0, -0.5f, 0}, {1, 0.2f, 1}, 100, false, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pf::LogCapture log;
    f.buoyancy->setWeightFactor(nan);
    f.buoyancy->setDragScalar(std::numeric_limits<float>::infinity());
    f.buoyancy->setAngularDragScalar(nan);
    f.buoyancy->setNonfluidDrag(nan);
    f.buoyancy->setNonfluidAngularDrag(nan);
    EXPECT_FLOAT_EQ(f.buoyancy->WeightFactor(), 1.5f);
    EXPECT_FLOAT_EQ(f.buoyancy->DragScalar(), 1);
    EXPECT_FLOAT_EQ(f.buoyancy->AngularDragScalar(), 1);
    EXPECT_EQ(log.count("not a finite number"), 5);
    // A weight factor so large that the weighted density overflows: the impulse is left out, said once.
    f.buoyancy->setUseWeighting(true);
    f.buoyancy->setWeightFactor(3e38f);
    sim.step(3);
    EXPECT_TRUE(pf::mathf::isFinite(f.body->velocity()));
    EXPECT_FLOAT_EQ(f.body->velocity().y, 0);
    EXPECT_EQ(log.count("impulse that is not a finite number"), 1);
}

TEST(BuoyancyForce, EnteringWaterRecordsTheWaterObjectInTheContext) {
    SimTestContext sim;
    Context& context = sim.engine.createNode("Context").addComponent<Context>();
    context.gx = std::make_unique<GameContext>();
    FluidVolume& pool = makePool(sim);
    const Float f = makeFloat(sim, {0, -0.5f, 0}, {1, 0.2f, 1}, 100, false, false);
    EXPECT_EQ(context.getGX().getWatObject().get(), nullptr);
    sim.step();
    ASSERT_EQ(f.buoyancy->getFluidVolumes().size(), 1u);
    EXPECT_EQ(context.getGX().getWatObject().get(), &pool.node());
}

TEST(BuoyancyForce, AFloatWithoutABodyOfItsOwnTakesTheOneOnItsNodeAndItsDrags) {
    SimTestContext sim;
    makePool(sim, 1, 1);
    pf::RigidBody& body = sim.createBox("Float", {0, -0.5f, 0}, {1, 0.2f, 1}, 100);
    body.setUseGravity(false);
    body.setDrag(0.3f);
    body.setAngularDrag(0.4f);
    auto& buoyancy = body.node().addComponent<BuoyancyForce>();
    buoyancy.setBuoyancyCollider(body.node().getComponent<pf::Collider>());
    EXPECT_EQ(buoyancy.body(), nullptr);
    sim.step();
    EXPECT_EQ(buoyancy.body(), &body);
    EXPECT_FLOAT_EQ(buoyancy.NonfluidDrag(), 0.3f);
    EXPECT_FLOAT_EQ(buoyancy.NonfluidAngularDrag(), 0.4f);
    EXPECT_GT(buoyancy.getInverseVolume(), 0);
    sim.step();
    EXPECT_NEAR(body.drag(), 1.3f, 1e-5f);
    EXPECT_NEAR(body.angularDrag(), 1.4f, 1e-5f);
}

}  // namespace
}  // namespace rcsim
