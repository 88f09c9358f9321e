/*
 * Reads short OBJ texts into meshes and checks the change of handedness, the grouping into
 * sub-meshes, the sharing of vertices and the refusal of broken input. The helper read() calls the
 * reader on text in memory, faceNormal() works out which way a triangle faces from its winding,
 * and a last test takes the route through the resource system from a file.
 */
#include "ResourcesFixture.h"

#include "platform/render/Mesh.h"
#include "platform/res/ObjMeshReader.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

using pf::ObjMeshReader;

// test.obj is only a label for messages, which the refusal test looks for; the text itself is
// passed in.
std::shared_ptr<pf::Mesh> read(std::string_view text) {
    return ObjMeshReader::read(text, "test", "test.obj");
}

// Worked out from the index order alone, so it disagrees with the stored normals if the winding is
// wrong.
pf::Vec3 faceNormal(const pf::Mesh& mesh, int subMesh, std::size_t triangle) {
    const auto& indices = mesh.triangles(subMesh);
    const auto& v = mesh.vertices();
    const pf::Vec3 a = v[indices[triangle * 3]];
    const pf::Vec3 b = v[indices[triangle * 3 + 1]];
    const pf::Vec3 c = v[indices[triangle * 3 + 2]];
    return pf::Vec3::cross(b - a, c - a).normalized();
}

TEST(ObjMeshReader, MirrorsIntoTheLeftHandedWorldKeepingFrontFaces) {
    // Counter-clockwise seen from +z in OBJ's right-handed space: its front faces +z.
    const auto mesh = read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), "test");
    ASSERT_EQ(mesh->vertexCount(), 3);
    EXPECT_EQ(mesh->vertices()[1], pf::Vec3(-1, 0, 0));
    EXPECT_EQ(mesh->uv()[1], pf::Vec2(1, 0));
    // Mirroring x keeps a +z front at +z; with the winding reversed the engine's face normal agrees.
    const pf::Vec3 normal = faceNormal(*mesh, 0, 0);
    // The mirrored corners are (0, 0, 0), (-1, 0, 0) and (0, 1, 0). In the file's order their
    // cross product would point to -z; with two corners exchanged it is (0, 0, 1).
    EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh->normals()[0].z, 1.0f, 1e-6f);  // recalculated: the file has none
}

TEST(ObjMeshReader, GroupsFacesIntoSubMeshesByMaterialInOrderOfFirstUse) {
    const auto mesh = read(
        "mtllib ../../etc/never-read.mtl\n"
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
        "f 1 2 3\n"  // before any usemtl: a group of its own
        "usemtl blue\nf 2 4 3\n"
        "usemtl red\nf 1 2 4 3\n"  // a quad: two triangles
        "usemtl blue\nf 1 3 4\n");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->subMeshCount(), 3);
    EXPECT_EQ(mesh->triangles(0).size(), 3u);
    EXPECT_EQ(mesh->triangles(1).size(), 6u);  // both blue faces
    EXPECT_EQ(mesh->triangles(2).size(), 6u);  // the red quad
    EXPECT_EQ(mesh->vertexCount(), 4);         // corners shared by position alone are one vertex
}

TEST(ObjMeshReader, KeepsFileNormalsMirroredAndSplitsVerticesByAttributes) {
    const auto mesh = read(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "vn 1 0 0\nvn 0 0 1\n"
        "f 1//2 2//2 3//2\n"
        "f 1//1 3//1 2//1\n");
    ASSERT_NE(mesh, nullptr);
    // Three corners with the second normal and three with the first share no vertex: 3 + 3 = 6.
    // The second face starts at vertex 3, where the file's (1, 0, 0) has become (-1, 0, 0).
    EXPECT_EQ(mesh->vertexCount(), 6);  // same positions, other normals
    EXPECT_EQ(mesh->normals()[0], pf::Vec3(0, 0, 1));
    EXPECT_EQ(mesh->normals()[3], pf::Vec3(-1, 0, 0));
    EXPECT_TRUE(mesh->uv().empty());
    EXPECT_NEAR(mesh->bounds().min().x, -1.0f, 1e-6f);
    EXPECT_NEAR(mesh->bounds().max().y, 1.0f, 1e-6f);
}

TEST(ObjMeshReader, RefusesBrokenFiles) {
    pf::LogCapture log;
    struct Row {
        const char* comment;
        const char* text;
    };
    // OBJ counts from 1, so with one normal in the file the index 2 is already out of range. 1e999
    // exceeds even a double.
    const std::vector<Row> rows{
        {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
        {"empty", ""},
        {"index past the positions", "v 0 0 0\nv 1 0 0\nf 1 2 3\n"},
        {"index past the normals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//2\n"},
        {"index past the texture coordinates", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2/4 3/4\n"},
        {"non-finite position", "v 0 0 0\nv 1e999 0 0\nv 0 1 0\nf 1 2 3\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        log.clear();
        EXPECT_EQ(read(row.text), nullptr);
        EXPECT_TRUE(log.contains("test.obj"));
    }
}

class ObjMeshResourceTest : public ResourcesFixture {};

TEST_F(ObjMeshResourceTest, LoadsThroughResourcesWithSubMeshes) {
    write("meshes/quad.obj", kTwoGroupObj);
    const auto mesh = resources->load<pf::Mesh>("meshes/quad");
    ASSERT_NE(mesh, nullptr);
    // The name comes from the last part of the path, without folder or extension.
    EXPECT_EQ(mesh->name(), "quad");
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->triangles(0).size(), 3u);
    EXPECT_EQ(mesh->triangles(1).size(), 6u);
    EXPECT_EQ(mesh->vertexCount(), 4);
}

}  // namespace
}  // namespace rcsim::test
