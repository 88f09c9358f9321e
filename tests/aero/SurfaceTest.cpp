#include "aero/Surface.h"

#include "aero/Surface1.h"
#include "aero/WaterSurface.h"
#include "aero/Wind.h"
#include "core/Context.h"
#include "model/ModelContext.h"
#include "model/Propeller1.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using pf::test::SimTestContext;

constexpr float kDegToRad = 0.017453292f;
const float kS10 = std::sin(10 * kDegToRad);
const float kC10 = std::cos(10 * kDegToRad);

/// Flat mesh in the node's x-z plane: x from x0 to x1, z from z0 to z1, at height y.
std::shared_ptr<pf::Mesh> plate(float x0, float x1, float z0, float z1, float y = 0) {
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
    return mesh;
}

/// The default plate: 2 m by 0.5 m (area 1 m²) centred on its node.
std::shared_ptr<pf::Mesh> unitPlate() {
    return plate(-1, 1, -0.25f, 0.25f);
}

/// Wind field of one constant vector.
class ConstantWind : public Wind {
public:
    explicit ConstantWind(const Vec3& v) : vector(v) {}
    Vec3 getWindVect(const Vec3& /*position*/) override { return vector; }
    Vec3 vector;
};

/// A stock model: the top node "Model" with its controller and a weightless-by-gravity body whose centre of
/// mass is its origin, and a child "Wing" at that origin carrying the mesh and the surface component T.
template <class T = Surface>
struct StockModel {
    explicit StockModel(std::shared_ptr<pf::Mesh> mesh = unitPlate(), float mass = 1) {
        pf::Node& top = sim.engine.createNode("Model");
        body = &top.addComponent<pf::RigidBody>();
        body->setMass(mass);
        body->setUseGravity(false);
        body->setDrag(0);
        body->setAngularDrag(0);
        body->setCenterOfMass(Vec3::zero());
        body->setInertiaTensor({1000 * mass, 1000 * mass, 1000 * mass});
        model = &top.addComponent<ModelContext>();
        model->body = body->template handle<pf::RigidBody>();
        wing = &sim.engine.createNode("Wing");
        wing->setParent(&top, false);
        if (mesh) wing->addComponent<pf::MeshFilter>().setSharedMesh(std::move(mesh));
        surface = &wing->addComponent<T>();
    }

    /// Force (N, world) the last step gave the body, from its change of velocity.
    Vec3 stepForce() {
        const Vec3 before = body->velocity();
        sim.step();
        return (body->velocity() - before) * body->mass() / sim.dt();
    }

    SimTestContext sim;
    pf::RigidBody* body = nullptr;
    ModelContext* model = nullptr;
    pf::Node* wing = nullptr;
    T* surface = nullptr;
};

/// The force the formula predicts for a level plate (node axes = world axes) of area S in a flow along
/// flowDir (unit, world) at speed v: lift across the flow towards up, drag along it.
Vec3 predictedForce(float cL, float cD, const Vec3& flowDir, float v, float area = 1, float weight = 1) {
    const float q = area * v * v;
    const float lift = cL * 0.3f * weight * q;
    const float drag = (cD * 0.3f + 0.3f * 0.04f) * weight * q;
    const Vec3 liftDir = Vec3(Vec3::up() - flowDir * Vec3::dot(flowDir, Vec3::up())).normalized();
    return liftDir * lift + flowDir * drag;
}

void expectNearVec(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Surface, MeasuresItsMeshCentreAndAreaOnceWithoutTheScale) {
    // Mesh x 1..3, y 0.2..0.4, z -1..0: centre (2, 0, -0.5), 2 m by 1 m.
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{1, 0.2f, -1}, {3, 0.4f, -1}, {3, 0.2f, 0}, {1, 0.3f, 0}, {2, 0.25f, -0.5f}});
    StockModel<> rig(mesh);
    rig.wing->setLocalScale({3, 1, 3});
    rig.sim.step();
    Surface& s = *rig.surface;
    expectNearVec(s.centerMove, {2, 0, -0.5f}, 1e-6f);
    EXPECT_FLOAT_EQ(s.wingSize, 2);
    EXPECT_FLOAT_EQ(s.lX, -1);
    EXPECT_FLOAT_EQ(s.hX, 1);
    EXPECT_FLOAT_EQ(s.lZ, -0.5f);
    EXPECT_FLOAT_EQ(s.hZ, 0.5f);
    EXPECT_FLOAT_EQ(s.lY, 0);
    EXPECT_FLOAT_EQ(s.hY, 0);
    // The reference point is the scaled centre in the world.
    expectNearVec(s.pt, rig.wing->transformPoint({2, 0, -0.5f}), 1e-5f);

    // Changing the mesh later changes nothing: it was measured once.
    mesh->setVertices({{-5, 0, -5}, {5, 0, 5}});
    rig.sim.step(3);
    expectNearVec(s.centerMove, {2, 0, -0.5f}, 1e-6f);
    EXPECT_FLOAT_EQ(s.wingSize, 2);
}

