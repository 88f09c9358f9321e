#include "contact/BasicGear.h"

#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimTestContext.h"
#include "platform/physics/SphereCollider.h"
#include "platform/res/Resources.h"
#include "platform/scene/Node.h"
#include "radio/SimPart.h"
#include "radio/SimReceiver.h"

#include "../model/TestPlane.h"
#include "support/LowestColliderPoint.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;

constexpr float kGravity = 9.81f;
constexpr float kPush = 0.3f;  ///< of the weight: the test plane's push along its axis

/// A transmitter stand-in whose channels the test sets; the receiver passes them through.
class Source : public SimPart {
public:
    Source() : SimPart("transmiter", "tx") {}
    float getNumberOfChannels() const override { return 8; }
    float getControlData(float channel) const override {
        const auto it = channels.find(channel);
        return it == channels.end() ? 0.0f : it->second;
    }
    std::map<float, float> channels{{3.0f, -1.0f}};  // throttle idle
};

/// Binds a model's first receiver to source.
void feedReceiver(ModelControl& controller, Source& source) {
    ASSERT_TRUE(controller.receivers && !controller.receivers->empty());
    (*controller.receivers)[0]->findControllingPart(ControlSources{{&source}});
}

/// Yaw of a rotation in degrees, in -180..180.
float yawOf(const pf::Quat& rotation) {
    float yaw = rotation.eulerAngles().y;
    if (yaw > 180.0f) yaw -= 360.0f;
    return yaw;
}

/// Heading of a forward axis in degrees, from +z towards +x.
float headingOf(const Vec3& forward) {
    return std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f;
}

/// A model root with its controller and rigid body, one receiver fed by a Source, and gear legs added the
/// way the gear builder leaves them: leg node under "<leg>_mov" under the root, with pr, radius and mctx.
class GearRig : public ::testing::Test {
protected:
    GearRig() {
        sim.createGround();
        root = &sim.engine.createNode("Model");
        root->setPosition({0.0f, 1.0f, 0.0f});
        controller = &root->addComponent<ModelControl>();
        controller->model = root->handle();
        body = &root->addComponent<pf::RigidBody>();
        body->setUseGravity(false);
        controller->body = body->handle<pf::RigidBody>();
        auto receiver = std::make_unique<SimReceiver>("receiver", "rx");
        receiverRecord.ht["inputName"] = {"tx"};
        receiverRecord.ht["inputType"] = {"transmiter"};
        receiver->setPr(&receiverRecord);
        receiver->setMctx(controller);
        receiver->Start();
        receiver->findControllingPart(ControlSources{{&source}});
        controller->receivers.emplace();
        controller->receivers->push_back(std::move(receiver));
    }

    BasicGear& leg(const std::string& name, float radius = 0.04f, const Vec3& at = {}) {
        pf::Node& pivot = sim.engine.createNode(name + "_mov", root);
        pivot.setLocalPosition(at);
        pf::Node& node = sim.engine.createNode(name, &pivot);
        auto& gear = node.addComponent<BasicGear>();
        gear.setPr(&params);
        gear.radius = radius;
        gear.setMctx(controller);
        return gear;
    }
    void setKey(const std::string& key, float value) { params.ht[key] = {std::to_string(value)}; }

    pf::test::SimTestContext sim;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
    pf::RigidBody* body = nullptr;
    Source source;
    ParamsRecord params;
    ParamsRecord receiverRecord;
};

TEST_F(GearRig, LegTypeComesFromTheNodeName) {
    struct Row {
        const char* name;
        float type;
    };
    const Row rows[] = {{"maingear1", BasicGear::GEAR_MAIN}, {"maingear2", BasicGear::GEAR_MAIN},
                        {"tailgear", BasicGear::GEAR_TAIL},  {"nosegear", BasicGear::GEAR_NOSE},
                        {"Tailgear", BasicGear::GEAR_OTHER}, {"maingear", BasicGear::GEAR_OTHER},
                        {"", BasicGear::GEAR_OTHER}};
    for (const Row& row : rows) EXPECT_EQ(BasicGear::gearTypeOf(row.name), row.type) << row.name;
}

