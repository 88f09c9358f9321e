/*
 * Builds small node trees by hand, runs ModelControl on them and checks which colliders come out,
 * of what shape and on which node. The fixture supplies a model root with a body tree and a
 * collision tree, and the helpers fill both with nodes whose names decide how they pair.
 * createColliders(mode) then joins the two trees: mode 0 puts mesh colliders on the body nodes,
 * while the primitive modes give the collision node a collider and, unless it is marked, move it
 * under its body node. Trees must be complete before that call, because it normally removes the
 * collision tree. The last tests check name keys, layers and bounds directly.
 */
#include "model/ModelControl.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rcsim {
namespace {

/// Corners of a box of the given size with one corner at the origin, turned by rotation.
std::vector<pf::Vec3> boxCorners(const pf::Vec3& size, const pf::Quat& rotation = pf::Quat::identity()) {
    std::vector<pf::Vec3> corners;
    // The three low bits of i switch x, y and z on or off, so i = 5 gives (size.x, 0, size.z)
    // before the rotation.
    for (int i = 0; i < 8; ++i)
        corners.push_back(rotation * pf::Vec3((i & 1) * size.x, ((i >> 1) & 1) * size.y, ((i >> 2) & 1) * size.z));
    return corners;
}

/// n distinct points on a sphere of radius 1: a lump, nearly cubic in extent.
std::vector<pf::Vec3> lump(int n) {
    std::vector<pf::Vec3> points;
    for (int i = 0; i < n; ++i) {
        // The half step keeps y strictly between -1 and 1, so r is never 0 and no point falls on a
        // pole. With n = 40, y runs from 0.975 down to -0.975.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float r = std::sqrt(1.0f - y * y);
        const float a = 2.39996f * static_cast<float>(i);
        points.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
    return points;
}

/// n points on the plane y = 0 (normals all up), or on a bowl (normals spread) when curved.
struct Patch {
    std::vector<pf::Vec3> vertices;
    std::vector<pf::Vec3> normals;
};
// Points fill rows of five along x, so i = 7 lands at x = 2, z = 1. Curved, its height is 0.1 * (4
// + 1) = 0.5 and its normal is (-0.4, 1, -0.2) before scaling, which is perpendicular to the bowl
// at that point.
Patch patch(int n, bool curved) {
    Patch p;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i % 5);
        const float z = static_cast<float>(i / 5);
        p.vertices.emplace_back(x, curved ? 0.1f * (x * x + z * z) : 0.0f, z);
        p.normals.push_back(curved ? pf::Vec3(-0.2f * x, 1, -0.2f * z).normalized() : pf::Vec3(0, 1, 0));
    }
    return p;
}

// Joins vertex 0 to each following pair: 3 vertices give 0, 1, 2, and 8 give six triangles. Fewer
// than 3 give none, since the test adds to i instead of subtracting from count. For box corners
// the triangles do not follow the faces; those tests depend on the points.
std::vector<std::uint32_t> fan(std::size_t count) {
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t i = 1; i + 1 < count; ++i) triangles.insert(triangles.end(), {0, i, i + 1});
    return triangles;
}

class ModelControlColliders : public ::testing::Test {
protected:
    // root and controller are references bound from engine, so engine has to stay declared before
    // them. body and colliders are pointers because they are set only in the constructor body.
    ModelControlColliders() : root(engine.createNode("Model")), controller(root.addComponent<ModelControl>()) {
        engine.addModule<pf::PhysicsWorld>();
        body = &engine.createNode("body", &root);
        colliders = &engine.createNode("Colliders", &root);
    }

