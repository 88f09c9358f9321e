#include "SimTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rcsim::platform::test {
namespace {

constexpr float kG = 9.81f;

// A 0.25 m sphere falls from 10 m through a 2 m box trigger centred at 5 m: it overlaps from its centre at
// 6.25 m to 3.75 m, t = √(2·3.75/g) = 0.874 s to √(2·6.25/g) = 1.129 s, about 25 steps.
TEST(CollisionEvents, SphereFallingThroughATriggerEntersStaysAndExitsOnce) {
    SimTestContext sim;
    Node& volume = sim.engine.createNode("volume");
    volume.setPosition({0, 5, 0});
    auto& trigger = volume.addComponent<BoxCollider>();
    trigger.setSize({2, 2, 2});
    trigger.setTrigger(true);
    auto& volumeEvents = volume.addComponent<EventRecorder>();
    RigidBody& ball = sim.createSphere("ball", {0, 10, 0}, 0.25f);
    auto& ballEvents = ball.node().addComponent<EventRecorder>();
    sim.simulate(2.0f);

    EXPECT_LT(ball.position().y, 0.0f);  // passed through
    for (const EventRecorder* events : {&volumeEvents, &ballEvents}) {
        EXPECT_EQ(events->triggerEnter, 1);
        EXPECT_EQ(events->triggerExit, 1);
        EXPECT_GE(events->triggerStay, 22);
        EXPECT_LE(events->triggerStay, 27);
        EXPECT_EQ(events->collisionEnter, 0);
    }
}

TEST(CollisionEvents, DroppedBoxEntersWithItsImpactVelocity) {
    SimTestContext sim;
    Node& ground = sim.createGround();
    auto& groundEvents = ground.addComponent<EventRecorder>();
    RigidBody& box = sim.createBox("box", {0, 3.5f, 0});
    auto& boxEvents = box.node().addComponent<EventRecorder>();
    sim.simulate(1.5f);

    const float impact = std::sqrt(2.0f * kG * 3.0f);  // its bottom falls 3 m
    ASSERT_TRUE(boxEvents.haveFirst);
    EXPECT_EQ(boxEvents.collisionEnter, 1);
    EXPECT_GT(boxEvents.collisionStay, 0);
    // The ground seen from the box comes up at it; the normal points from the ground to the box.
    EXPECT_NEAR(boxEvents.firstRelativeVelocity.y, impact, 0.2f);
    EXPECT_NEAR(boxEvents.firstRelativeVelocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(boxEvents.firstNormal.y, 1.0f, 1e-3f);
    EXPECT_EQ(boxEvents.firstSelf, box.node().getComponent<Collider>());
    EXPECT_EQ(boxEvents.firstOther, ground.getComponent<Collider>());
    ASSERT_TRUE(groundEvents.haveFirst);
    EXPECT_NEAR(groundEvents.firstRelativeVelocity.y, -impact, 0.2f);
    EXPECT_NEAR(groundEvents.firstNormal.y, -1.0f, 1e-3f);
}

// A collider on a child node of a body: the callbacks reach the child's components and the body node's, with the
// child's collider as their own. Collision: the body lands on the ground, rests, then is lifted off. Trigger: it
// falls through a static trigger volume.
TEST(CollisionEvents, CollidersOnChildNodesReportToTheBodyNodeToo) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "collision");
        SimTestContext sim;
        if (trigger) {
            Node& volume = sim.engine.createNode("volume");
            volume.setPosition({0, 5, 0});
            auto& box = volume.addComponent<BoxCollider>();
            box.setSize({2, 2, 2});
            box.setTrigger(true);
        } else {
            sim.createGround();
        }
        Node& model = sim.engine.createNode("model");
        model.setPosition({0, trigger ? 10.0f : 1.0f, 0});
        auto& body = model.addComponent<RigidBody>();
        Node& wheel = sim.engine.createNode("wheel", &model);
        wheel.setLocalPosition({0, -0.25f, 0});
        auto& wheelCollider = wheel.addComponent<SphereCollider>();
        wheelCollider.setRadius(0.25f);
        auto& modelEvents = model.addComponent<EventRecorder>();
        auto& wheelEvents = wheel.addComponent<EventRecorder>();

        sim.simulate(trigger ? 2.0f : 1.0f);
        if (!trigger) {
            EXPECT_NEAR(body.position().y, 0.5f, 0.02f);  // resting on the wheel
            body.setPosition({0, 5, 0});
            sim.step(2);
        }
        for (const EventRecorder* events : {&modelEvents, &wheelEvents}) {
            SCOPED_TRACE(events == &modelEvents ? "body node" : "collider node");
            EXPECT_EQ(trigger ? events->triggerEnter : events->collisionEnter, 1);
            EXPECT_GT(trigger ? events->triggerStay : events->collisionStay, 10);
            EXPECT_EQ(trigger ? events->triggerExit : events->collisionExit, 1);
            EXPECT_EQ(trigger ? events->collisionEnter : events->triggerEnter, 0);
            if (!trigger) {
                EXPECT_EQ(events->firstSelf, &wheelCollider);
            }
        }
    }
}

