// A box float dropped tilted into still water on a real Bullet body: the off-centre columns of displaced
// water turn it upright, and it comes to rest level at the draught the buoyancy formula gives. (Tilted about
// one axis only: a float that also ends up turned about the vertical is sampled by a slanted grid.)

#include "contact/BuoyancyForce.h"
#include "contact/FluidVolume.h"
#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

using pf::Vec3;

struct Row {
    const char* what;
    bool weighting;
    float mass;             ///< kg of the 1 x 0.5 x 1 m box
    Vec3 tilt;              ///< degrees at the drop
    float expectedDraught;  ///< m under the surface; weighted: worked out from the volume the float measured
};

TEST(FloatScenario, ABoxDroppedTiltedRightsItselfAndRestsAtItsDraught) {
    const float grownArea = 1.01f * 1.01f;  // the columns span the box grown by 1 cm per side
    const Row rows[] = {
        // The water's weight over the grown area carries the body.
        {"by the water's density, rolled 20 degrees", false, 200, {0, 0, 20}, 200 / (1000 * grownArea)},
        {"by the water's density, pitched 15 degrees", false, 250, {15, 0, 0}, 250 / (1000 * grownArea)},
        // Fully under it would lift 1.5 times the weight of the volume it measured when it started (tilted,
        // so its columns see the box at a slant): that volume over 1.5 times the grown area goes under.
        {"weighted, pitched 12 degrees", true, 200, {12, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::test::SimTestContext sim;
        // 20 m square of water 2 m deep, its surface at y = 0, with drag enough to calm the bobbing.
        pf::Node& water = sim.engine.createNode("Pool");
        water.setPosition({0, -1, 0});
        auto& pool = water.addComponent<pf::BoxCollider>();
        pool.setSize({20, 2, 20});
        pool.setTrigger(true);
        auto& volume = water.addComponent<FluidVolume>();
        volume.setRigidbodyDrag(4);
        volume.setRigidbodyAngularDrag(4);

        pf::RigidBody& body = sim.createBox("Float", {0, 0.5f, 0}, {1, 0.5f, 1}, row.mass);
        body.setRotation(pf::Quat::euler(row.tilt));
        auto& buoyancy = body.node().addComponent<BuoyancyForce>();
        buoyancy.setUseWeighting(row.weighting);
        buoyancy.setBuoyancyCollider(body.node().getComponent<pf::BoxCollider>());

        sim.step();  // start-up: the float measures its volume, as it lies
        float expected = row.expectedDraught;
        if (row.weighting) {
            ASSERT_GT(buoyancy.getInverseVolume(), 0);
            const float measured = 1 / buoyancy.getInverseVolume();
            EXPECT_NEAR(measured, 0.5f * grownArea, 0.1f * 0.5f) << "near the box's own (grown) volume";
            expected = measured / (1.5f * grownArea);
        }

        sim.simulate(30);
        EXPECT_GT(body.node().up().y, 0.9995f) << "upright again";
        EXPECT_NEAR(0.25f - body.position().y, expected, 0.01f);
        EXPECT_NEAR(body.velocity().magnitude(), 0, 0.01f);
        EXPECT_NEAR(body.angularVelocity().magnitude(), 0, 0.01f);
        EXPECT_EQ(buoyancy.getFluidVolumes().size(), 1u);
    }
}

}  // namespace
}  // namespace rcsim
