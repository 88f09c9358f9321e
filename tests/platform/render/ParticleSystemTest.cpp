/*
 * Checks particle births, ageing, motion and appearance against values worked out by hand. Most
 * tests share a fixture that builds an engine, a render world and one emitter node, then calls the
 * system's own simulate in fixed steps instead of running engine frames, so the step count is
 * known exactly. Tests that need one traceable particle use stillEmitter, take one step to give
 * birth, stop emission and then step on. The play-on-awake and registry tests build their own
 * engine because they depend on start-up or on nodes coming and going. Gradients and curves are
 * evaluated on their own.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/math/Quat.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pf = rcsim::platform;

namespace {

/// Steps of 1/64 s add up exactly in floats, so ages and counts have no rounding slack.
constexpr float kStep = 1.0f / 64.0f;

// Members are initialised in declaration order and each initialiser uses an earlier one, so the
// engine must stay first and the emitter must precede its system.
struct ParticleFixture : ::testing::Test {
    pf::Engine engine;
    pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
    pf::Node& emitter = engine.createNode("emitter");
    pf::ParticleSystem& system = emitter.addComponent<pf::ParticleSystem>();

    // Takes whole steps until the sum reaches the given time: 0.5 s is 32 steps and 1 s is 64. A
    // time that is not a multiple of kStep rounds up to the next step.
    void simulate(float seconds) {
        for (float t = 0.0f; t < seconds; t += kStep) system.simulate(kStep);
    }
    /// Particles born in place and at rest, one per step.
    void stillEmitter() {
        // With no speed and a zero radius, any later displacement comes from a force or from the
        // emitter itself.
        system.main.startSpeed = 0.0f;
        system.shape.radius = 0.0f;
        // 64 particles per second times 1/64 s gives exactly one birth per step, with no fraction
        // left over.
        system.emission.rateOverTime = 64.0f;
        system.play();
    }
};

}  // namespace

// One system runs all the rows, so each row sets every value it depends on and starts its own
// emission cycle.
TEST_F(ParticleFixture, CountsAfterEmissionLifetimeAndCap) {
    struct Row {
        const char* what;
        float rate;      // particles/s
        float lifetime;  // s
        int maxParticles;
        bool looping;
        float duration;  // s
        float seconds;   // simulated
        int expected;
    };
    // Rates that give no whole number per step rely on the fraction being carried over: 10 per
    // second is 0.15625 births a step, which still adds up to 10 after 64 steps. In the expiry row
    // the ages after the last step run from 0 to 63/64 s, and the 16 below 0.25 s survive, so a
    // particle whose age equals its lifetime is gone.
    const std::vector<Row> rows = {
        // Rate × time.
        {"ten per second for a second", 10, 5, 1000, true, 5, 1, 10},
        {"64 per second for half a second", 64, 5, 1000, true, 5, 0.5f, 32},
        // One birth per step and 16 steps of life: the oldest has just expired.
        {"lifetime expiry", 64, 0.25f, 1000, true, 5, 1, 16},
        // Births beyond the cap are dropped, not queued.
        {"max particles", 1000, 5, 30, true, 5, 1, 30},
        {"zero cap", 1000, 5, 0, true, 5, 1, 0},
        // A non-looping cycle emits for its duration only.
        {"one shot of half a second", 64, 5, 1000, false, 0.5f, 1, 32},
        // A looping cycle keeps emitting past its duration.
        {"looping past the duration", 64, 5, 1000, true, 0.5f, 1, 64},
        {"zero rate", 0, 5, 1000, true, 5, 1, 0},
        {"negative rate counts as zero", -50, 5, 1000, true, 5, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        system.clear();
        system.main.looping = row.looping;
        system.main.duration = row.duration;
        system.main.startLifetime = row.lifetime;
        system.main.maxParticles = row.maxParticles;
        system.emission.rateOverTime = row.rate;
        // A looping row leaves the system playing, so stop comes before play to begin the next row
        // with a new cycle.
        system.stop();
        system.play();
        simulate(row.seconds);
        EXPECT_EQ(system.particleCount(), row.expected);
    }
}

// The first cycle emits for 0.5 s, which is 32 births, and the remaining half second only ages
// them.
TEST_F(ParticleFixture, OneShotStopsPlayingAndPlayStartsANewCycle) {
    system.main.looping = false;
    system.main.duration = 0.5f;
    system.emission.rateOverTime = 64.0f;
    system.play();
    simulate(1.0f);
    EXPECT_FALSE(system.isPlaying());
    system.play();
    EXPECT_TRUE(system.isPlaying());
    // The cycle clock is back at zero; otherwise the 0.5 s duration would already be used up and
    // the second cycle would emit nothing.
    EXPECT_EQ(system.time(), 0.0f);
    simulate(0.25f);
    // The second play keeps the 32 living particles and 16 steps add 16 more. This relies on the
    // default lifetime being longer than the oldest particle's age of 79/64 s.
    EXPECT_EQ(system.particleCount(), 32 + 16);
}

// Eight births have ages 0 to 7/64 s when emission stops. Eight steps later they are 8/64 to 15/64
// s old, still under the lifetime of 16/64 s; after eight more the youngest is exactly 16/64 s
// old, so all have expired.
TEST_F(ParticleFixture, StopKeepsLivingParticlesUntilTheyExpire) {
    system.main.startLifetime = 0.25f;
    system.emission.rateOverTime = 64.0f;
    system.play();
    simulate(0.125f);
    system.stop();
    simulate(0.125f);
    EXPECT_EQ(system.particleCount(), 8);  // no births, none old enough yet
    simulate(0.125f);
    EXPECT_EQ(system.particleCount(), 0);
}

// The flag is set after addComponent and still takes effect, so the decision to play has to wait
// until the component starts. A stop made before that must outlast the start.
TEST(ParticleSystem, PlayOnAwakeUnlessStoppedFirst) {
    struct Row {
        const char* what;
        bool playOnAwake;
        bool stopBeforeStart;
        bool playing;
    };
    const std::vector<Row> rows = {
        {"plays on its own", true, false, true},
        {"off", false, false, false},
        // Set up right after addComponent, before the first frame.
        {"stopped before its start", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();
        auto& system = engine.createNode("smoke").addComponent<pf::ParticleSystem>();
        system.main.playOnAwake = row.playOnAwake;
        if (row.stopBeforeStart) system.stop();
        engine.runFrames(10);
        EXPECT_EQ(system.isPlaying(), row.playing);
        // Playing alone is not enough: ten frames at the default settings must also have produced
        // a particle, and a system that is not playing must have none.
        EXPECT_EQ(system.particleCount() > 0, row.playing);
    }
}

// The particle is at rest, so the emitter's move of 10 m is the only possible cause of a changed
// world position.
TEST_F(ParticleFixture, WorldSpaceParticlesStayBehindWhenTheEmitterMoves) {
    struct Row {
        pf::ParticleSimulationSpace space;
        pf::Vec3 expected;  // m, world position of the particle after the move
    };
    const std::vector<Row> rows = {
        {pf::ParticleSimulationSpace::World, {0, 0, 0}},
        {pf::ParticleSimulationSpace::Local, {10, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.space == pf::ParticleSimulationSpace::World ? "world" : "local");
        emitter.setPosition({0, 0, 0});
        system.clear();
        system.main.simulationSpace = row.space;
        stillEmitter();
        system.simulate(kStep);
        ASSERT_EQ(system.particleCount(), 1);
        // Without this stop the next step would add a second particle at the new emitter position.
        system.stop();
        emitter.setPosition({10, 0, 0});
        system.simulate(kStep);
        // Stored positions are in the simulation space, so worldPosition is needed to compare both
        // spaces in the same terms.
        const pf::Vec3 at = system.worldPosition(system.particles()[0]);
        EXPECT_NEAR(at.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(at.y, row.expected.y, 1e-5f);
        EXPECT_NEAR(at.z, row.expected.z, 1e-5f);
    }
}

// The two space settings are independent, so all four pairs are tried. Where they differ, the
// force has to be turned into the space in which the velocity is kept.
TEST_F(ParticleFixture, ForceAcceleratesInItsOwnSpace) {
    // Semi-implicit Euler over 64 steps: y = −9 · (1 + 2 + … + 64) / 64².
    const float fallen = -9.0f * 65.0f / 128.0f;
    struct Row {
        const char* what;
        pf::ParticleSimulationSpace simulation;
        pf::ParticleSimulationSpace force;
        pf::Vec3 expected;  // m, world displacement after 1 s
    };
    // The emitter is turned 90° about z: its local −y is world +x.
    const std::vector<Row> rows = {
        {"world force, world particles",
         pf::ParticleSimulationSpace::World,
         pf::ParticleSimulationSpace::World,
         {0, fallen, 0}},
        {"world force, local particles",
         pf::ParticleSimulationSpace::Local,
         pf::ParticleSimulationSpace::World,
         {0, fallen, 0}},
        {"local force, world particles",
         pf::ParticleSimulationSpace::World,
         pf::ParticleSimulationSpace::Local,
         {-fallen, 0, 0}},
        {"local force, local particles",
         pf::ParticleSimulationSpace::Local,
         pf::ParticleSimulationSpace::Local,
         {-fallen, 0, 0}},
    };
    // Without a turned emitter, local and world axes would coincide and a missing conversion would
    // go unnoticed.
    emitter.setRotation(pf::Quat::euler(0, 0, 90));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        system.clear();
        system.main.simulationSpace = row.simulation;
        system.forceOverLifetime = {true, {0, -9, 0}, row.force};
        stillEmitter();
        // The birth step leaves the particle at age 0 and unaccelerated, so the following 64 steps
        // match the 64 terms of the sum: 9 · 2080 / 4096 ≈ 4.570 m. The continuous result would be
        // 4.5 m, well outside the tolerance.
        system.simulate(kStep);
        system.stop();
        simulate(1.0f);
        ASSERT_EQ(system.particleCount(), 1);
        const pf::Vec3 at = system.worldPosition(system.particles()[0]);
        EXPECT_NEAR(at.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, row.expected.y, 1e-3f);
        EXPECT_NEAR(at.z, row.expected.z, 1e-3f);
    }
}

// The angle is measured from the axis to the edge of the cone, not across it: a 30° row allows
// velocities up to 30° from forward.
TEST_F(ParticleFixture, ConeSpraysWithinItsAngleAroundTheNodeForward) {
    struct Row {
        float angle;   // degrees
        float radius;  // m
    };
    const std::vector<Row> rows = {{0, 0}, {30, 0}, {30, 2}, {90, 1}};
    emitter.setRotation(pf::Quat::euler(0, 90, 0));  // forward is world +x
    system.main.simulationSpace = pf::ParticleSimulationSpace::World;
    system.main.startSpeed = 4.0f;
    // 6400 per second over 1/64 s gives 100 births in one step. Newborns have not moved yet, so
    // their positions are still the points where they were born.
    system.emission.rateOverTime = 6400.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        system.clear();
        system.shape = {row.angle, row.radius};
        system.play();
        system.simulate(kStep);
        ASSERT_EQ(system.particleCount(), 100);
        float widest = 0.0f, farthest = 0.0f;
        for (const auto& particle : system.particles()) {
            EXPECT_NEAR(particle.velocity.magnitude(), 4.0f, 1e-4f);
            widest = std::max(widest, pf::Vec3::angle(particle.velocity, pf::Vec3::right()));
            // Born on the base disc, which lies across the world x axis.
            EXPECT_NEAR(particle.position.x, 0.0f, 1e-5f);
            farthest = std::max(farthest, particle.position.magnitude());
        }
        // The upper bounds are strict apart from rounding, while the lower bounds below catch a
        // spray that stays bunched around the axis or the centre. For zero angle or radius the
        // lower bound is simply 0.
        EXPECT_LE(widest, row.angle + 0.01f);
        EXPECT_LE(farthest, row.radius + 1e-5f);
        // A hundred draws fill most of the cone and the disc.
        EXPECT_GE(widest, row.angle * 0.7f);
        EXPECT_GE(farthest, row.radius * 0.7f);
    }
}

// A lifetime of 1 s makes the age equal to the fraction of life, so everything is sampled at 0.5.
TEST_F(ParticleFixture, SizeColourAndRotationFollowTheLifetime) {
    system.main.startLifetime = 1.0f;
    system.main.startSize = 2.0f;
    system.main.startColor = pf::Color(1.0f, 0.5f, 1.0f, 1.0f);
    system.sizeOverLifetime = {true, {0.0f, 1.0f, 1.0f, 3.0f}};
    system.colorOverLifetime.enabled = true;
    system.colorOverLifetime.color.setKeys({{pf::Color::white(), 0.0f}, {pf::Color(0, 0, 1), 1.0f}},
                                           {{1.0f, 0.0f}, {0.2f, 1.0f}});
    system.rotationOverLifetime = {true, {0.5f, 0.9f}};
    stillEmitter();
    system.simulate(kStep);
    system.stop();
    simulate(0.5f);
    ASSERT_EQ(system.particleCount(), 1);
    const auto& particle = system.particles()[0];
    EXPECT_FLOAT_EQ(particle.age, 0.5f);
    // The curve gives 2 halfway from 1 to 3, and it multiplies the start size rather than
    // replacing it.
    EXPECT_NEAR(system.currentSize(particle), 2.0f * 2.0f, 1e-5f);
    // Halfway from white to blue is (0.5, 0.5, 1); times the start colour this is (0.5, 0.25, 1).
    // Alpha has its own keys, and halfway from 1 to 0.2 is 0.6.
    const pf::Color color = system.currentColor(particle);
    EXPECT_NEAR(color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(color.g, 0.25f, 1e-5f);
    EXPECT_NEAR(color.b, 1.0f, 1e-5f);
    EXPECT_NEAR(color.a, 0.6f, 1e-5f);
    // The angular velocity may be anything in the given range, so the rotation is checked against
    // the value this particle received.
    EXPECT_GE(particle.angularVelocity, 0.5f);
    EXPECT_LE(particle.angularVelocity, 0.9f);
    EXPECT_NEAR(particle.rotation, particle.angularVelocity * 0.5f, 1e-5f);
}

TEST(ParticleGradient, InterpolatesSortedKeysAndHoldsTheEnds) {
    pf::ParticleGradient gradient;
    // Given out of order on purpose.
    gradient.setKeys({{pf::Color(0, 0, 1), 1.0f}, {pf::Color(1, 0, 0), 0.25f}}, {{0.0f, 0.5f}});
    struct Row {
        float t;
        pf::Color expected;
    };
    const std::vector<Row> rows = {
        {0.0f, {1, 0, 0, 0}},          // before the first key: the first key
        {0.25f, {1, 0, 0, 0}},         // on a key
        {0.625f, {0.5f, 0, 0.5f, 0}},  // halfway between the colour keys; one alpha key holds
        {2.0f, {0, 0, 1, 0}},          // after the last key: the last key
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        const pf::Color c = gradient.evaluate(row.t);
        EXPECT_NEAR(c.r, row.expected.r, 1e-5f);
        EXPECT_NEAR(c.g, row.expected.g, 1e-5f);
        EXPECT_NEAR(c.b, row.expected.b, 1e-5f);
        EXPECT_NEAR(c.a, row.expected.a, 1e-5f);
    }
    // No keys at all: opaque white.
    EXPECT_EQ(pf::ParticleGradient().evaluate(0.5f), pf::Color::white());
}

// The four values are time and value of the first key, then of the second. At 0.4, halfway between
// 0.2 and 0.6, the result is halfway from 1 to 3.
TEST(ParticleCurve, TwoKeysLinearBetweenFlatOutside) {
    const pf::ParticleCurve curve{0.2f, 1.0f, 0.6f, 3.0f};
    struct Row {
        float t;
        float expected;
    };
    const std::vector<Row> rows = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.4f, 2.0f}, {0.6f, 3.0f}, {1.0f, 3.0f}};
    for (const Row& row : rows) EXPECT_NEAR(curve.evaluate(row.t), row.expected, 1e-5f) << row.t;
    // Both keys at one time: a step there.
    const pf::ParticleCurve step{0.5f, 1.0f, 0.5f, 2.0f};
    EXPECT_EQ(step.evaluate(0.4f), 1.0f);
    // At the shared time the second key wins, and the zero-length interval must not lead to a
    // division by zero.
    EXPECT_EQ(step.evaluate(0.5f), 2.0f);
}

// No frame runs here, so joining on creation or cloning and leaving on destroyImmediate must both
// take effect at once.
TEST(ParticleSystemRegistry, JoinsAndLeavesTheRenderWorld) {
    pf::Engine engine;
    auto& world = engine.addModule<pf::RenderWorld>();
    pf::Node& node = engine.createNode("spray");
    node.addComponent<pf::ParticleSystem>();
    engine.instantiate(node);
    EXPECT_EQ(world.particleSystems().size(), 2u);
    engine.destroyImmediate(node);
    ASSERT_EQ(world.particleSystems().size(), 1u);
    EXPECT_EQ(world.particleSystems()[0]->node().name(), "spray(Clone)");
}