struct FlowRow {
    const char* what;
    Vec3 velocity;  ///< m/s, world, of the model
    float attackAngle;
    float cL;
    float cD;
};

TEST(Surface, LiftAndDragOfAMovingPlateFollowTheFormula) {
    const FlowRow rows[] = {
        // forward at 10 m/s, the air meeting it from below at 10 degrees: 180 - 10
        {"forward, from below 10", Vec3{0, -kS10, kC10} * 10.0f, 170, 0.8f, 0.02f},
        // trailing edge first, from below at 10 degrees
        {"backward, from below 10", Vec3{0, -kS10, -kC10} * 10.0f, 10, 0.8f, 0.02f},
        // forward with the air from above: the negative side, lift pushes down
        {"forward, from above 10", Vec3{0, kS10, kC10} * 10.0f, -170, -0.8f, 0.02f},
        // halfway between the table points 170 and 180
        {"forward, from below 5", Vec3{0, -std::sin(5 * kDegToRad), std::cos(5 * kDegToRad)} * 10.0f, 175, 0.49f,
         0.01f},
        // a steep glide: between drag points 130 and 150
        {"forward, from below 45", Vec3{0, -1, 1} * 8.0f, 135, 1.1f, 1.125f},
        // along x the flow's x part picks the side
        {"sideways +x, from below 10", Vec3{kC10, -kS10, 0} * 10.0f, 170, 0.8f, 0.02f},
        // falling flat: no lift, the drag of 90 degrees
        {"falling flat", Vec3{0, -5, 0}, 90, 0, 1.81f},
    };
    for (const FlowRow& row : rows) {
        SCOPED_TRACE(row.what);
        StockModel<> rig;
        rig.body->setVelocity(row.velocity);
        // The first step only records the centre: no force.
        expectNearVec(rig.stepForce(), Vec3::zero(), 1e-3f);
        const Vec3 force = rig.stepForce();
        EXPECT_NEAR(rig.surface->attackAngle, row.attackAngle, 0.01f);
        const float v = row.velocity.magnitude();
        const Vec3 flowDir = -row.velocity / v;
        const Vec3 expected = predictedForce(row.cL, row.cD, flowDir, v);
        expectNearVec(force, expected, 0.02f + 0.002f * expected.magnitude());
        EXPECT_NEAR(rig.surface->mySpeedMs, v, 1e-3f);
    }
}

TEST(Surface, OwnAndModelScalesMultiply) {
    StockModel<> rig(plate(-1, 1, -1, 1));  // 4 m²
    rig.surface->liftCoef = 2;
    rig.surface->dragCoef = 3;
    rig.surface->inducedDragCoef = 0.5f;
    rig.model->liftCoef = 0.5f;
    rig.model->dragCoef = 2;
    rig.model->inducedDragCoef = 4;
    const Vec3 velocity = Vec3{0, -kS10, kC10} * 10.0f;
    rig.body->setVelocity(velocity);
    rig.sim.step();
    const Vec3 force = rig.stepForce();
    const float q = 4 * 100;
    const float lift = 0.8f * 2 * 0.3f * 0.5f * q;
    const float drag = (0.02f * 3 * 0.3f * 2 + 0.5f * 0.3f * 4 * 0.04f) * q;
    const Vec3 flowDir = -velocity / 10.0f;
    EXPECT_NEAR(rig.surface->lift, lift, 1e-3f * lift);
    EXPECT_NEAR(rig.surface->drag, drag, 1e-3f * drag);
    expectNearVec(force, Vec3{0, kC10, kS10} * lift + flowDir * drag, 0.05f);
}

