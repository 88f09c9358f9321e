#include "SimTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform::test {
namespace {

std::string hitName(const std::optional<RaycastHit>& hit) {
    return hit.has_value() && hit->node ? hit->node->name() : std::string("nothing");
}

std::string downAt(PhysicsWorld& world, float x, float z) {
    return hitName(world.raycast({x, 10, z}, {0, -1, 0}));
}

// Runs a probe once, in the first fixed step it sees.
class FixedStepProbe final : public Cloneable<FixedStepProbe> {
public:
    std::function<void()> probe;

    void fixedUpdate() override {
        if (!probe) return;
        probe();
        probe = nullptr;
    }
};

// A box moved inside fixedUpdate stays where the last step left it for the rest of the pass; the step
// takes it along and the queries after it see it moved.
TEST(PhysicsWorld, QueriesInsideAStepSeeTheWorldOfTheLastStep) {
    SimTestContext sim;
    sim.createGround();
    Node& box = sim.engine.createNode("box");
    box.setPosition({0, 0.5f, 0});
    box.addComponent<BoxCollider>();
    sim.step();
    std::string atOldPlace;
    std::string atNewPlace;
    sim.engine.createNode("probe").addComponent<FixedStepProbe>().probe = [&] {
        box.setPosition({10, 0.5f, 0});
        atOldPlace = downAt(sim.world, 0, 0);
        atNewPlace = downAt(sim.world, 10, 0);
    };
    sim.step();
    EXPECT_EQ(atOldPlace, "box");
    EXPECT_EQ(atNewPlace, "Ground");
    EXPECT_EQ(downAt(sim.world, 0, 0), "Ground");
    EXPECT_EQ(downAt(sim.world, 10, 0), "box");
}

// A collider added to a body in fixedUpdate leaves the body as it was until the step: its centre of mass
// reads the last step's. A force given meanwhile at the centre the step will find turns nothing.
TEST(PhysicsWorld, BodyIsRebuiltByTheStepNotInTheMiddleOfThePass) {
    SimTestContext sim;
    sim.world.setGravity(Vec3::zero());
    RigidBody& body = sim.createBox("body", {0, 5, 0}, Vec3::one(), 2.0f);
    body.setAngularDrag(0.0f);
    sim.step();
    Vec3 centreInPass{-1, -1, -1};
    sim.engine.createNode("probe").addComponent<FixedStepProbe>().probe = [&] {
        Node& wing = sim.engine.createNode("wing", &body.node());
        wing.setLocalPosition({2, 0, 0});
        wing.addComponent<BoxCollider>();
        centreInPass = body.centerOfMass();
        body.addForceAtPosition({0, 10, 0}, body.node().transformPoint({1, 0, 0}));
    };
    sim.step();
    EXPECT_NEAR(Vec3::distance(centreInPass, Vec3::zero()), 0.0f, 1e-5f);
    EXPECT_NEAR(Vec3::distance(body.centerOfMass(), {1, 0, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(body.angularVelocity().magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().y, 10.0f / 2.0f * sim.dt(), 1e-5f);
}

// Static colliders are skipped while their tree has not moved: every kind of change to a tree must still
// reach the collider, also after steps in which a body of the same tree moved.
TEST(PhysicsWorld, StaticCollidersFollowEveryChangeOfTheirTree) {
    struct Row {
        const char* name;
        std::function<void(Node& field, Node& group, Node& post, Node& other)> change;
        float probeOffset;  ///< x from the post's centre where a ray down must still hit it
    };
    const std::vector<Row> rows = {
        {"nothing", [](Node&, Node&, Node&, Node&) {}, 0.0f},
        {"root moved",
         [](Node& field, Node&, Node&, Node&) {
             field.setPosition({5, 0, 3});
         },
         0.0f},
        {"middle turned",
         [](Node&, Node& group, Node&, Node&) { group.setLocalRotation(Quat::angleAxis(90, Vec3::up())); }, 0.0f},
        {"own scale",
         [](Node&, Node&, Node& post, Node&) {
             post.setLocalScale({4, 1, 1});
         },
         1.5f},
        {"moved to another tree", [](Node&, Node&, Node& post, Node& other) { post.setParent(&other, false); }, 0.0f},
        {"tree moved under another", [](Node& field, Node&, Node&, Node& other) { field.setParent(&other, false); },
         0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.createGround();
        Node& field = sim.engine.createNode("field");
        Node& group = sim.engine.createNode("group", &field);
        Node& post = sim.engine.createNode("post", &group);
        post.setLocalPosition({2, 0.5f, 0});
        post.addComponent<BoxCollider>();
        Node& other = sim.engine.createNode("other");
        other.setPosition({-20, 0, 7});
        RigidBody& crate = sim.createBox("crate", {-5, 3, -5});
        crate.node().setParent(&field, true);
        sim.step(3);
        ASSERT_EQ(downAt(sim.world, 2, 0), "post");

        row.change(field, group, post, other);
        const Vec3 centre = post.position();
        EXPECT_EQ(downAt(sim.world, centre.x + row.probeOffset, centre.z), "post");
        if (Vec3::distance(centre, {2, 0.5f, 0}) > 1.0f) {
            EXPECT_EQ(downAt(sim.world, 2, 0), "Ground");
        }
        sim.step();
        EXPECT_EQ(downAt(sim.world, centre.x + row.probeOffset, centre.z), "post");
    }
}

}  // namespace
}  // namespace rcsim::platform::test
