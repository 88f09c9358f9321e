#include "platform/render/Mesh.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace pf = rcsim::platform;

namespace {

void expectNear(const pf::Vec3& actual, const pf::Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A floor triangle (area 0.5, faces up) and a wall triangle (area 1, faces −z) sharing the edge a–c,
/// plus one vertex no triangle uses.
std::shared_ptr<pf::Mesh> floorAndWall() {
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}});
    EXPECT_TRUE(mesh->setTriangles({0, 1, 2, 0, 3, 2}, 0));
    return mesh;
}

/// One triangle in the plane x = 0 with a slanted normal (1, 1, 0)/√2 at every vertex.
std::shared_ptr<pf::Mesh> slantedTriangle(int subMeshes = 1) {
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    const pf::Vec3 n = pf::Vec3(1, 1, 0).normalized();
    mesh->setNormals({n, n, n});
    mesh->setUv({{0, 0}, {0, 1}, {1, 0}});
    mesh->setSubMeshCount(subMeshes);
    for (int s = 0; s < subMeshes; ++s) EXPECT_TRUE(mesh->setTriangles({0, 1, 2}, s));
    return mesh;
}

}  // namespace

TEST(Mesh, RecalculateNormalsWeighsFacesByArea) {
    auto mesh = floorAndWall();
    mesh->recalculateNormals();
    const auto& normals = mesh->normals();
    ASSERT_EQ(normals.size(), 5u);
    // The shared vertices get up · 1 + back · 2 (twice the areas), normalised.
    const pf::Vec3 shared = pf::Vec3(0, 1, -2).normalized();
    expectNear(normals[0], shared);
    expectNear(normals[2], shared);
    expectNear(normals[1], pf::Vec3::up());
    expectNear(normals[3], pf::Vec3::back());
    // Unused vertex: no face, up.
    expectNear(normals[4], pf::Vec3::up());
}

TEST(Mesh, RecalculateNormalsOfDegenerateTrianglesGivesUpWithoutNaN) {
    pf::Mesh mesh;
    // Collinear points and a triangle with a repeated vertex: both have zero area.
    mesh.setVertices({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 0, 0}});
    ASSERT_TRUE(mesh.setTriangles({0, 1, 2, 3, 3, 0}, 0));
    mesh.recalculateNormals();
    for (const pf::Vec3& n : mesh.normals()) {
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        expectNear(n, pf::Vec3::up());
    }
}

TEST(Mesh, BoundsEncloseAllVertices) {
    auto mesh = floorAndWall();
    // setTriangles recalculated them; the unused vertex counts too.
    expectNear(mesh->bounds().min(), {0, 0, 0});
    expectNear(mesh->bounds().max(), {5, 5, 5});
    mesh->setVertices({{-1, 2, 3}, {4, -5, 6}, {0, 0, -7}, {1, 1, 1}});
    mesh->recalculateBounds();
    expectNear(mesh->bounds().min(), {-1, -5, -7});
    expectNear(mesh->bounds().max(), {4, 2, 6});
    mesh->clear();
    expectNear(mesh->bounds().size(), pf::Vec3::zero());
    EXPECT_EQ(mesh->vertexCount(), 0);
    EXPECT_EQ(mesh->subMeshCount(), 1);
}