TEST(Surface, AnglesAreTakenInTheSurfacesOwnAxes) {
    // Level flight at 10 m/s with the wing pitched nose up by 10 degrees: the same 170 as air from below.
    StockModel<> rig;
    rig.wing->setLocalRotation(pf::Quat::euler(-10, 0, 0));
    ASSERT_GT(rig.wing->forward().y, 0.1f);
    rig.body->setVelocity({0, 0, 10});
    rig.sim.step();
    const Vec3 force = rig.stepForce();
    EXPECT_NEAR(rig.surface->attackAngle, 170, 0.01f);
    // Lift square to the horizontal flow in the plane of the wing's up axis: straight up.
    const float lift = 0.8f * 0.3f * 100;
    const float drag = (0.02f * 0.3f + 0.3f * 0.04f) * 100;
    expectNearVec(force, Vec3{0, lift, -drag}, 0.05f);
}

TEST(Surface, WindCountsAsFlowTowardsWhereItBlowsFrom) {
    // At rest in a wind from ahead and below at 10 m/s: the flow of flying forward into rising air.
    StockModel<> rig;
    rig.model->wind = std::make_shared<ConstantWind>(Vec3{0, -kS10, kC10} * 10.0f);
    rig.sim.step();
    const Vec3 force = rig.stepForce();
    EXPECT_NEAR(rig.surface->attackAngle, 170, 0.01f);
    expectNearVec(force, predictedForce(0.8f, 0.02f, Vec3{0, kS10, -kC10}, 10), 0.05f);
}

TEST(Surface, LiftDirectionIsKeptNearNinetyDegrees) {
    // A heavy model, so the forces hardly change its motion.
    StockModel<> rig(unitPlate(), 1.0e6f);
    rig.body->setVelocity(Vec3{0, -kS10, kC10} * 10.0f);
    rig.sim.step(2);
    const Vec3 kept = rig.surface->localLiftVect;
    expectNearVec(kept.normalized(), {0, kC10, kS10}, 1e-4f);

    rig.body->setVelocity({0, -5, 0});
    rig.sim.step(2);  // one step to move with the new velocity, one to see it
    EXPECT_NEAR(std::fabs(rig.surface->attackAngle), 90, 0.1f);
    expectNearVec(rig.surface->localLiftVect, kept, 1e-6f);

    // Outside the band the direction follows the flow again.
    rig.body->setVelocity(Vec3{0, -kS10, -kC10} * 10.0f);
    rig.sim.step(2);
    EXPECT_NEAR(rig.surface->attackAngle, 10, 0.01f);
    expectNearVec(rig.surface->localLiftVect.normalized(), {0, kC10, -kS10}, 1e-4f);
}

