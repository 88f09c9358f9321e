/*
 * Checks that rigid bodies, colliders and joints described in prefab JSON reach the scene with the
 * values the data gives. The fixture sets up a headless engine whose resources read from a
 * temporary directory; a test writes its asset files there, loads the prefab by its name without
 * the extension, instantiates it and reads the components back from the nodes. The joint test goes
 * on to run the engine, so the loaded values also have to act in the simulation, and then clones
 * the rig to see where the copied joint points.
 */
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace pf = rcsim::platform;

namespace {

class PhysicsPrefab : public ::testing::Test {
protected:
    PhysicsPrefab() {
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::PhysicsWorld>();
        // The register calls below fill the component table reached through this module, so it has
        // to exist first, and both have to run before a test uses a prefab that names component
        // types.
        resources = &engine.addModule<pf::Resources>(dir.path());
        pf::registerPlatformComponents(resources->components());
        pf::registerPhysicsComponents(resources->components());
    }

    rcsim::test::TempDir dir;  // outlives the engine
    pf::Engine engine;
    pf::Resources* resources = nullptr;
};

TEST_F(PhysicsPrefab, BodyAndCollidersTakeTheirFieldsAndMaterial) {
    dir.write("ice.physmat", R"({"dynamicFriction": 0.05, "staticFriction": 0.1, "bounciness": 0.8})");
    // A tetrahedron: four vertices and four triangles, which give the 12 indices checked below.
    dir.write("hull.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n");
    // The vertices reach 2 along x, 1 along y and 4 along z, so the bounds are centred at (1, 0.5,
    // 2); a box centred on the node's origin would fail the check.
    dir.write("shell.obj", "v 0 0 0\nv 2 0 0\nv 0 1 0\nv 0 0 4\nf 1 2 3\nf 1 3 4\n");
    dir.write("crate.prefab", R"({"name": "Crate",
        "components": [
          {"type": "RigidBody", "fields": {"mass": 3.5, "drag": 0.2, "useGravity": false,
                                           "inertiaTensorRotation": [30, 45, 10]}},
          {"type": "BoxCollider", "fields": {"size": [2, 1, 0.5], "center": [0, 0.5, 0], "material": "ice"}}],
        "children": [
          {"name": "Sensor", "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.25, "isTrigger": true}}]},
          {"name": "Hull", "components": [
            {"type": "MeshCollider", "fields": {"mesh": "hull", "convex": true}}]},
          {"name": "Shell", "mesh": "shell", "components": [{"type": "BoxCollider"}]}]})");

    const auto prefab = resources->load<pf::Prefab>("crate");
    ASSERT_NE(prefab, nullptr);
    pf::Node& crate = prefab->instantiate(engine);

    const auto* body = crate.getComponent<pf::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 3.5f);
    EXPECT_FLOAT_EQ(body->drag(), 0.2f);
    EXPECT_FALSE(body->useGravity());
    // Compared as the angle between two rotations, which also pins the data's three numbers to the
    // same order and unit as Quat::euler.
    EXPECT_NEAR(pf::Quat::angle(body->inertiaTensorRotation(), pf::Quat::euler(30, 45, 10)), 0.0f, 1e-3f);

    const auto* box = crate.getComponent<pf::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->size().x, 2.0f);
    // The collider's data holds only the name "ice"; these two values come from ice.physmat.
    EXPECT_FLOAT_EQ(box->material().dynamicFriction, 0.05f);
    EXPECT_FLOAT_EQ(box->material().bounciness, 0.8f);

    const auto* sensor = crate.find("Sensor")->getComponent<pf::SphereCollider>();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->isTrigger());
    EXPECT_FLOAT_EQ(sensor->radius(), 0.25f);

    const auto* hull = crate.find("Hull")->getComponent<pf::MeshCollider>();
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(hull->mesh(), nullptr);
    EXPECT_EQ(hull->mesh()->vertices.size(), 4u);
    EXPECT_EQ(hull->mesh()->triangles.size(), 12u);

    // A box without a size on a node with a mesh fits the mesh's bounds.
    pf::Node* shell = crate.find("Shell");
    ASSERT_NE(shell, nullptr);
    const auto* shellBox = shell->getComponent<pf::BoxCollider>();
    const auto* filter = shell->getComponent<pf::MeshFilter>();
    ASSERT_NE(shellBox, nullptr);
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->sharedMesh(), nullptr);
    const pf::Bounds meshBounds = filter->sharedMesh()->bounds();
    EXPECT_NEAR(meshBounds.size().magnitude(), std::sqrt(21.0f), 1e-5f);  // 2 × 1 × 4
    EXPECT_NEAR(pf::Vec3::distance(shellBox->size(), meshBounds.size()), 0.0f, 1e-6f);
    EXPECT_NEAR(pf::Vec3::distance(shellBox->center(), meshBounds.center), 0.0f, 1e-6f);
}