TEST(Mesh, CombineMovesPartsAndOffsetsIndices) {
    const auto part = slantedTriangle();
    pf::Mesh combined;
    combined.setName("combined");
    combined.combine({{part, pf::Mat4::trs({10, 0, 0}, pf::Quat(), pf::Vec3::one())},
                      {part, pf::Mat4::trs({0, 0, 5}, pf::Quat::angleAxis(90, pf::Vec3::up()), {2, 2, 2})}});
    ASSERT_EQ(combined.vertexCount(), 6);
    EXPECT_EQ(combined.name(), "combined");
    expectNear(combined.vertices()[2], {11, 0, 0});
    // Vertex (1, 0, 0) scaled by 2 and turned 90° about up: right becomes back.
    expectNear(combined.vertices()[5], {0, 0, 3});
    const pf::Vec3 slanted = pf::Vec3(1, 1, 0).normalized();
    expectNear(combined.normals()[0], slanted);
    expectNear(combined.normals()[3], pf::Vec3(0, 1, -1).normalized());
    EXPECT_EQ(combined.uv().size(), 6u);
    ASSERT_EQ(combined.subMeshCount(), 1);
    EXPECT_EQ(combined.triangles(0), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    expectNear(combined.bounds().min(), {0, 0, 0});
    expectNear(combined.bounds().max(), {11, 2, 5});
}

TEST(Mesh, CombineNormalsUseTheInverseTranspose) {
    struct Row {
        const char* what;
        pf::Mat4 transform;
        pf::Vec3 normal;
        pf::Vec3 expected;
    };
    const pf::Vec3 slanted = pf::Vec3(1, 1, 0).normalized();
    const std::vector<Row> rows = {
        // Non-uniform scale: the normal tilts away from the stretched axis, (0.5, 1, 0), not (2, 1, 0).
        {"stretched x", pf::Mat4::trs({}, pf::Quat(), {2, 1, 1}), slanted, pf::Vec3(0.5f, 1, 0).normalized()},
        // Mirrored x: the normal mirrors too instead of flipping as a plain cofactor would.
        {"mirrored x", pf::Mat4::trs({}, pf::Quat(), {-1, 1, 1}), slanted, pf::Vec3(-1, 1, 0).normalized()},
        // Rotation only: turned like a direction; translation has no effect.
        {"rotated", pf::Mat4::trs({3, 4, 5}, pf::Quat::angleAxis(90, pf::Vec3::up()), pf::Vec3::one()),
         pf::Vec3::right(), pf::Vec3::back()},
        // Flattened to the plane y = 0: singular, but the result is the plane's normal, not NaN.
        {"flattened y", pf::Mat4::trs({}, pf::Quat(), {1, 0, 1}), slanted, pf::Vec3::up()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto part = slantedTriangle();
        part->setNormals({row.normal, row.normal, row.normal});
        pf::Mesh combined;
        combined.combine({{part, row.transform}});
        ASSERT_EQ(combined.normals().size(), 3u);
        expectNear(combined.normals()[1], row.expected);
    }
}

TEST(Mesh, CombineKeepsOrMergesSubMeshes) {
    const auto twoParts = slantedTriangle(2);
    struct Row {
        const char* what;
        int subMesh;
        bool merge;
        std::vector<std::vector<std::uint32_t>> expected;
    };
    const std::vector<Row> rows = {
        // Every sub-mesh of both instances into one list.
        {"merge all", -1, true, {{0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5}}},
        // Each source sub-mesh of each instance stays its own.
        {"keep all", -1, false, {{0, 1, 2}, {0, 1, 2}, {3, 4, 5}, {3, 4, 5}}},
        // One chosen sub-mesh per instance; every vertex is still copied.
        {"keep one", 1, false, {{0, 1, 2}, {3, 4, 5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Mesh combined;
        combined.combine({{twoParts, pf::Mat4(), row.subMesh}, {twoParts, pf::Mat4(), row.subMesh}}, row.merge);
        EXPECT_EQ(combined.vertexCount(), 6);
        ASSERT_EQ(combined.subMeshCount(), static_cast<int>(row.expected.size()));
        for (int s = 0; s < combined.subMeshCount(); ++s) EXPECT_EQ(combined.triangles(s), row.expected[s]);
    }
}

TEST(Mesh, CombineFillsMissingChannelsAndSkipsBadParts) {
    auto bare = std::make_shared<pf::Mesh>();
    bare->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare->setTriangles({0, 1, 2}, 0);
    auto coloured = std::make_shared<pf::Mesh>(*bare);
    coloured->setColors({pf::Color::red(), pf::Color::red(), pf::Color::red()});
    pf::LogCapture log;
    pf::Mesh combined;
    combined.combine({{bare, pf::Mat4()}, {nullptr, pf::Mat4()}, {coloured, pf::Mat4(), 3}, {coloured, pf::Mat4()}});
    EXPECT_EQ(log.count("skipped"), 2);
    ASSERT_EQ(combined.vertexCount(), 6);
    ASSERT_EQ(combined.colors().size(), 6u);
    EXPECT_EQ(combined.colors()[0], pf::Color::white());
    EXPECT_EQ(combined.colors()[5], pf::Color::red());
    EXPECT_TRUE(combined.normals().empty());
}

TEST(Mesh, SetTrianglesRefusesBadInput) {
    struct Row {
        const char* what;
        std::vector<std::uint32_t> indices;
        int subMesh;
        const char* logged;
    };
    const std::vector<Row> rows = {
        // Index equal to the vertex count: one past the end.
        {"index == count", {0, 1, 3}, 0, "index 3"},
        {"index far out", {0, 1, 4000000000u}, 0, "index 4000000000"},
        {"not whole triangles", {0, 1}, 0, "whole triangles"},
        {"sub-mesh out of range", {0, 1, 2}, 1, "sub-mesh 1"},
        {"negative sub-mesh", {0, 1, 2}, -1, "sub-mesh -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Mesh mesh;
        mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        ASSERT_TRUE(mesh.setTriangles({2, 1, 0}, 0));
        pf::LogCapture log;
        EXPECT_FALSE(mesh.setTriangles(row.indices, row.subMesh));
        EXPECT_TRUE(log.contains(row.logged));
        EXPECT_EQ(mesh.triangles(0), (std::vector<std::uint32_t>{2, 1, 0}));
    }
}

TEST(Mesh, ChannelsMustMatchTheVertices) {
    pf::Mesh mesh;
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(mesh.setTriangles({0, 1, 2}, 0));
    pf::LogCapture log;
    EXPECT_FALSE(mesh.setNormals({pf::Vec3::up()}));
    EXPECT_FALSE(mesh.setUv({{0, 0}, {1, 1}}));
    // Shrinking below the indices in use is refused.
    EXPECT_FALSE(mesh.setVertices({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(mesh.vertexCount(), 3);
    // Growing resizes the channels already present.
    ASSERT_TRUE(mesh.setUv({{0, 0}, {1, 0}, {0, 1}}));
    ASSERT_TRUE(mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(mesh.uv().size(), 4u);
    EXPECT_TRUE(mesh.normals().empty());
}

TEST(Mesh, RevisionGrowsWithEveryDataChangeOnly) {
    auto mesh = slantedTriangle();
    struct Row {
        const char* change;
        void (*apply)(pf::Mesh&);
        bool grows;
    };
    const std::vector<Row> rows = {
        {"positions", [](pf::Mesh& m) { m.setVertices({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}); }, true},
        {"normals", [](pf::Mesh& m) { m.setNormals({}); }, true},
        {"uv", [](pf::Mesh& m) { m.setUv({{1, 1}, {0, 1}, {1, 0}}); }, true},
        {"colours", [](pf::Mesh& m) { m.setColors({pf::Color::red(), pf::Color::red(), pf::Color::red()}); }, true},
        {"triangles", [](pf::Mesh& m) { m.setTriangles({2, 1, 0}, 0); }, true},
        {"sub-mesh count", [](pf::Mesh& m) { m.setSubMeshCount(2); }, true},
        {"recalculated normals", [](pf::Mesh& m) { m.recalculateNormals(); }, true},
        {"combine", [](pf::Mesh& m) { m.combine({{slantedTriangle(), pf::Mat4::identity(), -1}}); }, true},
        {"clear", [](pf::Mesh& m) { m.clear(); }, true},
        // Neither the name nor the bounds reach the GPU copy.
        {"name", [](pf::Mesh& m) { m.setName("renamed"); }, false},
        {"bounds", [](pf::Mesh& m) { m.recalculateBounds(); }, false},
        // A refused change leaves the data, so the revision stays too.
        {"refused uv", [](pf::Mesh& m) { m.setUv({{0, 0}}); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        const std::uint64_t before = mesh->revision();
        row.apply(*mesh);
        EXPECT_EQ(mesh->revision() > before, row.grows);
    }
}