TEST_F(GearRig, WheelIsBuiltWithTheFixedSettingsAndTheTailSpring) {
    setKey("tailGearSpring", 250);
    setKey("mainGearSpring", 900);  // read, but no leg uses it
    setKey("noseGearSpring", 700);
    setKey("mainGearDamping", 55);
    BasicGear& main = leg("maingear1", 0.05f);
    BasicGear& nose = leg("nosegear", 0.03f);
    BasicGear& other = leg("strut", 0.02f);
    pf::LogCapture log;
    sim.step();

    EXPECT_EQ(log.count("Basic Gear: Add Universal Wheel"), 3);
    EXPECT_EQ(main.mainGearSpring, 900.0f);
    EXPECT_EQ(main.mainGearDamping, 55.0f);
    EXPECT_EQ(other.gearType, BasicGear::GEAR_OTHER);
    for (BasicGear* gear : {&main, &nose, &other}) {
        SCOPED_TRACE(gear->node().name());
        UniversalWheel* wheel = gear->uw.get();
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->springRate, 250.0f);
        EXPECT_EQ(wheel->mass, 0.01f);
        EXPECT_EQ(wheel->radius, gear->radius);
        EXPECT_EQ(wheel->suspensionTravel, 0.02f);
        EXPECT_EQ(wheel->springPreload, 0.0f);
        EXPECT_EQ(wheel->damping, 3.0f);
        EXPECT_EQ(wheel->axisBrake, 10.0f);
        EXPECT_EQ(wheel->sidewayFrictionCoef, 1.123f);
        EXPECT_EQ(wheel->forwardFrictionCoef, 1.0f);
        EXPECT_EQ(wheel->rigidBody.get(), body);

        pf::Node* wheelNode = gear->uwga.get();
        ASSERT_NE(wheelNode, nullptr);
        EXPECT_EQ(wheelNode->parent(), &gear->node());
        EXPECT_EQ(&wheel->node(), wheelNode);
        EXPECT_EQ(wheelNode->layer(), ModelControl::LAYER_MODEL_COLLIDER);
        // The wheel rolls along the leg's right axis.
        EXPECT_LT(Vec3(wheelNode->forward() - gear->node().right()).magnitude(), 1e-5f);
        EXPECT_LT(Vec3(wheelNode->position() - gear->node().position()).magnitude(), 1e-5f);
        auto* sphere = wheelNode->getComponent<pf::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_FLOAT_EQ(sphere->radius(), 0.5f * gear->radius);
    }
    // No resources here: the wheel material cannot be loaded, the default one stays.
    EXPECT_EQ(log.count("falied to load wheel colider material Common/Materials/WheelColMat"), 3);
}

TEST_F(GearRig, OnTheShippedResourcesTheWheelSphereTakesTheWheelMaterial) {
    sim.engine.addModule<pf::Resources>(test::sourceRoot() / "resources");
    BasicGear& main = leg("maingear1", 0.05f);
    pf::LogCapture log;
    sim.step();
    EXPECT_FALSE(log.contains("falied to load wheel colider material"));
    ASSERT_NE(main.uwga.get(), nullptr);
    const auto* sphere = main.uwga->getComponent<pf::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    // The sphere only keeps the hub out of the ground: it neither grips nor bounces against the tyre.
    const pf::PhysicsMaterial& material = sphere->material();
    EXPECT_EQ(material.dynamicFriction, 0.0f);
    EXPECT_EQ(material.staticFriction, 0.0f);
    EXPECT_EQ(material.bounciness, 0.0f);
    EXPECT_EQ(material.frictionCombine, pf::PhysicsMaterialCombine::Minimum);
    EXPECT_EQ(material.bounceCombine, pf::PhysicsMaterialCombine::Minimum);
}