    pf::Node& node(const std::string& name, pf::Node& parent) { return engine.createNode(name, &parent); }
    pf::Node& meshNode(const std::string& name, pf::Node& parent, std::vector<pf::Vec3> vertices,
                       std::vector<pf::Vec3> normals = {}) {
        pf::Node& made = engine.createNode(name, &parent);
        auto mesh = std::make_shared<pf::Mesh>();
        // Read before the vector is moved from, as fan() needs the count afterwards.
        const std::size_t count = vertices.size();
        mesh->setVertices(std::move(vertices));
        // With no normals given the mesh is left without any, which the "box" row of the mesh mode
        // test relies on.
        if (!normals.empty()) mesh->setNormals(std::move(normals));
        mesh->setTriangles(fan(count), 0);
        made.addComponent<pf::MeshFilter>().setSharedMesh(mesh);
        made.addComponent<pf::MeshRenderer>();
        return made;
    }
    /// The same mesh as a body node and as its collision node, as a model without "colbody" has them.
    void bodyAndCollision(const std::string& name, const std::vector<pf::Vec3>& vertices,
                          const std::vector<pf::Vec3>& normals = {}) {
        meshNode(name, *body, vertices, normals);
        meshNode(name, *colliders, vertices, normals);
    }
    // A null node counts as 0, so a path that find() cannot resolve shows as a wrong count where
    // colliders are expected, not as a crash.
    static std::size_t meshColliders(const pf::Node* at) {
        return at == nullptr ? 0 : at->getComponents<pf::MeshCollider>().size();
    }
    // Asks for the base type, so the shape of the collider does not matter.
    static bool hasAnyCollider(const pf::Node& at) { return at.getComponent<pf::Collider>() != nullptr; }

    pf::Engine engine;
    pf::Node& root;
    ModelControl& controller;
    pf::Node* body = nullptr;
    pf::Node* colliders = nullptr;
};

TEST_F(ModelControlColliders, MeshModeDoublesTinyAndFlatMeshes) {
    const Patch flat20 = patch(20, false);
    const Patch curved20 = patch(20, true);
    const Patch flat26 = patch(26, false);
    // The name is also the node name in both trees and the path used to look the node up again, so
    // it must differ from row to row.
    struct Row {
        const char* name;
        std::vector<pf::Vec3> vertices;
        std::vector<pf::Vec3> normals;
        std::size_t colliders;
    };
    const std::vector<Row> rows = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, 2},  // fewer than 5 vertices
        {"flat20", flat20.vertices, flat20.normals, 2},          // a flat patch of 25 or fewer
        {"curved20", curved20.vertices, curved20.normals, 1},
        {"flat26", flat26.vertices, flat26.normals, 1},  // too many vertices to count as a patch
        {"box", boxCorners({1, 2, 3}), {}, 1},           // no normals: not a patch
    };
    for (const Row& row : rows) bodyAndCollision(row.name, row.vertices, row.normals);
    controller.createColliders(0);
    for (const Row& row : rows) EXPECT_EQ(meshColliders(body->find(row.name)), row.colliders) << row.name;

    const auto turned = body->find("triangle")->getComponents<pf::MeshCollider>();
    // Stops the test here if the count is off, since both elements are indexed next.
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_EQ(turned[0]->mesh()->triangles, (std::vector<std::uint32_t>{0, 1, 2}));
    // The second collider holds the same triangle in reverse order, so it faces the other way.
    EXPECT_EQ(turned[1]->mesh()->triangles, (std::vector<std::uint32_t>{2, 1, 0}));
    EXPECT_EQ(root.find("Colliders"), nullptr);
}

