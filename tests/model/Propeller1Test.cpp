#include "model/Propeller1.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/SimTestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace rcsim {
namespace {

using pf::Vec3;
using pf::test::SimTestContext;

struct PropOptions {
    float mType = ModelControl::M_PLANE;
    bool sound = false;
    bool collider = false;  ///< a small sphere on the propeller node, to meet water
};

/// A stock model of 1 kg floating free (no gravity) with its controller on the top node and one
/// propeller pushing along the model's up axis.
class StockProp {
public:
    explicit StockProp(SimTestContext& sim, const PropOptions& options = {}) {
        Controller::shared.reset();
        context = &sim.engine.createNode("Context").addComponent<Context>();
        context->totalUseTime = 0;  // counted from 0: no stored preferences in this scene
        hub = &sim.engine.createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<ControlerData>();
        context->ctl = hub->handle<Controller>();
        sim.step();  // the hub starts with every axis at -1; tests set theirs after that
        root = &sim.engine.createNode("Model");
        root->addComponent<pf::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        body = &root->addComponent<pf::RigidBody>();
        body->setMass(1);
        body->setUseGravity(false);
        model = &root->addComponent<ModelContext>();
        model->body = body->handle<pf::RigidBody>();
        model->mType = options.mType;
        if (options.sound) sound = &root->addComponent<pf::AudioSource>();
        pf::Node& node = sim.engine.createNode("propeller1", root);
        if (options.collider) node.addComponent<pf::SphereCollider>().setRadius(0.1f);
        prop = &node.addComponent<Propeller1>();
        // The start-up step: the stock controller gives the body a start-up climb of 1 m/s; back to rest.
        sim.step();
        root->setPosition({});
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    ~StockProp() { Controller::shared.reset(); }
    StockProp(const StockProp&) = delete;
    StockProp& operator=(const StockProp&) = delete;

    void throttle(float axis) { hub->setAxis(3, axis); }

    Context* context = nullptr;
    Controller* hub = nullptr;
    pf::Node* root = nullptr;
    pf::RigidBody* body = nullptr;
    ModelContext* model = nullptr;
    pf::AudioSource* sound = nullptr;
    Propeller1* prop = nullptr;
};

TEST(Propeller1, LinValueClampsAndRefusesAnEmptyRange) {
    struct Row {
        float a, b, fx1, fx2, x, expected;
    };
    const Row rows[] = {
        {0, 10, 6, 9.8f, 5, 7.9f},  {0, 10, 6, 9.8f, -3, 6},
        {0, 10, 6, 9.8f, 12, 9.8f}, {10, 25, 9.8f, 0, 20, 9.8f * 5 / 15},
        {10, 25, 9.8f, 0, 40, 0},   {5, 5, 1, 2, 5, 0},  // no width: 0
        {5, 3, 1, 2, 4, 0},                              // b below a: 0
    };
    for (const Row& row : rows)
        EXPECT_NEAR(Propeller1::linValue(row.a, row.b, row.fx1, row.fx2, row.x), row.expected, 1e-4f)
            << row.a << ".." << row.b << " at " << row.x;
}

TEST(Propeller1, ThrustPushesFallsOffWithAxialSpeedAndBrakesBeyondIt) {
    struct Row {
        float axis;
        float speed;  ///< m/s along the thrust axis
        float thrust;
    };
    const Row rows[] = {
        {-1, 0, 0},                                         // idle: nothing
        {1, 0, 6},                                          // full throttle at rest: thrustZero
        {1, 10, 9.8f},                                      // at optSpeed: thrustOpt
        {1, 20, 9.8f * 5 / 15},                             // falling to 0 at 25 m/s
        {1, -20, 9.8f * 5 / 15},                            // the sign of the axial speed is ignored
        {1, 30, -0.5f * (6 + 3.8f * 0.5f)},                 // driven faster than it pushes: a brake
        {0, 20, -0.5f * 0.5f * (6 + 3.8f * 0.75f)},         // half throttle brakes above 12.5 m/s
        {0, 40, -0.5f * 0.5f * (9.8f - 9.8f * 2.5f / 15)},  // and counts at most 25 m/s
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockProp model(sim);
        model.throttle(row.axis);
        model.body->setVelocity({0, row.speed, 0});
        sim.step();
        const Propeller1& prop = *model.prop;
        EXPECT_NEAR(prop.thrust, row.thrust, 1e-3f) << row.axis << " at " << row.speed;
        EXPECT_NEAR(Vec3::distance(prop.worldLiftVect, {0, row.thrust, 0}), 0, 1e-3f);
        const float gained = model.body->velocity().y - row.speed;
        EXPECT_NEAR(gained, row.thrust * sim.dt(), 1e-3f) << "the force reaches the body";
    }
}

TEST(Propeller1, ReverseAndChannelPickTheStick) {
    SimTestContext sim;
    StockProp model(sim);
    model.prop->reverse = true;
    model.throttle(-1);
    sim.step();
    EXPECT_NEAR(model.prop->thrust, 6, 1e-4f) << "a reversed idle stick is full throttle";

    SimTestContext other;
    StockProp second(other);
    second.prop->channel = 4;
    second.hub->setAxis(4, 1);
    second.throttle(-1);
    other.step();
    EXPECT_NEAR(second.prop->thrust, 6, 1e-4f) << "channel 4 drives it, not the throttle";
}

TEST(Propeller1, ABoatPropellerFadesOutAboveTheWater) {
    struct Row {
        float mType;
        float height;  ///< m of the force point; the water level is 0 before any water is met
        float thrust;
    };
    const float boat = ModelControl::M_BOAT;
    const Row rows[] = {
        {boat, -0.2f, 6}, {boat, 0, 6},    {boat, 0.05f, 3},
        {boat, 0.1f, 0},  {boat, 0.5f, 0}, {ModelControl::M_PLANE, 0.5f, 6},  // only boats
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockProp model(sim, {.mType = row.mType});
        model.root->setPosition({0, row.height, 0});
        model.throttle(1);
        sim.step();
        EXPECT_NEAR(model.prop->thrust, row.thrust, 1e-3f) << row.mType << " at " << row.height;
        EXPECT_NEAR(model.model->propLevel, row.height, 1e-5f);
    }
}

TEST(Propeller1, ACrashCutsTheThrust) {
    SimTestContext sim;
    StockProp model(sim);
    model.throttle(1);
    sim.step();
    EXPECT_GT(model.prop->thrust, 5);
    model.context->crashFlag = 1;
    sim.step();
    EXPECT_EQ(model.prop->thrust, 0);
    EXPECT_EQ(model.prop->f, 0);
}

TEST(Propeller1, TheEngineSoundFollowsTheThrottle) {
    struct Row {
        float axis;
        float pitch;
        bool muted;
    };
    const Row rows[] = {
        {-1, 0.9f, true},
        {-0.95f, 0.9f + 0.025f * 1.2f, true},  // engine speed 0.025: still muted
        {0, 0.9f + 0.5f * 1.2f, false},
        {1, 0.9f + 1.2f, false},
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockProp model(sim, {.sound = true});
        model.throttle(row.axis);
        sim.step();
        EXPECT_NEAR(model.sound->pitch(), row.pitch, 1e-4f) << row.axis;
        EXPECT_EQ(model.sound->mute(), row.muted) << row.axis;
    }
}

TEST(Propeller1, TheEngineSpeedIsSharedWithTheModel) {
    for (const float axis : {-1.0f, 0.0f, 1.0f}) {
        SimTestContext sim;
        StockProp model(sim);
        model.throttle(axis);
        sim.step();
        EXPECT_NEAR(model.model->rpm, (axis + 1) / 2, 1e-5f);
    }
}

TEST(Propeller1, RotationDampingSlowsTheTurnWithTheEngine) {
    struct Row {
        float axis;
        bool damped;
    };
    for (const Row& row : {Row{1, true}, Row{-1, false}}) {
        SimTestContext sim;
        StockProp model(sim);
        model.prop->propDampCoef = 2;
        model.prop->zRotDampCoef = 1;
        model.prop->liftVect = {};  // no thrust: only the damping acts
        model.throttle(row.axis);
        model.body->setAngularDrag(0);
        model.body->setAngularVelocity({0, 0, 2});
        sim.simulate(0.2f);
        const float spin = model.body->angularVelocity().z;
        if (row.damped) {
            EXPECT_LT(spin, 1.9f) << "full throttle damps";
        } else {
            EXPECT_NEAR(spin, 2, 1e-3f) << "an idle engine does not";
        }
    }
}

TEST(Propeller1, CountsTheWaterVolumesItIsIn) {
    SimTestContext sim;
    // Two overlapping pools: A from x -5 to 5 with its surface at 0, B from 0 to 10 with its surface at 0.5.
    auto pool = [&](const char* name, float x, float top) {
        pf::Node& node = sim.engine.createNode(name);
        node.setPosition({x, top - 1, 0});
        auto& box = node.addComponent<pf::BoxCollider>();
        box.setSize({10, 2, 10});
        box.setTrigger(true);
        node.addComponent<FluidVolume>();
    };
    StockProp model(sim, {.mType = ModelControl::M_PLANE, .collider = true});  // started before the pools
    pool("PoolA", 0, 0);
    pool("PoolB", 5, 0.5f);
    model.throttle(-1);
    model.root->setPosition({-8, -0.3f, 0});
    model.body->setVelocity({4, 0, 0});

    struct Check {
        float at;  ///< s
        int count;
        float level;
    };
    const Check checks[] = {
        {0.3f, 0, 0},      // not yet in: the level starts at 0
        {1.4f, 1, 0},      // in A
        {2.6f, 2, 0.5f},   // in both: the level met at the last entry
        {3.9f, 1, 0.5f},   // A left: kept
        {5.1f, 0, -1000},  // B left too
    };
    float elapsed = 0;
    for (const Check& check : checks) {
        sim.simulate(check.at - elapsed);
        elapsed = check.at;
        const Propeller1& prop = *model.prop;
        EXPECT_EQ(prop.waterCount, check.count) << "at " << check.at << " s";
        EXPECT_NEAR(prop.waterLevel, check.level, 1e-4f) << "at " << check.at << " s";
        EXPECT_EQ(prop.waterFlag, check.count > 0 ? 1 : 0) << "at " << check.at << " s";
        if (check.count > 0 || check.level < 0) {
            EXPECT_NEAR(model.model->waterLevel, check.level, 1e-4f) << "at " << check.at << " s";
        }
    }
}

}  // namespace
}  // namespace rcsim