// Collision and trigger callbacks reach the components of the node whether they are enabled or not.
TEST(CollisionEvents, DisabledComponentsHearThemToo) {
    for (const bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "collision");
        SimTestContext sim;
        sim.createGround();
        if (trigger) {
            Node& volume = sim.engine.createNode("volume");
            volume.setPosition({0, 2, 0});
            auto& box = volume.addComponent<BoxCollider>();
            box.setSize({2, 1, 2});
            box.setTrigger(true);
        }
        RigidBody& ball = sim.createSphere("ball", {0, 4, 0}, 0.25f);
        auto& enabled = ball.node().addComponent<EventRecorder>();
        auto& disabled = ball.node().addComponent<EventRecorder>();
        disabled.setEnabled(false);
        sim.simulate(1.5f);
        for (const EventRecorder* events : {&enabled, &disabled}) {
            SCOPED_TRACE(events == &enabled ? "enabled" : "disabled");
            EXPECT_EQ(events->collisionEnter, 1);
            EXPECT_EQ(events->triggerEnter, trigger ? 1 : 0);
            EXPECT_EQ(events->triggerExit, trigger ? 1 : 0);
        }
    }
}

// The relative velocity is that of the bodies, not of the contact points: a ball landing with a fast spin
// comes in straight down.
TEST(CollisionEvents, RelativeVelocityIsTheBodiesLinearOne) {
    SimTestContext sim;
    sim.createGround();
    RigidBody& ball = sim.createSphere("ball", {0, 1, 0}, 0.5f);
    ball.setAngularDrag(0.0f);
    ball.setAngularVelocity({0, 0, 30});
    auto& events = ball.node().addComponent<EventRecorder>();
    sim.simulate(1.0f);
    ASSERT_TRUE(events.haveFirst);
    const float impact = std::sqrt(2.0f * kG * 0.5f);
    EXPECT_NEAR(events.firstRelativeVelocity.y, impact, 0.2f);
    EXPECT_NEAR(events.firstRelativeVelocity.x, 0.0f, 1e-3f);  // the contact point moves at 15 m/s
    EXPECT_NEAR(events.firstRelativeVelocity.z, 0.0f, 1e-3f);
}

// Both sides get the exit; nothing more comes afterwards.
TEST(CollisionEvents, RemovedColliderEndsItsContactsWithAnExit) {
    enum class Removal { DestroyNode, DisableCollider, DeactivateNode };
    for (const Removal removal : {Removal::DestroyNode, Removal::DisableCollider, Removal::DeactivateNode}) {
        SCOPED_TRACE(static_cast<int>(removal));
        SimTestContext sim;
        Node& ground = sim.createGround();
        auto& groundEvents = ground.addComponent<EventRecorder>();
        RigidBody& box = sim.createBox("box", {0, 0.5f, 0});
        Node& holder = sim.engine.createNode("holder");
        Node& boxNode = box.node();
        boxNode.setParent(&holder);
        auto& boxEvents = holder.addComponent<EventRecorder>();  // not on the collider's node: no events
        sim.simulate(0.5f);
        ASSERT_EQ(groundEvents.collisionEnter, 1);
        ASSERT_EQ(groundEvents.collisionExit, 0);
        EXPECT_EQ(boxEvents.collisionEnter, 0);

        auto& own = boxNode.addComponent<EventRecorder>();
        switch (removal) {
            case Removal::DestroyNode:
                sim.engine.destroy(boxNode);
                break;
            case Removal::DisableCollider:
                boxNode.getComponent<Collider>()->setEnabled(false);
                break;
            case Removal::DeactivateNode:
                boxNode.setActive(false);
                break;
        }
        sim.simulate(0.5f);
        EXPECT_EQ(groundEvents.collisionExit, 1);
        const int stays = groundEvents.collisionStay;
        sim.simulate(0.2f);
        EXPECT_EQ(groundEvents.collisionStay, stays);
        EXPECT_EQ(groundEvents.collisionEnter, 1);
        if (removal == Removal::DisableCollider) {
            EXPECT_EQ(own.collisionExit, 1);
        }
    }
}

TEST(CollisionEvents, LayerMatrixAndIgnoredPairsLetBodiesPass) {
    enum class Filter { None, LayerPair, ColliderPair };
    for (const Filter filter : {Filter::None, Filter::LayerPair, Filter::ColliderPair}) {
        SCOPED_TRACE(static_cast<int>(filter));
        SimTestContext sim;
        Node& ground = sim.createGround();
        RigidBody& box = sim.createBox("box", {0, 1, 0});
        box.node().setLayer(8);
        auto& events = box.node().addComponent<EventRecorder>();
        if (filter == Filter::LayerPair) sim.world.ignoreLayerCollision(8, 0);
        if (filter == Filter::ColliderPair)
            sim.world.ignoreCollision(*box.node().getComponent<Collider>(), *ground.getComponent<Collider>());
        sim.simulate(1.0f);
        if (filter == Filter::None) {
            EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
            EXPECT_EQ(events.collisionEnter, 1);
        } else {
            EXPECT_LT(box.position().y, -1.0f);
            EXPECT_EQ(events.collisionEnter, 0);
        }
    }
}

// Bounciness 1 with the maximum rule bounces the ball back close to its height; 0 leaves it lying.
TEST(CollisionEvents, BouncinessComesFromTheCombinedMaterials) {
    for (const float bounciness : {0.0f, 1.0f}) {
        SCOPED_TRACE(bounciness);
        SimTestContext sim;
        sim.createGround();
        RigidBody& ball = sim.createSphere("ball", {0, 2.5f, 0}, 0.5f);
        PhysicsMaterial material;
        material.bounciness = bounciness;
        material.bounceCombine = PhysicsMaterialCombine::Maximum;
        ball.node().getComponent<Collider>()->setMaterial(material);
        float highest = 0.0f;
        sim.simulate(0.8f);  // the ball lands after 0.64 s
        for (int i = 0; i < 80; ++i) {
            sim.step();
            highest = std::max(highest, ball.position().y);
        }
        if (bounciness > 0.0f) {
            EXPECT_GT(highest, 2.2f);
        } else {
            EXPECT_LT(highest, 0.6f);
        }
    }
}

}  // namespace
}  // namespace rcsim::platform::test