TEST_F(ModelControlColliders, MeshModeSkipsGearAndCoordinateNodesWithTheirChildren) {
    const std::vector<pf::Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const char* skipped : {"tailgear", "COORD_1"}) {
        // The inner call returns the skipped node, which becomes the parent of hub. hub has a
        // matching collision node too, so only the skipped parent can explain its missing
        // collider.
        meshNode("hub", meshNode(skipped, *body, tri), tri);
        meshNode("hub", meshNode(skipped, *colliders, tri), tri);
    }
    // A part inside the rigging gets its collider through the key "rudder-fin".
    meshNode("fin", node("rudder_rot", node("rudder_mov", *body)), tri);
    meshNode("fin", node("rudder_rot", node("rudder_mov", *colliders)), tri);
    controller.createColliders(0);
    EXPECT_EQ(meshColliders(body->find("tailgear")), 0u);
    EXPECT_EQ(meshColliders(body->find("tailgear/hub")), 0u);
    EXPECT_EQ(meshColliders(body->find("COORD_1")), 0u);
    EXPECT_EQ(meshColliders(body->find("COORD_1/hub")), 0u);
    // Two, because the triangle has fewer than 5 vertices and is doubled.
    EXPECT_EQ(meshColliders(body->find("rudder_mov/rudder_rot/fin")), 2u);
    EXPECT_EQ(meshColliders(body->find("rudder_mov")), 0u);
}

TEST_F(ModelControlColliders, MeshModePropellerDiscTakesItsWorldMeshIntoTheNodeFrame) {
    pf::Node& rot = node("prop1_rot", *body);
    rot.setLocalPosition({0, 1, 0});
    meshNode("propdisk", rot, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    meshNode("prop1.propdisk", *colliders, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}});  // world points
    controller.createColliders(0);
    const auto* collider = body->find("prop1_rot/propdisk")->getComponent<pf::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    ASSERT_EQ(collider->mesh()->vertices.size(), 3u);
    EXPECT_NEAR(collider->mesh()->vertices[1].x, 1.0f, 1e-5f);
    // The world point (1, 1, 0) less the node's offset (0, 1, 0) gives (1, 0, 0). Without the
    // conversion y would still be 1.
    EXPECT_NEAR(collider->mesh()->vertices[1].y, 0.0f, 1e-5f);
}

TEST_F(ModelControlColliders, PrimitiveModesPickTheirShapes) {
    const pf::Quat turn = pf::Quat::euler(0, 30, 0);
    struct Row {
        const char* what;
        int mode;
        std::vector<pf::Vec3> vertices;
        bool underRot;
        pf::ColliderKind kind;
        bool oriented;  // a box turned with the mesh rather than aligned with the axes
    };
    const std::vector<Row> rows = {
        {"mode 1: always the axis-aligned box", 1, boxCorners({1, 2, 3}, turn), false, pf::ColliderKind::Box, false},
        {"mode 2 under a rotation node: axis-aligned box", 2, boxCorners({1, 2, 3}, turn), true, pf::ColliderKind::Box,
         false},
        {"mode 2 elsewhere: as mode 3", 2, boxCorners({1, 2, 3}, turn), false, pf::ColliderKind::Box, true},
        {"mode 3, 8 corners: oriented box", 3, boxCorners({1, 2, 3}, turn), false, pf::ColliderKind::Box, true},
        {"mode 3, more than 8: axis-aligned box", 3, lump(40), false, pf::ColliderKind::Box, false},
        {"mode 4, 8 corners: oriented box", 4, boxCorners({1, 2, 3}, turn), false, pf::ColliderKind::Box, true},
        {"mode 4, a lump: blob shape", 4, lump(40), false, pf::ColliderKind::Sphere, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Hides the fixture's engine, so each row starts with its own tree and physics world.
        pf::Engine engine;
        engine.addModule<pf::PhysicsWorld>();
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        pf::Node& bodyTree = engine.createNode("body", &model);
        pf::Node& colTree = engine.createNode("Colliders", &model);
        // Both trees get the same extra level, so the names still pair while the parent's name
        // selects the mode 2 branch.
        pf::Node& bodyParent = row.underRot ? engine.createNode("flap_rot", &bodyTree) : bodyTree;
        pf::Node& colParent = row.underRot ? engine.createNode("flap_rot", &colTree) : colTree;
        pf::Node& bodyPart = engine.createNode("part", &bodyParent);
        pf::Node& colPart = engine.createNode("part", &colParent);
        // Only the collision node has a mesh, and only its points, so the shape must be derived
        // from those alone.
        colPart.addComponent<pf::MeshFilter>().mesh()->setVertices(row.vertices);

        mc.createColliders(row.mode);
        const auto* collider = colPart.getComponent<pf::Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->kind(), row.kind);
        EXPECT_EQ(colPart.parent(), &bodyPart);  // moved under its body node
        if (row.kind == pf::ColliderKind::Box) {
            const pf::Vec3 xAxis = colPart.rotation() * pf::Vec3(1, 0, 0);
            // The box's turn is read from its node. Taking the turn as 30 degrees, an oriented box
            // has an x axis whose dot product with world x is about 0.87, 0.5 or 0, depending on
            // which edge it follows; an aligned box gives 1. The absolute value allows for an axis
            // pointing backwards.
            EXPECT_EQ(std::abs(pf::Vec3::dot(xAxis, pf::Vec3(1, 0, 0))) < 0.99f, row.oriented);
        }
        EXPECT_EQ(model.find("Colliders"), nullptr);
    }
}

