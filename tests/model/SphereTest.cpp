/*
 * Drops a small ball through simulated physics frames to pin down when a Sphere component removes
 * its node: by hits or by age. A fixture builds a headless engine with a floor and a template
 * node, and the tests either instantiate that template or drop it directly. Handles report whether
 * a node still exists, so they must be taken while it is alive and checked before its references
 * are used again.
 */
#include "model/Sphere.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

constexpr float kFrame = 1.0f / 60;

/// A scene with a floor and the ball template "Sphere" resting high above it, out of play.
struct BallScene {
    BallScene() {
        engine.setHeadless(true);
        engine.addModule<pf::PhysicsWorld>();
        pf::Node& floor = engine.createNode("Floor");
        // The box is 1 m high and centred at -0.5, so its top face lies at y = 0.
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<pf::BoxCollider>().setSize({20, 1, 20});
        templ = &engine.createNode("Sphere");
        templ->setPosition({50, 5, 0});
        templ->addComponent<pf::SphereCollider>().setRadius(0.1f);
        templ->addComponent<pf::RigidBody>().setKinematic(true);
        templ->addComponent<Sphere>();
    }

    /// Drops the ball from 0.3 m onto the floor and runs frames until it has hit once more, is gone, or 2 s
    /// passed.
    void dropOnce(pf::Node& ball) {
        const pf::Handle<Sphere> sphere = ball.getComponent<Sphere>()->handle<Sphere>();
        const float before = sphere->hit;
        ball.setPosition({ball.position().x, 0.3f, 0});
        ball.getComponent<pf::RigidBody>()->setVelocity({0, 0, 0});
        // The handle is tested before it is dereferenced, because the frame just run may have
        // destroyed the ball. 120 frames of 1/60 s give the 2 s limit.
        for (int f = 0; f < 120 && sphere && sphere->hit == before; ++f) engine.runFrame(kFrame);
    }

    // The copy is made dynamic so that gravity moves it, while the template stays kinematic. The
    // engine owns the node, so the returned reference dangles once the ball disappears.
    pf::Node& copy() {
        pf::Node& ball = engine.instantiate(*templ);
        ball.setPosition({0, 0.3f, 0});
        ball.getComponent<pf::RigidBody>()->setKinematic(false);
        return ball;
    }

    pf::Engine engine;
    pf::Node* templ = nullptr;
};

TEST(Sphere, ACopyDisappearsOnItsFourthHit) {
    BallScene scene;
    pf::Node& ball = scene.copy();
    ASSERT_EQ(ball.name(), "Sphere(Clone)");
    const pf::Handle<pf::Node> handle = ball.handle();
    for (int drop = 1; drop <= 3; ++drop) {
        scene.dropOnce(ball);
        // This must be fatal: the next line reads through ball, which is invalid if the node has
        // gone.
        ASSERT_TRUE(handle) << "still there after hit " << drop;
        EXPECT_EQ(ball.getComponent<Sphere>()->hit, drop);
    }
    scene.dropOnce(ball);
    EXPECT_FALSE(handle) << "gone with the fourth hit";
}

TEST(Sphere, TheTemplateItselfNeverCountsHits) {
    BallScene scene;
    pf::Node& ball = *scene.templ;
    ball.getComponent<pf::RigidBody>()->setKinematic(false);
    const pf::Handle<pf::Node> handle = ball.handle();
    // Five drops are one more than a copy survives. With hit unchanged, every drop runs its full
    // 120 frames.
    for (int drop = 0; drop < 5; ++drop) scene.dropOnce(ball);
    ASSERT_TRUE(handle);
    EXPECT_EQ(ball.getComponent<Sphere>()->hit, 0);
    EXPECT_LT(ball.position().y, 0.2f) << "it did come down onto the floor";
}

TEST(Sphere, DisappearsOnceItHasLivedLongerThanItsTime) {
    BallScene scene;
    pf::Node& ball = scene.copy();
    Sphere& sphere = *ball.getComponent<Sphere>();
    sphere.maxTime = 0.51f;
    const pf::Handle<pf::Node> handle = ball.handle();
    for (int f = 0; f < 30; ++f) scene.engine.runFrame(kFrame);
    EXPECT_TRUE(handle) << "0.5 s lived is not more than 0.51 s";
    EXPECT_NEAR(sphere.time, 0.5f, 1e-4f);
    // The 31st frame brings the age to about 0.517 s, past 0.51 s.
    scene.engine.runFrame(kFrame);
    EXPECT_FALSE(handle);
}

TEST(Sphere, StartsCountingFromNone) {
    BallScene scene;
    pf::Node& ball = scene.copy();
    ball.getComponent<Sphere>()->hit = 7;  // a value the template carried
    // One frame of falling covers only millimetres of the 0.2 m gap, so no new hit can blur the
    // reset.
    scene.engine.runFrame(kFrame);
    EXPECT_EQ(ball.getComponent<Sphere>()->hit, 0);
}

}  // namespace
}  // namespace rcsim