TEST(Surface, LookupsAreTheDefaultCustomTables) {
    StockModel<> rig;
    struct Row {
        float angle, lift, drag;
    } rows[] = {
        {170, 0.8f, 0.02f}, {10, 0.8f, 0.02f}, {-10, -0.8f, 0.02f}, {90, 0, 1.81f}, {135, 1.1f, 1.125f}, {190, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        EXPECT_NEAR(rig.surface->getLiftCoefV4(row.angle), row.lift, 1e-5f);
        EXPECT_NEAR(rig.surface->getDragCoefV4(row.angle), row.drag, 1e-5f);
    }
}

/// Runs two steps of a model moving forward at 10 m/s into air from below and gives the second step's force.
template <class T>
Vec3 forwardFlightForce(StockModel<T>& rig) {
    rig.body->setVelocity(Vec3{0, -kS10, kC10} * 10.0f);
    rig.sim.step();
    return rig.stepForce();
}

/// Pitches the wing nose up by 10 degrees and flies level forward at 10 m/s (the centre keeps its height
/// until the second step); gives the second step's force.
template <class T>
Vec3 levelFlightForce(StockModel<T>& rig) {
    rig.wing->setLocalRotation(pf::Quat::euler(-10, 0, 0));
    rig.body->setVelocity({0, 0, 10});
    rig.sim.step();
    return rig.stepForce();
}

TEST(Surface, GuardsGiveNoForceAndNoNaN) {
    struct Row {
        const char* what;
        std::shared_ptr<pf::Mesh> mesh;
        bool withModel;
        bool withBody;
    };
    const Row rows[] = {
        {"mesh without vertices", std::make_shared<pf::Mesh>(), true, true},
        {"no mesh at all", nullptr, true, true},
        {"zero area: a line of vertices", plate(0, 0, -1, 1), true, true},
        {"no model controller on the top node", unitPlate(), false, true},
        {"model controller without a body", unitPlate(), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockModel<> rig(row.mesh);
        if (!row.withModel) rig.sim.engine.destroyImmediate(*rig.model);
        if (!row.withBody) rig.model->body = {};
        const Vec3 force = forwardFlightForce(rig);
        expectNearVec(force, Vec3::zero(), 1e-3f);
        EXPECT_TRUE(std::isfinite(rig.surface->lift));
        EXPECT_TRUE(std::isfinite(rig.surface->drag));
        EXPECT_LE(rig.surface->wingSize, 1.0f);  // never the area of the starting extents
    }
    {
        StockModel<> empty(std::make_shared<pf::Mesh>());
        empty.sim.step();
        EXPECT_EQ(empty.surface->wingSize, 0);
        EXPECT_EQ(empty.surface->centerMove, Vec3::zero());
    }
    {
        StockModel<> orphan;
        orphan.sim.engine.destroyImmediate(*orphan.model);
        orphan.sim.step(3);
        EXPECT_EQ(orphan.surface->i, 0u);
    }
}

TEST(Surface, NonFiniteWindIsIgnoredAndNonFiniteForcesAreNotAdded) {
    {
        // A wind field answering NaN: the last wind (none) stays, the forces are those of still air.
        StockModel<> rig;
        rig.model->wind = std::make_shared<ConstantWind>(Vec3{std::nanf(""), 0, 0});
        const Vec3 force = forwardFlightForce(rig);
        EXPECT_EQ(rig.surface->windVect, Vec3::zero());
        expectNearVec(force, predictedForce(0.8f, 0.02f, Vec3{0, kS10, -kC10}, 10), 0.05f);
    }
    {
        // An infinite scale from scene data: both forces are refused, once logged, and the body stays finite.
        pf::LogCapture log;
        StockModel<> rig;
        rig.surface->liftCoef = std::numeric_limits<float>::infinity();
        rig.surface->dragCoef = std::numeric_limits<float>::infinity();
        const Vec3 velocity = Vec3{0, -kS10, kC10} * 10.0f;
        rig.body->setVelocity(velocity);
        rig.sim.step(3);
        expectNearVec(rig.body->velocity(), velocity, 1e-4f);
        int lines = 0;
        for (const std::string& line : log.lines()) lines += line.find("force not finite") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}

/// A stock propeller object "propeller1" blowing its thrust forward along +z.
Propeller1& addPropeller(SimTestContext& sim, float thrust, const Vec3& force, const std::string& name = "propeller1") {
    pf::Node& node = sim.engine.createNode(name);
    auto& prop = node.addComponent<Propeller1>();
    prop.thrust = thrust;
    prop.worldLiftVect = force;
    return prop;
}

/// Pitches a Surface1 (or WaterSurface) nose up by 10 degrees and sets its wash strength.
template <class T>
void setUpWash(StockModel<T>& rig, float washCoef) {
    rig.wing->setLocalRotation(pf::Quat::euler(-10, 0, 0));
    rig.surface->washCoef = washCoef;
}

TEST(Surface1, SlipstreamMakesLiftWithoutDrag) {
    struct Row {
        const char* what;
        float thrust;
        Vec3 thrustForce;
        float propWashCoef;
        float washCoef;
        float wingSizeCoef;
        float expectedLift;  ///< N, straight up
    };
    const float lift100 = 0.8f * 0.3f * 100;  // cL 0.8 at 170 degrees, 1 m², wash 10 m/s
    const Row rows[] = {
        {"thrust 10 N forward, full wash", 1, {0, 0, 10}, 1, 1, 1, lift100},
        {"wash speed is thrust times both factors", 1, {0, 0, 4}, 2, 1.25f, 1, lift100},
        {"the area factor scales the measured area", 1, {0, 0, 10}, 1, 1, 0.5f, lift100 * 0.5f},
        {"washCoef 0 switches the wash off", 1, {0, 0, 10}, 1, 0, 1, 0},
        {"a reversing propeller gives no wash", -0.5f, {0, 0, 10}, 1, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockModel<Surface1> rig;
        setUpWash(rig, row.washCoef);
        rig.surface->wingSizeCoef = row.wingSizeCoef;
        Propeller1& prop = addPropeller(rig.sim, row.thrust, row.thrustForce);
        prop.propWashCoef = row.propWashCoef;
        // The wash acts from the first step, while the surface's own flow is still being recorded.
        const Vec3 force = rig.stepForce();
        expectNearVec(force, {0, row.expectedLift, 0}, 0.02f + 1e-3f * row.expectedLift);
        EXPECT_FLOAT_EQ(rig.surface->wingSize, row.wingSizeCoef);
    }
}

TEST(Surface1, WashAddsToTheLiftOfFlight) {
    // 100 kg, so the first step's wash lift hardly tilts the flight path.
    StockModel<Surface1> rig(unitPlate(), 100);
    setUpWash(rig, 1);
    addPropeller(rig.sim, 1, {0, 0, 10});
    rig.body->setVelocity({0, 0, 10});
    rig.sim.step();
    const Vec3 force = rig.stepForce();
    // Flight flow gives lift and drag at 170 degrees, the wash as much lift again.
    const float lift = 0.8f * 0.3f * 100;
    const float drag = (0.02f * 0.3f + 0.3f * 0.04f) * 100;
    expectNearVec(force, {0, 2 * lift, -drag}, 0.1f);
}

TEST(Surface1, PropellerObjectWithoutPropellerGivesNoWashAndLogsWithDebug) {
    pf::LogCapture log;
    const bool debugBefore = Context::debugFlag;
    Context::debugFlag = true;
    StockModel<Surface1> rig;
    setUpWash(rig, 1);
    rig.sim.engine.createNode("propeller1");
    const Vec3 force = rig.stepForce();
    Context::debugFlag = debugBefore;
    expectNearVec(force, Vec3::zero(), 1e-3f);
    int lines = 0;
    for (const std::string& line : log.lines()) lines += line.find("name Wing prop is null !!!1") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(Surface1, PropellerFoundLaterIsPickedUpAndAGoneOneKeepsTheLast) {
    StockModel<Surface1> rig;
    setUpWash(rig, 1);
    rig.sim.step();
    EXPECT_FALSE(rig.surface->prop);
    Propeller1& prop = addPropeller(rig.sim, 1, {0, 0, 10});
    rig.sim.step();  // the frame's look-up finds it
    EXPECT_EQ(rig.surface->prop.get(), &prop);

    // Renamed away: no object has the name, the surface keeps the propeller it found.
    prop.node().setName("other");
    rig.sim.step();
    EXPECT_EQ(rig.surface->prop.get(), &prop);
    // Another object takes the name: the surface follows it.
    Propeller1& second = addPropeller(rig.sim, 1, {0, 0, 5});
    rig.sim.step();
    EXPECT_EQ(rig.surface->prop.get(), &second);
}

struct WaterRow {
    const char* what;
    float levelAboveCentre;  ///< m, waterLevel − centre height
    bool waterSurface;       ///< WaterSurface, else Surface1
    float weight;
};

TEST(WaterSurface, ForcesScaleByTheWaterCoefficientOnlyUnderWater) {
    const WaterRow rows[] = {
        {"centre 1 cm below the water", 0.01f, true, 20},
        {"centre 1 cm above the water", -0.01f, true, 1},
        {"an air surface below the water", 0.01f, false, 1},
    };
    for (const WaterRow& row : rows) {
        SCOPED_TRACE(row.what);
        auto check = [&](auto& rig) {
            rig.model->waterLevel = rig.wing->position().y + row.levelAboveCentre;
            const Vec3 force = levelFlightForce(rig);
            const float lift = 0.8f * 0.3f * 100 * row.weight;
            const float drag = (0.02f * 0.3f + 0.3f * 0.04f) * 100 * row.weight;
            expectNearVec(force, {0, lift, -drag}, 0.05f + 1e-3f * lift);
        };
        if (row.waterSurface) {
            StockModel<WaterSurface> rig;
            check(rig);
        } else {
            StockModel<Surface1> rig;
            check(rig);
        }
    }
}

TEST(WaterSurface, WashLiftScalesUnderWaterToo) {
    StockModel<WaterSurface> rig;
    setUpWash(rig, 1);
    rig.model->waterCoef = 3;
    rig.model->waterLevel = 0.01f;
    addPropeller(rig.sim, 1, {0, 0, 10});
    const Vec3 force = rig.stepForce();
    expectNearVec(force, {0, 3 * 0.8f * 0.3f * 100, 0}, 0.1f);
}

}  // namespace
}  // namespace rcsim