TEST_F(ModelControlColliders, UnknownModeBuildsNothing) {
    meshNode("part", *body, boxCorners({1, 1, 1}));
    pf::Node& colPart = meshNode("part", *colliders, boxCorners({1, 1, 1}));
    controller.createColliders(7);
    // colPart is read after the call, so this also needs an unknown mode to leave the collision
    // node alive.
    EXPECT_FALSE(hasAnyCollider(colPart));
}

TEST_F(ModelControlColliders, EqualNamesPairInOrderAndTheEleventhFindsNone) {
    std::vector<pf::Node*> bodies;
    std::vector<pf::Node*> collisions;
    for (int i = 0; i < 11; ++i) {
        bodies.push_back(&node("strut", *body));
        pf::Node& col = meshNode("strut", *colliders, boxCorners({1, 1, 1}));
        col.setLocalPosition({static_cast<float>(i), 0, 0});
        collisions.push_back(&col);
    }
    controller.createColliders(1);
    // Pairs follow creation order for indexes 0 to 9; index 10 is left without a partner although
    // a collision node of the same name was made for it.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(bodies[i]->childCount(), 1u) << i;
        EXPECT_EQ(bodies[i]->child(0), collisions[i]) << i;
    }
    EXPECT_EQ(bodies[10]->childCount(), 0u);
}

TEST_F(ModelControlColliders, WheelsNeedAMarkAndMarkedOnesStayInTheCollisionTree) {
    meshNode("wheelL", *body, boxCorners({1, 1, 1}));
    pf::Node& plain = meshNode("wheelL", *colliders, boxCorners({1, 1, 1}));
    pf::Node& markedBody = meshNode("wheelR", node("#struts", *body), boxCorners({1, 1, 1}));
    pf::Node& markedGroup = node("#wheels", *colliders);
    pf::Node& marked = meshNode("wheelR", markedGroup, boxCorners({1, 1, 1}));
    // A handle is taken because plain is destroyed by the call and its reference must not be used
    // afterwards; the handle then tests false.
    const pf::Handle<pf::Node> plainHandle = plain.handle();

    controller.createColliders(3);
    EXPECT_EQ(body->find("wheelL")->childCount(), 0u);
    EXPECT_FALSE(plainHandle);  // claimed by nobody, cleaned up with the unmarked children
    EXPECT_TRUE(hasAnyCollider(marked));
    EXPECT_EQ(marked.parent(), &markedGroup);
    EXPECT_EQ(markedBody.childCount(), 0u);
    // The collision tree survives here because a marked child still lives in it.
    EXPECT_NE(root.find("Colliders/#wheels/wheelR"), nullptr);
}

