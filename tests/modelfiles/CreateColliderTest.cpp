/*
 * Builds small meshes in code and checks how CreateCollider welds their vertices and which
 * collider it fits to them. A typical test makes a node with nodeWith, calls one method on the
 * shared cc member, then compares the resulting collider with the known geometry. Collider centres
 * and mesh corners are carried through the node's pose before comparing, because the fit may move
 * and turn the node as long as the mesh stays put in the world. The last test reaches the same
 * results through the CreateCollider1 component and one engine frame.
 */
#include "modelfiles/CreateCollider.h"
#include "modelfiles/CreateCollider1.h"

#include "SceneFixture.h"

#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rcsim {
namespace {

using test::SceneFixture;

/// Corners of a box of the given size at the origin, turned by rotation.
std::vector<pf::Vec3> boxCorners(const pf::Vec3& size, const pf::Quat& rotation = pf::Quat::identity()) {
    std::vector<pf::Vec3> corners;
    // The three bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. So i = 5 gives
    // (size.x, 0, size.z), and i = 7 gives size itself. The box therefore starts at the origin and
    // is not centred on it.
    for (int i = 0; i < 8; ++i) {
        const pf::Vec3 c((i & 1) * size.x, ((i >> 1) & 1) * size.y, ((i >> 2) & 1) * size.z);
        corners.push_back(rotation * c);
    }
    return corners;
}

/// Points on the faces of a box of the given size centred at the origin, n per edge.
std::vector<pf::Vec3> boxSurface(const pf::Vec3& size, int n) {
    std::vector<pf::Vec3> points;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // n must be at least 2, since n - 1 is the divisor. With n = 5, a and b run through
            // -0.5, -0.25, 0, 0.25 and 0.5, so points on edges and corners are produced by more
            // than one face.
            const float a = static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f;
            const float b = static_cast<float>(j) / static_cast<float>(n - 1) - 0.5f;
            for (const float side : {-0.5f, 0.5f}) {
                points.emplace_back(side * size.x, a * size.y, b * size.z);
                points.emplace_back(a * size.x, side * size.y, b * size.z);
                points.emplace_back(a * size.x, b * size.y, side * size.z);
            }
        }
    }
    return points;
}

// Sorting drops which axis each length belongs to, since a fitted frame may swap its axes and
// still describe the same box.
std::vector<float> sortedSize(const pf::Vec3& size) {
    std::vector<float> s = {size.x, size.y, size.z};
    std::sort(s.begin(), s.end());
    return s;
}

class CreateColliderTest : public SceneFixture {
protected:
    CreateColliderTest() { engine.addModule<pf::PhysicsWorld>(); }

    // Without triangles the mesh is a bare point cloud, which is enough for the tests that only
    // look at vertices. The returned node belongs to the engine, not to the caller.
    pf::Node& nodeWith(std::vector<pf::Vec3> vertices, std::vector<std::uint32_t> triangles = {}) {
        pf::Node& node = engine.createNode("part");
        pf::Mesh& mesh = *node.addComponent<pf::MeshFilter>().mesh();
        mesh.setVertices(std::move(vertices));
        if (!triangles.empty()) mesh.setTriangles(std::move(triangles), 0);
        return node;
    }

    /// World-space size of the box collider through its node's pose (m), and its world centre.
    static void expectBoxMatches(const pf::Node& node, const pf::Vec3& size, const pf::Vec3& centre) {
        const auto* box = node.getComponent<pf::BoxCollider>();
        // A failed assertion here leaves only this helper; the calling test carries on with its
        // next statement.
        ASSERT_NE(box, nullptr);
        const std::vector<float> got = sortedSize(box->size());
        const std::vector<float> want = sortedSize(size);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f);
        // The collider's centre is local to the node, so it is taken to world space first. The
        // check then holds however the result is split between node pose and collider centre.
        const pf::Vec3 worldCentre = node.transformPoint(box->center());
        EXPECT_NEAR(worldCentre.x, centre.x, 1e-4f);
        EXPECT_NEAR(worldCentre.y, centre.y, 1e-4f);
        EXPECT_NEAR(worldCentre.z, centre.z, 1e-4f);
    }

    CreateCollider cc;
};