// A sprung body below a held frame, tied to it by a joint from scene data: the joint takes its motions,
// limit and drive, refers to the frame's body by path, and the body settles where the drive spring
// carries its weight (k·y = m·g), or on the limit when the spring is too soft; a clone ties its copy to the
// copied frame.
TEST_F(PhysicsPrefab, ConfigurableJointTakesItsFieldsAndTiesTheReferencedBody) {
    struct Row {
        const char* name;
        float spring;     ///< N/m
        float expectedY;  ///< m, the sprung body's offset below its start
    };
    // Has to equal the sprung body's "mass" in the JSON below, which is written out there and not
    // built from this constant.
    constexpr float kMass = 2.0f;
    // The weight is 2 · 9.81 = 19.62 N. At 400 N/m the spring carries it after 0.049 m, well
    // inside the 0.2 m limit; at 20 N/m it would need 0.98 m, so the body stops at the limit,
    // where the spring gives only 4 N and the limit bears the rest.
    const Row rows[] = {
        {"spring carries the weight", 400.0f, -kMass * 9.81f / 400.0f},
        {"soft spring rests on the limit", 20.0f, -0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A file name of its own for each row, so that loading the second prefab cannot depend on
        // anything kept from the first.
        const std::string prefabName = std::string("rig") + (row.spring > 100 ? "Stiff" : "Soft");
        // The row's spring is spliced in as the first number of yDrive, followed by the damper and
        // the force limit. That limit of 1000 N is far above the weight, so it plays no part in
        // where the body settles.
        dir.write(prefabName + ".prefab", R"({"name": "Rig", "position": [0, 3, 0],
            "components": [{"type": "RigidBody", "fields": {"mass": 5, "isKinematic": true}}],
            "children": [{"name": "Sprung", "position": [1, 0, 0], "components": [
              {"type": "RigidBody", "fields": {"mass": 2, "inertiaTensor": [0.1, 0.1, 0.1]}},
              {"type": "ConfigurableJoint", "fields": {"connectedBody": "", "xMotion": "Locked",
                 "yMotion": "Limited", "zMotion": "Locked", "angularXMotion": "Locked",
                 "angularYMotion": "Locked", "angularZMotion": "Locked", "linearLimit": 0.2,
                 "yDrive": [)" + std::to_string(row.spring) +
                                              R"(, 40, 1000]}}]}]})");
        // Starts before the load, so that messages from loading, simulating and cloning all count;
        // each captured line fails the test further down.
        pf::LogCapture log;
        const auto prefab = resources->load<pf::Prefab>(prefabName);
        ASSERT_NE(prefab, nullptr);
        pf::Node& rig = prefab->instantiate(engine);
        pf::Node& sprung = *rig.find("Sprung");
        const auto* joint = sprung.getComponent<pf::ConfigurableJoint>();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->connectedBody(), rig.getComponent<pf::RigidBody>());
        EXPECT_EQ(joint->xMotion(), pf::JointMotion::Locked);
        EXPECT_EQ(joint->yMotion(), pf::JointMotion::Limited);
        EXPECT_EQ(joint->angularZMotion(), pf::JointMotion::Locked);
        EXPECT_FLOAT_EQ(joint->linearLimit(), 0.2f);
        EXPECT_FLOAT_EQ(joint->yDrive().positionSpring, row.spring);
        EXPECT_FLOAT_EQ(joint->yDrive().positionDamper, 40.0f);
        EXPECT_FLOAT_EQ(joint->yDrive().maximumForce, 1000.0f);
        // Each frame advances by exactly one fixed time step, and the damper takes out the swing
        // before the position is read.
        for (int i = 0; i < 360; ++i) engine.runFrame(engine.time().fixedDeltaTime());
        EXPECT_NEAR(sprung.position().y, 3.0f + row.expectedY, 4e-3f);
        EXPECT_NEAR(sprung.position().x, 1.0f, 1e-3f) << "locked across";

        // Cloned while the original still exists: a joint that kept its old reference would point
        // at a live body, and only this comparison would tell.
        pf::Node& copy = engine.instantiate(rig);
        EXPECT_EQ(copy.find("Sprung")->getComponent<pf::ConfigurableJoint>()->connectedBody(),
                  copy.getComponent<pf::RigidBody>());
        for (const std::string& line : log.lines()) ADD_FAILURE() << line;
        // The engine belongs to the fixture and outlives the row, so both rigs go before the next
        // row places its own at the same spot.
        engine.destroy(rig);
        engine.destroy(copy);
        engine.runFrame(engine.time().fixedDeltaTime());
    }
}

}  // namespace
