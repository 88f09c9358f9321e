#include "aero/PhysicsWing.h"

#include "aero/PhysicsProp.h"
#include "aero/PhysicsSphere.h"
#include "aero/Wind.h"
#include "contact/BuoyancyForce.h"
#include "contact/FluidVolume.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/RenderWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace rcsim {
namespace {

using pf::test::SimTestContext;

constexpr float kDeg = std::numbers::pi_v<float> / 180;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kMass = 10;  ///< kg of the test body

/// Velocity of speed v moving forward (+z) and downward at a degrees: the flow meets the surface from
/// below at a. With back set the surface moves trailing edge first.
pf::Vec3 diving(float v, float a, bool back = false) {
    return {0, -v * std::sin(a * kDeg), (back ? -v : v) * std::cos(a * kDeg)};
}

/// A wind that blows the same everywhere.
class SteadyWind : public Wind {
public:
    explicit SteadyWind(const pf::Vec3& v) : vect(v) {}
    pf::Vec3 getWindVect(const pf::Vec3& /*position*/) override { return vect; }
    pf::Vec3 vect;
};

/// A weightless 10 kg body high above nothing, with unit inertia, its model controller and one surface
/// of 1 m by 0.5 m (0.5 m²) centred on the body, its plane the body's x-z plane.
struct WingRig {
    explicit WingRig(bool sphere = false, const pf::Vec3& start = {0, 50, 0})
        : body(sim.createBox("Plane", start, {1, 0.1f, 1}, kMass)) {
        body.setUseGravity(false);
        body.setAngularDrag(0);
        body.setInertiaTensor({1, 1, 1});
        model.body = body.handle<pf::RigidBody>();
        if (sphere)
            wing = &wingNode.addComponent<PhysicsSphere>();
        else
            wing = &wingNode.addComponent<PhysicsWing>();
        wing->setMctx(&model);
        wing->lX = -0.5f;
        wing->hX = 0.5f;
        wing->lZ = -0.25f;
        wing->hZ = 0.25f;
        wing->wingSize = 0.5f;
    }

    /// Sets the body moving and runs the step in which the surface takes its first position.
    void fly(const pf::Vec3& v) {
        body.setVelocity(v);
        sim.step();
    }
    /// Runs one step; the force (N) the body took in it, from its change of velocity.
    pf::Vec3 measure() {
        const pf::Vec3 before = body.velocity();
        angularBefore = body.angularVelocity();
        centreBefore = body.worldCenterOfMass();
        sim.step();
        return (body.velocity() - before) * (kMass / sim.dt());
    }
    /// rad/s² of the last measured step.
    pf::Vec3 angularAcceleration() const { return (body.angularVelocity() - angularBefore) / sim.dt(); }