TEST_F(GearRig, SteeringFollowsTheChosenReceiverChannel) {
    struct Row {
        const char* leg;
        float tailChannel, noseChannel, tailRatio, noseRatio;
        float aileron, rudder;
        float yaw;  // degrees of the "_mov" parent
        const char* why;
    };
    const Row rows[] = {
        {"nosegear", 3, 3, 1, 1, 0, 1, 45, "defaults, full right rudder: nose to 45 degrees"},
        {"tailgear", 3, 3, 1, 1, 0, 1, 1, "defaults, full right rudder: tail to 1 degree"},
        {"tailgear", 3, 3, 20, 1, 0, -0.5f, -10, "tail ratio is in degrees per unit"},
        {"nosegear", 3, 3, 1, 0.5f, 0, -0.4f, -9, "nose ratio is a fraction of 45 degrees"},
        {"tailgear", 1, 3, 10, 1, 0.7f, 1, 7, "tail channel 1 steers from the aileron"},
        {"nosegear", 3, 1, 1, 1, -0.2f, 1, -9, "nose channel 1 steers from the aileron"},
        {"tailgear", 2, 3, 10, 1, 1, 1, 0, "tail channel 2 leaves it straight"},
        {"nosegear", 3, 4, 1, 1, 1, 1, 0, "nose channel 4 leaves it straight"},
        {"tailgear", 3.5f, 3, 10, 1, 1, 1, 0, "a fractional channel setting leaves it straight"},
        {"maingear1", 3, 3, 10, 10, 1, 1, 0, "a main leg does not steer"},
        {"strut", 3, 3, 10, 10, 1, 1, 0, "a leg of another name does not steer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        setKey("tailGearControlChannel", row.tailChannel);
        setKey("noseGearControlChannel", row.noseChannel);
        setKey("tailGearTurnRatio", row.tailRatio);
        setKey("noseGearTurnRatio", row.noseRatio);
        source.channels[1] = row.aileron;
        source.channels[4] = row.rudder;
        BasicGear& gear = leg(row.leg, 0.04f, {0.0f, 10.0f, 0.0f});  // high above the ground
        sim.step(2);
        EXPECT_NEAR(yawOf(gear.node().parent()->localRotation()), row.yaw, 1e-3f);
        sim.engine.destroy(*gear.node().parent());
        sim.step();
    }
}

TEST_F(GearRig, SteeringReplacesTheWholeParentRotationAndFollowsTheChannelEachStep) {
    setKey("noseGearTurnRatio", 0.5f);
    BasicGear& nose = leg("nosegear");
    BasicGear& main = leg("maingear1");
    const pf::Quat tilted = pf::Quat::euler(10.0f, 20.0f, 5.0f);
    nose.node().parent()->setLocalRotation(tilted);
    main.node().parent()->setLocalRotation(tilted);
    source.channels[4] = 0.4f;
    sim.step(2);
    const Vec3 noseAngles = nose.node().parent()->localRotation().eulerAngles();
    EXPECT_NEAR(noseAngles.x, 0.0f, 1e-3f);
    EXPECT_NEAR(noseAngles.z, 0.0f, 1e-3f);
    EXPECT_NEAR(noseAngles.y, 9.0f, 1e-3f);
    source.channels[4] = -1.0f;
    sim.step();
    EXPECT_NEAR(yawOf(nose.node().parent()->localRotation()), -22.5f, 1e-3f);
    // The main leg keeps its initial parent rotation.
    EXPECT_LT(pf::Quat::angle(main.node().parent()->localRotation(), tilted), 1e-3f);
}

TEST_F(GearRig, BadChannelValuesAndMissingReceiversSteerNothing) {
    BasicGear& nose = leg("nosegear");
    source.channels[4] = std::numeric_limits<float>::quiet_NaN();
    sim.step(2);
    EXPECT_NEAR(yawOf(nose.node().parent()->localRotation()), 0.0f, 1e-4f);

    controller->receivers.reset();  // a model without receivers
    BasicGear& tail = leg("tailgear");
    tail.node().parent()->setLocalRotation(pf::Quat::euler(0.0f, 30.0f, 0.0f));
    source.channels[4] = 1.0f;
    sim.step(3);
    EXPECT_FALSE(tail.hasReceivers());
    EXPECT_NEAR(yawOf(tail.node().parent()->localRotation()), 30.0f, 1e-3f);
    ASSERT_NE(tail.uw.get(), nullptr);  // the wheel is still there
}

TEST_F(GearRig, ReceiversAppearingLaterAreTakenAtTheNextStepAndUsedFromTheOneAfter) {
    auto receivers = std::move(controller->receivers);
    controller->receivers.reset();
    BasicGear& nose = leg("nosegear");
    source.channels[4] = 1.0f;
    sim.step(2);
    EXPECT_FALSE(nose.hasReceivers());
    controller->receivers = std::move(receivers);
    sim.step();
    EXPECT_TRUE(nose.hasReceivers());
    EXPECT_NEAR(yawOf(nose.node().parent()->localRotation()), 0.0f, 1e-4f);  // this step only takes them
    sim.step();
    EXPECT_NEAR(yawOf(nose.node().parent()->localRotation()), 45.0f, 1e-3f);
}

TEST_F(GearRig, LegWithoutParentDoesNoSteering) {
    pf::Node& node = sim.engine.createNode("nosegear");
    node.setPosition({0.0f, 5.0f, 0.0f});
    auto& gear = node.addComponent<BasicGear>();
    gear.setPr(&params);
    gear.setMctx(controller);
    source.channels[4] = 1.0f;
    sim.step(3);
    EXPECT_NEAR(yawOf(node.localRotation()), 0.0f, 1e-4f);
    EXPECT_NE(gear.uw.get(), nullptr);
}

TEST_F(GearRig, FlatLegOfRadiusZeroStaysInertAndFinite) {
    body->setUseGravity(true);
    // Leg 1 cm above the ground: a wheel of any size would touch it.
    BasicGear& flat = leg("maingear1", 0.0f, {0.0f, -0.99f, 0.0f});
    root->addComponent<pf::BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
    pf::LogCapture log;
    sim.step(150);
    UniversalWheel* wheel = flat.uw.get();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->contact);
    EXPECT_EQ(wheel->rpm, 0.0f);
    EXPECT_EQ(flat.uwga->getComponent<pf::SphereCollider>(), nullptr);
    EXPECT_TRUE(log.contains("Basic Gear: maingear1 has radius"));
    const Vec3 position = body->position();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    // Nothing holds the body up but its own box, which rests on the ground.
    EXPECT_NEAR(position.y, 0.05f, 0.01f);
}