TEST_F(CreateColliderTest, WeldingMergesSplitFaces) {
    // A cube written with 4 vertices per face (24) and two triangles per face.
    const std::vector<pf::Vec3> corners = boxCorners({1, 1, 1});
    // Each row walks round the rim of one face in boxCorners numbering, so that 0-1-2 and 0-2-3
    // cover the square. The first row is (0,0,0), (1,0,0), (1,1,0), (0,1,0).
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<pf::Vec3> vertices;
    std::vector<std::uint32_t> triangles;
    for (const auto& face : faces) {
        // Taken before the face's own four vertices are added, so it is the index of the first of
        // them: the second face has base 4 and triangles 4-5-6 and 4-6-7.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (const int c : face) vertices.push_back(corners[static_cast<std::size_t>(c)]);
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    pf::Node& cube = nodeWith(vertices, triangles);
    cc.cleanMesh(cube);
    const pf::Mesh& mesh = meshOf(cube);
    EXPECT_EQ(mesh.vertexCount(), 8);
    ASSERT_EQ(mesh.triangles(0).size(), 36u);
    for (std::size_t i = 0; i < 36; ++i) {
        // Welding renumbers the vertices, so the test compares the position each triangle corner
        // leads to and not the index.
        EXPECT_EQ(mesh.vertices()[mesh.triangles(0)[i]], vertices[triangles[i]]) << i;
    }
}

TEST_F(CreateColliderTest, WeldingAtSevenSignificantDigits) {
    struct Row {
        float other;
        int vertexCount;
    };
    // As a float, 1.0000001 is about 1.00000012 and reads 1.000000 at seven digits, the same as 1.
    // The value 1.000001 still differs there, so all three vertices remain.
    const std::vector<Row> rows = {
        {1.0000001f, 2},  // differs beyond the seventh digit: welded
        {1.000001f, 3},   // differs in the seventh digit: kept
    };
    for (const Row& row : rows) {
        pf::Node& node = nodeWith({{1, 0, 0}, {row.other, 0, 0}, {0, 1, 0}});
        cc.cleanMesh(node);
        EXPECT_EQ(meshOf(node).vertexCount(), row.vertexCount) << row.other;
    }
    pf::Node& distinct = nodeWith({{1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Read after nodeWith has filled the mesh, so only a write by cleanMesh could change it.
    const auto revision = meshOf(distinct).revision();
    cc.cleanMesh(distinct);
    EXPECT_EQ(meshOf(distinct).revision(), revision);  // untouched
}

TEST_F(CreateColliderTest, OrientedBoxFollowsTheCube) {
    struct Row {
        const char* what;
        pf::Quat rotation;
        pf::Vec3 size;
    };
    const std::vector<Row> rows = {
        {"axis-aligned", pf::Quat::identity(), {1, 2, 3}},
        {"turned 30 degrees", pf::Quat::euler(0, 30, 0), {1, 2, 3}},
        {"turned about two axes", pf::Quat::euler(20, 30, 0), {2, 1, 0.5f}},
    };
    for (const Row& row : rows) {
        pf::Node& node = nodeWith(boxCorners(row.size, row.rotation));
        ASSERT_EQ(cc.createColFromBox(node), 0) << row.what;
        // The unturned box reaches from the origin to size, so its centre is half of size, turned
        // with it: (0.5, 1, 1.5) for the first row.
        expectBoxMatches(node, row.size, row.rotation * pf::Vec3(row.size * 0.5f));
        EXPECT_NEAR(pf::Vec3::dot(cc.X, cc.Y), 0.0f, 1e-5f) << row.what;
        // The mesh still lies where it lay.
        const pf::Vec3 corner = node.transformPoint(meshOf(node).vertices()[7]);
        // Vertex 7 is the corner at size before the turn. Finding it by index also requires the
        // fit to keep the vertex order.
        const pf::Vec3 expected = row.rotation * row.size;
        EXPECT_NEAR(pf::Vec3::distance(corner, expected), 0.0f, 1e-4f) << row.what;
    }
}

TEST_F(CreateColliderTest, FlatRectangleGetsTheMinimumThickness) {
    // The rectangle lies in the plane y = 0 and measures 2 by 1, so the sorted lengths are the
    // minimum thickness, then 1, then 2.
    pf::Node& node = nodeWith({{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}});
    ASSERT_EQ(cc.createColFromBox(node), 0);
    const std::vector<float> size = sortedSize(node.getComponent<pf::BoxCollider>()->size());
    EXPECT_FLOAT_EQ(size[0], 0.001f);
    EXPECT_NEAR(size[1], 1.0f, 1e-5f);
    EXPECT_NEAR(size[2], 2.0f, 1e-5f);
}

TEST_F(CreateColliderTest, DegenerateFramesAreRefused) {
    struct Row {
        const char* what;
        std::vector<pf::Vec3> vertices;
        bool blob;
    };
    // Every row has at least three vertices, so the refusal comes from points that span no plane
    // and not from the vertex count, which the next test covers.
    const std::vector<Row> rows = {
        {"collinear, oriented box", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
        {"coincident, oriented box", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false},
        {"collinear, lump", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, true},
        {"coincident, lump", {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, true},
    };
    for (const Row& row : rows) {
        pf::Node& node = nodeWith(row.vertices);
        // A new capture for each row, so that a message from an earlier row cannot satisfy this
        // one.
        pf::LogCapture log;
        EXPECT_EQ(row.blob ? cc.createColFromBlob(node) : cc.createColFromBox(node), -1) << row.what;
        EXPECT_TRUE(log.contains("Bad Inverted matrix: part")) << row.what;
        EXPECT_EQ(node.getComponent<pf::Collider>(), nullptr) << row.what;
        // A refusal must leave no trace: the vertices and the node position are as they were
        // before the call.
        EXPECT_EQ(meshOf(node).vertices(), row.vertices) << row.what;
        EXPECT_EQ(node.localPosition(), pf::Vec3()) << row.what;
    }
}

TEST_F(CreateColliderTest, MissingMeshAndTooFewVertices) {
    // This node has no mesh filter at all. The void methods must simply return, and no collider
    // may appear.
    pf::Node& bare = engine.createNode("bare");
    cc.cleanMesh(bare);
    cc.createBoxCollider(bare);
    EXPECT_EQ(cc.getVertCount(bare), 0);
    EXPECT_EQ(cc.createColFromBox(bare), -1);
    EXPECT_EQ(cc.createColFromBlob(bare), -1);
    EXPECT_EQ(bare.getComponent<pf::Collider>(), nullptr);

    pf::Node& pair = nodeWith({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(cc.createColFromBox(pair), -1);
    EXPECT_EQ(cc.createColFromBlob(pair), -1);
    EXPECT_EQ(pair.getComponent<pf::Collider>(), nullptr);
    cc.createBoxCollider(pair);  // still a box, flat where the mesh is flat
    const auto* box = pair.getComponent<pf::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The two points span x from 0 to 1, which gives width 1 about centre 0.5, while the zero
    // extent in y is raised to 0.001.
    EXPECT_FLOAT_EQ(box->size().x, 1.0f);
    EXPECT_FLOAT_EQ(box->size().y, 0.001f);
    EXPECT_FLOAT_EQ(box->center().x, 0.5f);
}

/// 14 points of the unit sphere: the axis ends and the normalised cube corners.
std::vector<pf::Vec3> roundLump() {
    std::vector<pf::Vec3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The corners run from 0 to 2, so subtracting one centres them at plus or minus 1 before each
    // is scaled to length 1.
    for (const pf::Vec3& corner : boxCorners({2, 2, 2}))
        points.push_back(pf::Vec3(corner - pf::Vec3::one()).normalized());
    return points;
}

TEST_F(CreateColliderTest, LumpsBecomeSpheresOrPrincipalBoxes) {
    struct Row {
        const char* what;
        std::vector<pf::Vec3> vertices;
        bool sphere;
        float radius;
    };
    // The first two rows straddle the near-cubic limit, which lies between a longest side of 1.09
    // and one of 1.11. The first radius is half the longest side, 1.09 / 2 = 0.545.
    const std::vector<Row> rows = {
        {"near-cubic, more than 50 vertices: full radius", boxSurface({1, 1, 1.09f}, 5), true, 0.545f},
        {"not near-cubic", boxSurface({1, 1, 1.11f}, 5), false, 0.0f},
        {"round, 50 vertices or fewer: principal frame, 0.8 of the radius", roundLump(), true, 0.8f},
    };
    for (const Row& row : rows) {
        pf::Node& node = nodeWith(row.vertices);
        // boxSurface with n = 5 lists 150 points, of which 98 are distinct, so the box rows stay
        // above 50 vertices after welding. The round lump has 14.
        cc.cleanMesh(node);
        ASSERT_EQ(cc.createColFromBlob(node), 0) << row.what;
        const auto* sphere = node.getComponent<pf::SphereCollider>();
        ASSERT_EQ(sphere != nullptr, row.sphere) << row.what;
        if (sphere != nullptr) {
            EXPECT_NEAR(sphere->radius(), row.radius, 1e-4f) << row.what;
            EXPECT_NEAR(node.transformPoint(sphere->center()).magnitude(), 0.0f, 1e-5f) << row.what;
        }
        engine.destroyImmediate(node);
    }
}

TEST_F(CreateColliderTest, PoleGetsABoxAlongItsYAxis) {
    std::vector<pf::Vec3> pole;
    // Eleven rings of four points make 44 vertices, which keeps the pole in the range of 50 or
    // fewer. The rings run from x = 0 to x = 5.
    for (int i = 0; i <= 10; ++i) {
        const float x = static_cast<float>(i) * 0.5f;
        for (const pf::Vec3& ring :
             {pf::Vec3(0, 0.1f, 0), pf::Vec3(0, -0.1f, 0), pf::Vec3(0, 0, 0.1f), pf::Vec3(0, 0, -0.1f)}) {
            pole.push_back(pf::Vec3(x, 0, 0) + ring);
        }
    }
    pf::Node& node = nodeWith(pole);
    ASSERT_EQ(cc.createColFromBlob(node), 0);
    EXPECT_NEAR(std::fabs(cc.Y.x), 1.0f, 1e-3f);
    const auto* box = node.getComponent<pf::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->size().y, 5.0f, 0.05f);
    // The node itself must have been turned so that its y axis runs along the pole, which lies on
    // world x. Either sense of the axis is accepted, hence the absolute value.
    EXPECT_NEAR(std::fabs(node.transformDirection({0, 1, 0}).x), 1.0f, 1e-3f);
}

TEST_F(CreateColliderTest, ComponentColliesEveryNodeOfItsTree) {
    pf::Node& parent = nodeWith(boxSurface({1, 1, 1}, 5));
    pf::Node& child = engine.createNode("child", &parent);
    pf::Mesh& mesh = *child.addComponent<pf::MeshFilter>().mesh();
    mesh.setVertices(boxSurface({1, 3, 1}, 3));
    // Added once both meshes are in place; the frame that follows gives the component its chance
    // to run. The cube should become a sphere and the 1 by 3 by 1 child a box.
    parent.addComponent<CreateCollider1>();
    engine.runFrame(0.01f);
    EXPECT_NE(parent.getComponent<pf::SphereCollider>(), nullptr);
    EXPECT_NE(child.getComponent<pf::BoxCollider>(), nullptr);
}

}  // namespace
}  // namespace rcsim