    SimTestContext sim;
    pf::Node& modelNode = sim.engine.createNode("Model");
    ModelControl& model = modelNode.addComponent<ModelControl>();
    pf::RigidBody& body;
    pf::Node& wingNode = sim.engine.createNode("wing", &body.node());
    PhysicsWing* wing = nullptr;
    pf::Vec3 angularBefore;
    pf::Vec3 centreBefore;  ///< world centre of mass as the measured step began
};

// Hand-worked: 0.5 m² at 10 m/s gives q = 1 · 0.5 · 10² = 50 (no density, no one-half). Lift = cL · 0.8 · q
// and drag = q · (cD · 0.8 + 0.8 · 0.04) with every factor 1, cL and cD of "NACA-0009":
//   0°: cL 0, cD 0: lift 0, drag 50 · 0.032 = 1.6
//   5°: cL 0.49, cD 0.01: lift 19.6, drag 50 · (0.008 + 0.032) = 2.0
//  10°: cL 0.8, cD 0.02: lift 32, drag 50 · (0.016 + 0.032) = 2.4
//  20°: cL 0.75, cD 0.3: lift 30, drag 50 · (0.24 + 0.032) = 13.6
// -10° (flow from above): lift -32, drag 2.4. Trailing edge first from below at 10°: angle 170, folded to
// -10, lift +0.8 by the sign of 170: 32, drag 2.4. Straight backward: angle -180, folded 0: drag 1.6.
TEST(PhysicsWing, LiftAndDragOfABuiltInAirfoilMatchTheFormula) {
    struct Row {
        const char* what;
        pf::Vec3 velocity;
        float alfaDeg, alfa90, lift, drag;
    };
    const std::vector<Row> rows = {
        {"level", diving(10, 0), 0, 0, 0, 1.6f},
        {"5 degrees", diving(10, 5), 5, 5, 19.6f, 2.0f},
        {"10 degrees", diving(10, 10), 10, 10, 32, 2.4f},
        {"20 degrees", diving(10, 20), 20, 20, 30, 13.6f},
        {"flow from above", diving(10, -10), -10, -10, -32, 2.4f},
        {"trailing edge first", diving(10, 10, true), 170, -10, 32, 2.4f},
        {"straight backward", diving(10, 0, true), -180, 0, 0, 1.6f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        rig.fly(row.velocity);
        const pf::Vec3 force = rig.measure();
        const PhysicsWing& w = *rig.wing;
        EXPECT_NEAR(w.alfaDeg, row.alfaDeg, 0.01f);
        EXPECT_NEAR(w.alfa90, row.alfa90, 0.01f);
        EXPECT_NEAR(w.mySpeedMs, 10, 1e-3f);
        EXPECT_NEAR(w.lift, row.lift, 0.01f * std::fabs(row.lift) + 1e-3f);
        EXPECT_NEAR(w.drag, row.drag, 0.01f * row.drag);
        // The body took both: drag against the motion, lift square to it, upward for positive lift.
        const pf::Vec3 along = row.velocity.normalized();
        EXPECT_NEAR(pf::Vec3::dot(force, along), -row.drag, 0.02f * row.drag + 0.02f);
        const pf::Vec3 square = force - along * pf::Vec3::dot(force, along);
        EXPECT_NEAR(square.magnitude(), std::fabs(row.lift), 0.02f * std::fabs(row.lift) + 0.02f);
        if (row.lift != 0) {
            EXPECT_EQ(square.y > 0, row.lift > 0);
        }
        // Applied at the centre: no turn.
        EXPECT_NEAR(rig.angularAcceleration().magnitude(), 0, 1e-2f);
    }
}

// The custom airfoil is looked up at 180 degrees minus the angle of attack: its default tables are
// "NACA-0009" mirrored, so 10 degrees from below gives the same 32 N and 2.4 N.
TEST(PhysicsWing, TheCustomAirfoilIsReadAtTheAttackAngle) {
    WingRig rig;
    rig.sim.engine.runFrame(0);  // the start-up chooses the airfoil by name first
    rig.wing->airfoilIndex = Airfoil::kCustom;
    rig.fly(diving(10, 10));
    rig.measure();
    EXPECT_NEAR(rig.wing->attackAngle, 170, 0.01f);
    EXPECT_NEAR(rig.wing->lift, 32, 0.3f);
    EXPECT_NEAR(rig.wing->drag, 2.4f, 0.03f);
}

TEST(PhysicsWing, ModelFactorsAndTheSurfacesOwnScaleTheForces) {
    WingRig rig;
    rig.model.liftCoef = 2;
    rig.model.dragCoef = 3;
    rig.model.inducedDragCoef = 0.5f;
    rig.wing->liftCoef = 0.5f;
    rig.wing->dragCoef = 2;
    rig.fly(diving(10, 10));
    rig.measure();
    // lift = 0.8 · 0.5 · 0.8 · 2 · 50 = 32; drag = 50 · (0.02 · 2 · 0.8 · 3 + 1 · 0.8 · 0.5 · 0.04) = 5.6
    EXPECT_NEAR(rig.wing->lift, 32, 0.3f);
    EXPECT_NEAR(rig.wing->drag, 5.6f, 0.06f);
}

// A deflected surface in level flight at 10 m/s: its own frame sets the angle. Turned +10 degrees about x
// its leading edge points down, so the flow meets it from above.
TEST(PhysicsWing, ADeflectedSurfaceTakesTheAngleInItsOwnFrame) {
    struct Row {
        float deflection;  ///< degrees about the local x axis
        float alfaDeg, lift;
    };
    for (const Row& row : std::vector<Row>{{10, -10, -32}, {-10, 10, 32}, {0, 0, 0}}) {
        SCOPED_TRACE(row.deflection);
        WingRig rig;
        rig.wingNode.setLocalRotation(pf::Quat::euler(row.deflection, 0, 0));
        rig.fly({0, 0, 10});
        const pf::Vec3 force = rig.measure();
        EXPECT_NEAR(rig.wing->alfaDeg, row.alfaDeg, 0.01f);
        EXPECT_NEAR(rig.wing->lift, row.lift, 0.3f);
        EXPECT_NEAR(force.y, row.lift, 0.3f);  // square to the level flow: straight up or down
        EXPECT_NEAR(force.z, -rig.wing->drag, 0.03f);
    }
}

// Centre of pressure: centre (0.1, 0, 0.3), half-extents 0.5 along x and 0.25 along z, travel 0.5 of them.
TEST(PhysicsWing, TheForceActsAtTheCentreOfPressureThatMovesWithTheFlow) {
    struct Row {
        const char* what;
        pf::Vec3 velocity;
        float zLocked;
        pf::Vec3 expected;  ///< part frame
    };
    const float unlocked = 1 - 10.0f / 90;  // the travel shrinks with the angle when unlocked
    const std::vector<Row> rows = {
        {"forward", diving(10, 10), 1, {0.1f, 0, 0.3f + 0.125f}},
        {"backward", diving(10, 10, true), 1, {0.1f, 0, 0.3f - 0.125f}},
        {"forward, unlocked", diving(10, 10), 0, {0.1f, 0, 0.3f + 0.125f * unlocked}},
        {"sideways", {10 * std::cos(10 * kDeg), -10 * std::sin(10 * kDeg), 0}, 1, {0.1f + 0.25f, 0, 0.3f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        rig.wing->centerMove = {0.1f, 0, 0.3f};
        rig.wing->liftPosZCoef = 0.5f;
        rig.wing->liftPosZLocked = row.zLocked;
        rig.fly(row.velocity);
        const pf::Vec3 force = rig.measure();
        const PhysicsWing& w = *rig.wing;
        EXPECT_NEAR(w.localLiftPos.x, row.expected.x, 1e-4f);
        EXPECT_NEAR(w.localLiftPos.y, 0, 1e-6f);
        EXPECT_NEAR(w.localLiftPos.z, row.expected.z, 1e-4f);
        // The body turned as the force at that point says: torque = r × F with unit inertia.
        const pf::Vec3 r = w.worldLiftPos - rig.centreBefore;
        const pf::Vec3 torque = pf::Vec3::cross(r, force);
        const pf::Vec3 turned = rig.angularAcceleration();
        EXPECT_GT(torque.magnitude(), 1);
        EXPECT_NEAR(turned.x, torque.x, 0.03f * torque.magnitude());
        EXPECT_NEAR(turned.y, torque.y, 0.03f * torque.magnitude());
        EXPECT_NEAR(turned.z, torque.z, 0.03f * torque.magnitude());
    }
}

// A drag sphere of drag 2: drag = q · 2 · 0.8 · (cD + model inducedDragCoef) = 50 · 1.6 · 1.02 = 81.6.
TEST(PhysicsWing, ADragSphereMakesDragAndNoLift) {
    WingRig rig(true);
    rig.wing->setType("dragsphere");
    rig.wing->dragCoef = 2;
    rig.wing->liftCoef = 3;
    rig.wing->propWashCoef = 1;
    rig.wing->applyDragSphereCoefs();
    EXPECT_EQ(rig.wing->liftCoef, 0);
    EXPECT_EQ(rig.wing->propWashCoef, 0);
    EXPECT_EQ(rig.wing->inducedDragCoef, 50);
    const pf::Vec3 v = diving(10, 10);
    rig.fly(v);
    const pf::Vec3 force = rig.measure();
    EXPECT_EQ(rig.wing->lift, 0);
    EXPECT_NEAR(rig.wing->drag, 81.6f, 0.5f);
    // All of it against the motion.
    EXPECT_NEAR(pf::Vec3::dot(force, v.normalized()), -81.6f, 1);
    EXPECT_NEAR(pf::Vec3::distance(force, v.normalized() * pf::Vec3::dot(force, v.normalized())), 0, 0.5f);

    // A lifting surface keeps its coefficients.
    WingRig surface;
    surface.wing->setType("liftsurface");
    surface.wing->liftCoef = 3;
    surface.wing->applyDragSphereCoefs();
    EXPECT_EQ(surface.wing->liftCoef, 3);
    EXPECT_EQ(surface.wing->inducedDragCoef, 1);
}

TEST(PhysicsWing, TheFirstStepOnlyTakesThePosition) {
    WingRig rig;
    const pf::Vec3 v = diving(10, 10);
    rig.body.setVelocity(v);
    rig.sim.step();
    EXPECT_EQ(rig.wing->lift, 0);
    EXPECT_EQ(rig.wing->drag, 0);
    EXPECT_NE(rig.wing->ptOld.x, PhysicsWing::kNoPreviousStep);
    EXPECT_NEAR(pf::Vec3::distance(rig.body.velocity(), v), 0, 1e-5f);  // no force reached the body
    rig.measure();
    EXPECT_NEAR(rig.wing->lift, 32, 0.3f);
}

// A wind vector points to where the wind comes from and adds to the surface's own velocity.
TEST(PhysicsWing, WindAddsToTheAirspeed) {
    struct Row {
        const char* what;
        pf::Vec3 own, wind;
        float lift, drag;
    };
    const std::vector<Row> rows = {
        {"at rest in a wind from ahead and below", {}, diving(10, 10), 32, 2.4f},
        {"head wind doubles the speed", {0, 0, 5}, {0, 0, 5}, 0, 1.6f},
        {"tail wind of its own speed: still air", {0, 0, 10}, {0, 0, -10}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        rig.model.wind = std::make_shared<SteadyWind>(row.wind);
        rig.fly(row.own);
        rig.measure();
        EXPECT_NEAR(rig.wing->lift, row.lift, 0.3f);
        EXPECT_NEAR(rig.wing->drag, row.drag, 0.03f);
    }
}

TEST(PhysicsWing, ServoFactorsScaleLiftAndDrag) {
    WingRig rig;
    rig.wing->setVarLiftCoef(0.5f);
    rig.wing->setVarDragCoef(2);
    rig.fly(diving(10, 10));
    rig.measure();
    EXPECT_NEAR(rig.wing->lift, 16, 0.2f);
    EXPECT_NEAR(rig.wing->drag, 4.8f, 0.05f);

    rig.wing->setVarLiftCoef(-1);  // no negative lift factor
    EXPECT_EQ(rig.wing->variableLiftCoef, 0);
    rig.wing->setVarDragCoef(kNan);  // ignored
    EXPECT_EQ(rig.wing->variableDragCoef, 2);
    rig.measure();
    EXPECT_EQ(rig.wing->lift, 0);
}

// Conditions that leave the lift and drag of the 10-degree flight (32 N, 2.4 N) changed or not.
TEST(PhysicsWing, OneSidedBlockedConvertibleAndGroundEffect) {
    struct Row {
        const char* what;
        void (*set)(WingRig&);
        pf::Vec3 velocity;
        float lift, drag;
    };
    const std::vector<Row> rows = {
        {"one-sided keeps positive lift", [](WingRig& r) { r.wing->oneSided = 1; }, diving(10, 10), 32, 2.4f},
        {"one-sided drops negative lift", [](WingRig& r) { r.wing->oneSided = 1; }, diving(10, -10), 0, 2.4f},
        {"negative one-sided: positive lift gives nothing", [](WingRig& r) { r.wing->oneSided = -1; }, diving(10, 10),
         0, 0},
        {"side blocked 1 fades forward motion", [](WingRig& r) { r.wing->sideBlocked = 1; }, diving(10, 10), 0, 0},
        {"side blocked 2 leaves forward motion", [](WingRig& r) { r.wing->sideBlocked = 2; }, diving(10, 10), 32, 2.4f},
        {"side blocked 3 doubles straight along z", [](WingRig& r) { r.wing->sideBlocked = 3; }, diving(10, 10), 64,
         4.8f},
        {"plane surface of a model still a helicopter", [](WingRig& r) { r.wing->setTransformType(12); },
         diving(10, 10), 0, 0},
        {"plane surface in plane form",
         [](WingRig& r) {
             r.wing->setTransformType(12);
             r.model.transPlaneConv = 1;
         },
         diving(10, 10), 32, 2.4f},
        // 0.25 m above ground level, fading over 1 m: 0.75 of the extra 0.5.
        {"ground effect",
         [](WingRig& r) {
             r.wing->groundEffectEnabled = 1;
             // The surface's centre is 10 sin 10° · 0.01 m below 50 m in the measured step.
             r.model.groundLevel = 50 - 10 * std::sin(10 * kDeg) * 0.01f - 0.25f;
         },
         diving(10, 10), 32 * 1.375f, 2.4f},
        {"ground effect with no height to fade over",
         [](WingRig& r) {
             r.wing->groundEffectEnabled = 1;
             r.wing->groundEffectMaxHeight = 0;
             r.model.groundLevel = 49;
         },
         diving(10, 10), 32, 2.4f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        rig.sim.step();  // the model's start clears its conversion progress
        row.set(rig);
        rig.fly(row.velocity);
        rig.measure();
        EXPECT_NEAR(rig.wing->lift, row.lift, 0.01f * std::fabs(row.lift) + 0.3f);
        EXPECT_NEAR(rig.wing->drag, row.drag, 0.01f * row.drag + 0.03f);
    }
}

/// Water 2 m deep with its surface at y = 0, on the water layer.
void makePool(SimTestContext& sim) {
    pf::Node& node = sim.engine.createNode("Pool");
    node.setPosition({0, -1, 0});
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setSize({40, 2, 40});
    box.setTrigger(true);
    node.addComponent<FluidVolume>();
}

// A boat surface (type 13) with waterCoef 4 over 0.2 m, scaled by the model's 0.5: full depth gives a
// medium factor of 2, half of it 1. Level forward motion at 2 m/s: drag = 0.5 · 4 · 0.032 · factor.
TEST(PhysicsWing, ABoatSurfaceWorksInWaterByItsDepth) {
    struct Row {
        const char* what;
        float y;  ///< m, of the body's centre
        float waterDist;
        bool pool;
        float factor;
    };
    const std::vector<Row> rows = {
        {"deeper than its depth", -0.5f, 0.2f, true, 2}, {"half its depth under", -0.1f, 0.2f, true, 1},
        {"above the water", 0.5f, 0.2f, true, 0},        {"no water depth", -0.5f, 0, true, 0},
        {"no water under it", -0.5f, 0.2f, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        if (row.pool) makePool(rig.sim);
        rig.body.setPosition({0, row.y, 0});
        rig.sim.step();
        rig.model.transHullConv = 1;
        rig.model.scaleWaterCoef = 0.5f;
        rig.wing->setTransformType(ModelControl::TRANSFORM_BOAT_WING);
        rig.wing->waterCoef = 4;
        rig.wing->waterDist = row.waterDist;
        rig.fly({0, 0, 2});
        const pf::Vec3 force = rig.measure();
        EXPECT_NEAR(rig.wing->waterCoef1, row.factor, 1e-3f);
        EXPECT_NEAR(rig.wing->drag, 0.5f * 4 * 0.032f * row.factor, 1e-4f);
        EXPECT_NEAR(force.z, -rig.wing->drag, 1e-2f);
    }
}

TEST(PhysicsWing, PropWashBlowsOverTheSurfaceAndFadesWithItsOwnMotion) {
    struct Row {
        const char* what;
        float distanceCoef;
        float expectedW;  ///< wash factor of the step
    };
    // The surface moves with its body: r = 0 and the wash is not attenuated.
    const std::vector<Row> rows = {
        {"no attenuation", 0, 0.4f},
        {"moving with the body", 0.4f, 0.4f},
        {"stored back clamped", 50, 0.4f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        pf::Node& propNode = rig.sim.engine.createNode("prop", &rig.body.node());
        PhysicsProp& prop = propNode.addComponent<PhysicsProp>();
        rig.wing->thrustWash = prop.handle<PhysicsProp>();
        rig.wing->propWashCoef = 1;
        rig.wing->propWashDistanceCoef = row.distanceCoef;
        prop.propWashVect = diving(25, 10);  // w · 25 = 10 m/s at 10 degrees from below
        rig.fly({});
        rig.measure();
        EXPECT_NEAR(rig.wing->windVect.magnitude(), 25 * row.expectedW, 1e-3f);
        EXPECT_NEAR(rig.wing->lift, 32, 0.3f);
    }
    WingRig clamped;
    clamped.wing->thrustWash = clamped.sim.engine.createNode("prop").addComponent<PhysicsProp>().handle<PhysicsProp>();
    clamped.wing->propWashDistanceCoef = 50;
    clamped.sim.step();
    EXPECT_EQ(clamped.wing->propWashDistanceCoef, 20);
}

// A surface on a spinning part moves unlike its body: at 2 m/s off the body's motion with a limit of
// 10 · 0.4 = 4 m/s the wash keeps half its strength; at 4 m/s or more none.
TEST(PhysicsWing, PropWashFadesAsTheSurfacesMotionDepartsFromTheBodys) {
    struct Row {
        float offset;  ///< m/s the surface moves against its body
        float expectedW;
    };
    for (const Row& row : std::vector<Row>{{2, 0.2f}, {4, 0}, {6, 0}}) {
        SCOPED_TRACE(row.offset);
        WingRig rig;
        PhysicsProp& prop = rig.sim.engine.createNode("prop").addComponent<PhysicsProp>();
        rig.wing->thrustWash = prop.handle<PhysicsProp>();
        rig.wing->propWashCoef = 1;
        prop.propWashVect = {0, 0, 10};
        rig.fly({});
        rig.wing->worldSpeedVect = {row.offset, 0, 0};  // last step's own velocity
        rig.wing->updateForces(rig.sim.dt());
        EXPECT_NEAR(rig.wing->windVect.z, 10 * row.expectedW, 1e-4f);
    }
}

TEST(PhysicsWing, ADummyFloatPushesItsSettingsIntoItsBuoyancy) {
    WingRig rig;
    auto& buoyancy = rig.wingNode.addComponent<BuoyancyForce>();
    rig.wing->isDummy = true;
    rig.wing->floater = 1;
    rig.wing->wFloatLiftCoef = 0.7f;
    rig.wing->wFloatDragCoef = 0.3f;
    rig.wing->wFloatAngularDragCoef = 0.9f;
    rig.fly(diving(10, 10));
    // The hull is not out (transHullConv 0): ten times the drag.
    EXPECT_NEAR(buoyancy.WeightFactor(), 0.7f, 1e-6f);
    EXPECT_NEAR(buoyancy.DragScalar(), 3, 1e-5f);
    EXPECT_NEAR(buoyancy.AngularDragScalar(), 0.9f, 1e-6f);
    rig.model.transHullConv = 0.5f;
    const pf::Vec3 force = rig.measure();
    EXPECT_NEAR(buoyancy.DragScalar(), 0.3f, 1e-6f);
    EXPECT_EQ(rig.wing->lift, 0);  // a dummy makes no air forces
    EXPECT_NEAR(force.magnitude(), 0, 1e-3f);
}

TEST(PhysicsWing, PartsThatMakeNoAirForces) {
    struct Row {
        const char* what;
        void (*set)(WingRig&);
    };
    const std::vector<Row> rows = {
        {"dummy surface", [](WingRig& r) { r.wing->isDummy = true; }},
        {"wheel", [](WingRig& r) { r.wing->isWheel = true; }},
        {"no area", [](WingRig& r) { r.wing->wingSize = 0; }},
        {"no model", [](WingRig& r) { r.wing->setMctx(nullptr); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WingRig rig;
        row.set(rig);
        rig.fly(diving(10, 10));
        const pf::Vec3 force = rig.measure();
        EXPECT_EQ(rig.wing->lift, 0);
        EXPECT_EQ(rig.wing->drag, 0);
        EXPECT_NEAR(force.magnitude(), 0, 1e-3f);
    }
}

TEST(PhysicsWing, NonFiniteInputsNeverReachTheBody) {
    struct Row {
        const char* what;
        void (*set)(WingRig&);
        float lift;  ///< what the step still makes
    };
    const std::vector<Row> rows = {
        {"wind not a number: calm",
         [](WingRig& r) {
             r.model.wind = std::make_shared<SteadyWind>(pf::Vec3{kNan, 0, 0});
         },
         32},
        {"wind too strong to square",
         [](WingRig& r) {
             r.model.wind = std::make_shared<SteadyWind>(pf::Vec3{0, 0, 1e30f});
         },
         0},
        {"area not a number", [](WingRig& r) { r.wing->wingSize = kNan; }, 0},
        {"centre not a number",
         [](WingRig& r) {
             r.wing->centerMove = {kNan, 0, 0};
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::LogCapture log;
        WingRig rig;
        rig.fly(diving(10, 10));
        row.set(rig);
        rig.measure();
        const pf::Vec3 force = rig.measure();
        EXPECT_TRUE(pf::mathf::isFinite(rig.body.velocity()));
        EXPECT_TRUE(pf::mathf::isFinite(rig.wing->worldLiftVect));
        EXPECT_NEAR(rig.wing->lift, row.lift, 0.03f * row.lift + 1e-3f);  // two steps turn the path a little
        if (row.lift == 0) {
            EXPECT_NEAR(force.magnitude(), 0, 1e-3f);
        }
        EXPECT_EQ(log.count("is not finite"), 1);  // said once, not every step
    }
}

TEST(PhysicsWing, AStepOfNoLengthChangesNothing) {
    WingRig rig;
    rig.fly(diving(10, 10));
    rig.measure();
    const pf::Vec3 before = rig.wing->ptOld;
    for (float dt : {0.0f, -0.01f, kNan}) {
        rig.wing->updateForces(dt);
        EXPECT_EQ(rig.wing->ptOld.x, before.x) << dt;
        EXPECT_EQ(rig.wing->ptOld.z, before.z) << dt;
        EXPECT_NEAR(rig.wing->lift, 32, 0.3f) << dt;  // the last step's, not recomputed
    }
}

// Near the plane of the surface (|angle| of 0.01 degrees or less) the lift keeps the direction of the last
// step outside it, here the tilt of a 30-degree dive, instead of turning to the local up axis.
TEST(PhysicsWing, TheLiftKeepsItsDirectionWhenTheFlowRunsAlongTheSurface) {
    WingRig rig(false, {});  // at the origin, where positions are fine enough for 0.005 degrees
    rig.body.setMass(1e6f);  // so heavy that its own forces do not turn its path
    rig.fly(diving(10, 30));
    rig.measure();
    rig.body.setVelocity(diving(10, 0.005f));
    rig.measure();  // still the dive's positions
    const pf::Vec3 tilted = rig.wing->localLiftVect.normalized();
    EXPECT_NEAR(tilted.y, std::cos(30 * kDeg), 0.01f);
    EXPECT_NEAR(tilted.z, std::sin(30 * kDeg), 0.01f);
    rig.measure();
    EXPECT_NEAR(rig.wing->alfa90, 0.005f, 1e-3f);
    EXPECT_GT(rig.wing->lift, 0);
    const pf::Vec3 kept = rig.wing->localLiftVect.normalized();
    EXPECT_NEAR(kept.y, tilted.y, 1e-5f);
    EXPECT_NEAR(kept.z, tilted.z, 1e-5f);
}

TEST(PhysicsWing, DebugOneDrawsTheForces) {
    WingRig rig;
    auto& render = rig.sim.engine.addModule<pf::RenderWorld>();
    render.debugLines().setEnabled(true);
    rig.wing->setDebug(1);
    rig.fly(diving(10, 10));
    rig.wing->updateForces(rig.sim.dt());
    ASSERT_EQ(render.debugLines().lines().size(), 2u);
    const pf::DebugLine& liftLine = render.debugLines().lines()[0];
    EXPECT_NEAR(pf::Vec3::distance(liftLine.to, liftLine.from), 3.2f, 0.05f);  // a tenth of 32 N
    EXPECT_EQ(liftLine.color, pf::Color::white());
    EXPECT_EQ(render.debugLines().lines()[1].color, pf::Color::yellow());
}

TEST(PhysicsWing, ACopiedModelsSurfaceBlowsWithTheCopiedPropeller) {
    pf::Engine engine;
    pf::Node& model = engine.createNode("Model");
    auto& prop = engine.createNode("prop", &model).addComponent<PhysicsProp>();
    auto& wing = engine.createNode("wing", &model).addComponent<PhysicsWing>();
    wing.thrustWash = prop.handle<PhysicsProp>();
    pf::Node& copy = engine.instantiate(model);
    ASSERT_EQ(copy.childCount(), 2u);
    const auto* copiedProp = copy.child(0)->getComponent<PhysicsProp>();
    const auto* copiedWing = copy.child(1)->getComponent<PhysicsWing>();
    ASSERT_NE(copiedWing, nullptr);
    EXPECT_NE(copiedProp, &prop);
    EXPECT_EQ(copiedWing->thrustWash.get(), copiedProp);
    EXPECT_EQ(wing.thrustWash.get(), &prop);
}

}  // namespace
}  // namespace rcsim