TEST_F(ModelControlColliders, PropellerDiscFindsItsCollisionNodeByTheDotKey) {
    pf::Node& disc = node("propdisk", node("prop1_rot", *body));
    // A part under a "_rot" node normally gets a key joined by a dash, as NameKeys shows; this
    // node is named with a dot instead.
    pf::Node& colDisc = meshNode("prop1.propdisk", *colliders, boxCorners({1, 0.1f, 1}));
    controller.createColliders(1);
    EXPECT_EQ(colDisc.parent(), &disc);
    EXPECT_TRUE(hasAnyCollider(colDisc));
}

TEST_F(ModelControlColliders, NameKeys) {
    pf::Node& blade = node("blade", node("rotor1_rot", *body));
    EXPECT_EQ(ModelControl::makeName(blade), "rotor1-blade");
    // A parent name that begins with the underscore has nothing in front of it to use as a prefix.
    EXPECT_EQ(ModelControl::makeName(node("blade", node("_rotor", *body))), "blade");
    EXPECT_EQ(ModelControl::makeName(*body), "body");

    std::unordered_map<std::string, int> table{{"wing", 1}, {"wing$1", 2}};
    // The suffix is repeated until the key is free: "wing" and "wing$1" are taken, so "wing$1$1"
    // results. No entry is added, which is why the third lookup below finds nothing.
    EXPECT_EQ(ModelControl::makeUniqueName(table, "wing"), "wing$1$1");
    EXPECT_EQ(ModelControl::makeUniqueName(table, "tail"), "tail");
    EXPECT_EQ(ModelControl::getObjectForName(&table, "wing"), 1);
    // A hit is used up, so the same name moves on to "wing$1" and then to no value. The order of
    // these lookups matters.
    EXPECT_EQ(ModelControl::getObjectForName(&table, "wing"), 2);
    EXPECT_EQ(ModelControl::getObjectForName(&table, "wing"), std::nullopt);
    // The table type is spelled out because nullptr gives the template nothing to deduce it from.
    EXPECT_EQ(ModelControl::getObjectForName<decltype(table)>(nullptr, "wing"), std::nullopt);
}

TEST_F(ModelControlColliders, LayerWalkReachesEveryNode) {
    pf::Node& deep = node("c", node("b", node("a", *body)));
    ModelControl::setColLayer(root, ModelControl::LAYER_MODEL_COLLIDER);
    // The literal 12 also pins the value of LAYER_MODEL_COLLIDER.
    for (const pf::Node* at : {&root, body, colliders, &deep}) EXPECT_EQ(at->layer(), 12) << at->name();
}

TEST_F(ModelControlColliders, BoundsContainTheOriginAndSkipTheSmoke) {
    meshNode("part", *body, {{1, 2, 3}, {2, 3, 4}, {1, 3, 4}});
    meshNode("far", node("Smoke1", root), {{-50, -50, -50}, {-49, -50, -50}, {-50, -49, -50}});
    const pf::Vec3 max = controller.getModelBoundsMax();
    const pf::Vec3 min = controller.getModelBoundsMin();
    EXPECT_EQ(min, pf::Vec3(0, 0, 0));  // no model, only the origin
    EXPECT_EQ(max, pf::Vec3(0, 0, 0));
    controller.model = root.handle();
    // The calls above have already stored a result, so the flag is cleared to have the bounds
    // measured again with the model set.
    controller.boundsFlag = 0;
    EXPECT_EQ(controller.getModelBoundsMax(), pf::Vec3(2, 3, 4));
    // The part's own minimum is (1, 2, 3), but the origin pulls it to 0. Had the smoke counted, it
    // would be -50 on each axis.
    EXPECT_EQ(controller.getModelBoundsMin(), pf::Vec3(0, 0, 0));
    // Measured once: a later change is not seen.
    meshNode("later", *body, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
    // Measuring again would give (6, 6, 5).
    EXPECT_EQ(controller.getModelBoundsMax(), pf::Vec3(2, 3, 4));
}

}  // namespace
}  // namespace rcsim