TEST_F(GearRig, LegsWithoutAUsableRadiusGetNoSphereAndPushNothing) {
    struct Row {
        float radius;
        const char* why;
    };
    const Row rows[] = {
        {-0.02f, "a negative radius"},
        {std::numeric_limits<float>::quiet_NaN(), "a radius that is not a number"},
        {std::numeric_limits<float>::infinity(), "an infinite radius"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // 1 cm above the ground, where a usable wheel would be pressed hard.
        BasicGear& gear = leg("nosegear", row.radius, {0.0f, -0.99f, 0.0f});
        pf::LogCapture log;
        sim.step(5);
        EXPECT_TRUE(log.contains("Basic Gear: nosegear has radius"));
        ASSERT_NE(gear.uwga.get(), nullptr);
        EXPECT_EQ(gear.uwga->getComponent<pf::SphereCollider>(), nullptr);
        ASSERT_NE(gear.uw.get(), nullptr);
        EXPECT_FALSE(gear.uw->contact);
        EXPECT_EQ(body->velocity().magnitude(), 0.0f);
        EXPECT_EQ(body->angularVelocity().magnitude(), 0.0f);
        sim.engine.destroy(*gear.node().parent());
        sim.step();
    }
}

TEST_F(GearRig, TheFixedBrakeSlowsTheSpinTowardsZeroAndNeverReversesIt) {
    // Legs high in the air: only the brake acts on the spin. The wheel's 0.01 kg is raised to 0.1 kg at its
    // first step, so a brake of 10 takes 10 / radius / 0.1 * dt degrees per second off in each step.
    struct Row {
        float radius, rpm, after;
        const char* why;
    };
    const Row rows[] = {
        {0.04f, 1000, 975, "a 4 cm wheel loses 25 degrees per second in a 0.01 s step"},
        {0.02f, 1000, 950, "half the radius, twice the loss"},
        {0.04f, -1000, -975, "a backward spin slows the same way"},
        {0.04f, 10, 0, "a spin below one step's loss stops at exactly 0"},
        {0.04f, -10, 0, "and does not turn the other way"},
    };
    ASSERT_NEAR(sim.dt(), 0.01f, 1e-6f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        BasicGear& gear = leg("maingear1", row.radius, {0.0f, 10.0f, 0.0f});
        sim.step();  // the leg builds its wheel
        UniversalWheel* wheel = gear.uw.get();
        ASSERT_NE(wheel, nullptr);
        wheel->rpm = row.rpm;
        sim.step();
        EXPECT_FALSE(wheel->contact);
        EXPECT_NEAR(wheel->rpm, row.after, 1e-3f);
        sim.engine.destroy(*gear.node().parent());
        sim.step();
    }
}

TEST_F(GearRig, WheelsCarryTheBodyAtTheSpringHeight) {
    // A level box on four legs, centre of mass in the middle: each wheel takes a quarter of the weight.
    body->setUseGravity(true);
    body->setMass(2.0f);
    body->setInertiaTensor({1.0f, 1.0f, 1.0f});
    setKey("tailGearSpring", 100);
    BasicGear& a = leg("maingear1", 0.04f, {-0.2f, -0.1f, 0.2f});
    BasicGear& b = leg("maingear2", 0.04f, {0.2f, -0.1f, 0.2f});
    BasicGear& c = leg("strut", 0.04f, {-0.2f, -0.1f, -0.2f});
    BasicGear& d = leg("strut", 0.04f, {0.2f, -0.1f, -0.2f});
    root->setPosition({0.0f, 0.2f, 0.0f});
    sim.step(600);
    const float load = 2.0f * kGravity / 4.0f;
    const float expectedLegHeight = 0.04f + 0.02f * (1.0f - load / 100.0f);
    for (BasicGear* gear : {&a, &b, &c, &d}) {
        EXPECT_NEAR(gear->node().position().y, expectedLegHeight, 1e-3f);
        EXPECT_TRUE(gear->uw->contact);
    }
    EXPECT_LT(body->velocity().magnitude(), 0.01f);
}

// --- the test plane on its gear -----------------------------------------------------------------

/// The generated test plane on a level box floor (top at y = 0), as its files make it, its receiver fed
/// by a Source; keys are set in its model-wide section before the legs start. It is dropped from a
/// centimetre above its main wheels and left to settle on its three legs.
struct GearedPlane {
    using Keys = std::vector<std::pair<std::string, std::string>>;
    explicit GearedPlane(const Keys& keys = {}) {
        pf::Node& floor = engine.createNode("Floor");
        floor.setPosition({0.0f, -0.5f, 0.0f});
        floor.addComponent<pf::BoxCollider>().setSize({100.0f, 1.0f, 100.0f});
        plane.build(engine);
        if (plane.controller == nullptr || plane.controller->pr == nullptr) return;
        controller = plane.controller;
        for (const auto& [key, value] : keys) controller->pr->ht[key] = {value};
        feedReceiver(*controller, source);
        plane.root->setPosition({0.0f, 0.22f, 0.0f});
    }

    BasicGear* gear(const char* name) const {
        pf::Node* leg = ModelControl::findTransform(name, plane.root);
        return leg != nullptr ? leg->getComponent<BasicGear>() : nullptr;
    }
    /// Runs fixed steps, pushing the body by push (N) along its level heading in each.
    void step(int count, float push = 0.0f) {
        for (int i = 0; i < count; ++i) {
            if (push != 0.0f) controller->body->addForce(levelForward() * push);
            engine.runFrame(engine.time().fixedDeltaTime());
        }
    }
    Vec3 levelForward() const {
        const Vec3 forward = controller->body->node().forward();
        return Vec3(forward.x, 0.0f, forward.z).normalized();
    }
    float heading() const { return headingOf(controller->body->node().forward()); }
    float weight() const { return controller->body->mass() * kGravity; }

    pf::Engine engine;
    test::TestPlane plane{engine};
    ModelControl* controller = nullptr;
    Source source;
};

using test::lowestColliderPoint;

class PlaneOnGear : public ::testing::Test {
protected:
    BasicGear* gear(const char* name) const { return rig.gear(name); }
    void step(int count, float push = 0.0f) { rig.step(count, push); }
    float heading() const { return rig.heading(); }
    float weight() const { return rig.weight(); }

    GearedPlane rig;
    ModelControl* controller = rig.controller;
};

TEST_F(PlaneOnGear, StandsNoseUpOnItsThreeLegsWithTheLoadsOfItsBalance) {
    ASSERT_NE(controller, nullptr);
    step(400);
    pf::RigidBody& body = *controller->body;
    EXPECT_LT(body.velocity().magnitude(), 0.01f);
    EXPECT_LT(body.angularVelocity().magnitude(), 0.01f);
    // It stands on its wheels: no collider touches the floor.
    EXPECT_GT(lowestColliderPoint(*rig.plane.root), 0.01f);

    struct Leg {
        BasicGear* gear;
        Vec3 at;     ///< world, where the wheel's force acts
        Vec3 local;  ///< the leg's centre in the model's frame
    };
    std::vector<Leg> legs;
    for (const char* name : {"maingear1", "maingear2", "tailgear"}) {
        BasicGear* g = gear(name);
        ASSERT_NE(g, nullptr) << name;
        ASSERT_NE(g->uw.get(), nullptr) << name;
        EXPECT_TRUE(g->uw->contact) << name;
        EXPECT_EQ(g->uw->springRate, 15.0f) << name;  // the model file's tailGearSpring
        legs.push_back({g, g->uw->wheelPos, rig.plane.root->inverseTransformPoint(g->node().position())});
    }
    // Loads from the balance of forces and of moments about the centre of mass (x across, z along):
    // sum N = W, sum N (x - xc) = 0, sum N (z - zc) = 0, solved by Cramer's rule.
    const Vec3 c = body.worldCenterOfMass();
    double m[3][3], rhs[3] = {weight(), 0, 0};
    for (int i = 0; i < 3; ++i) {
        m[0][i] = 1;
        m[1][i] = legs[i].at.x - c.x;
        m[2][i] = legs[i].at.z - c.z;
    }
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    ASSERT_GT(std::fabs(d), 1e-9);
    std::vector<float> compression;
    for (int i = 0; i < 3; ++i) {
        double mi[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) mi[r][col] = col == i ? rhs[r] : m[r][col];
        const float load = static_cast<float>(det(mi) / d);
        const float k = legs[i].gear->uw->springRate;
        compression.push_back(load / k);
        EXPECT_NEAR(legs[i].gear->uw->onGroundPressureForce, load, 0.1f) << legs[i].gear->node().name();
        EXPECT_NEAR(legs[i].gear->uw->percentOfSpringCompression, load / k, 0.01f) << legs[i].gear->node().name();
    }
    // The attitude those compressions give: each leg's centre stands radius + travel (1 - p) above the
    // floor along its own down axis, so with the model's frame pitched by a, for the main leg m and the
    // tail leg t: (ym - yt) cos a + (zm - zt) sin a = cos a (rm - rt + travel (pt - pm)).
    const float travel = legs[0].gear->travel;
    const Leg& main = legs[0];
    const Leg& tail = legs[2];
    const float rise = main.gear->radius - tail.gear->radius + travel * (compression[2] - compression[0]) -
                       (main.local.y - tail.local.y);
    const float expectedPitch = std::atan2(rise, main.local.z - tail.local.z) * 180.0f / 3.14159265f;
    const Vec3 forward = body.node().forward();
    const float pitch = std::asin(forward.y) * 180.0f / 3.14159265f;
    EXPECT_GT(expectedPitch, 5.0f);  // a tail-dragger
    EXPECT_NEAR(pitch, expectedPitch, 0.1f);
    EXPECT_NEAR(body.node().right().y, 0.0f, 1e-3f);  // level across
}

TEST_F(PlaneOnGear, MovesStraightOnItsGearUnderAPushAndStopsWhenReleased) {
    // The wheels roll along their legs' right axes, across the model, so moving forward the plane slides
    // on the tyres' lateral grip, which grows with the speed; once the push ends the grip stops it.
    ASSERT_NE(controller, nullptr);
    step(300);
    pf::RigidBody& body = *controller->body;
    const Vec3 start = body.position();
    const float startHeading = heading();
    // 3 s of a push along its heading, small enough not to tip it onto its nose.
    step(300, kPush * weight());
    const Vec3 moved{body.position() - start};
    const float distance = std::hypot(moved.x, moved.z);
    EXPECT_GT(distance, 0.2f);
    EXPECT_NEAR(headingOf(moved), startHeading, 2.0f);
    EXPECT_NEAR(heading(), startHeading, 2.0f);
    EXPECT_GT(body.velocity().magnitude(), 0.05f);

    // Released, it comes to rest without sliding back.
    const Vec3 forward = rig.levelForward();
    float leastForwardSpeed = 0;
    for (int i = 0; i < 200; ++i) {
        step(1);
        leastForwardSpeed = std::min(leastForwardSpeed, Vec3::dot(body.velocity(), forward));
    }
    EXPECT_LT(body.velocity().magnitude(), 0.02f);
    EXPECT_GT(leastForwardSpeed, -0.05f);
    const Vec3 stop = body.position();
    step(100);
    EXPECT_LT(Vec3(body.position() - stop).magnitude(), 0.01f);
}

TEST(PlaneOnGearSteering, RudderTurnsItThroughTheTailLeg) {
    // Each run on a fresh plane: settle, move forward under a push for 3 s, coast for 1 s.
    using Keys = GearedPlane::Keys;
    auto turnWith = [](float rudder) {
        GearedPlane rig(Keys{{"tailGearTurnRatio", "30"}});
        EXPECT_NE(rig.controller, nullptr);
        if (rig.controller == nullptr) return 0.0f;
        rig.source.channels[4] = rudder;
        rig.step(300);
        const float before = rig.heading();
        rig.step(300, kPush * rig.weight());
        rig.step(100);
        float turn = rig.heading() - before;
        if (turn > 180.0f) turn -= 360.0f;
        if (turn < -180.0f) turn += 360.0f;
        return turn;
    };
    const float right = turnWith(1.0f);
    const float straight = turnWith(0.0f);
    const float left = turnWith(-1.0f);
    // Right rudder turns the tail leg's front to the right: moving forward, it carries the tail to the
    // right, and the nose swings left.
    EXPECT_LT(right, -3.0f);
    EXPECT_NEAR(left, -right, 0.2f * std::fabs(right));
    EXPECT_LT(std::fabs(straight), 1.0f);
}

}  // namespace
}  // namespace rcsim
