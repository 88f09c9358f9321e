/*
 * Turns AC3D texts into scene nodes and checks the meshes, materials and hierarchy that result.
 * The fixture's build writes the text to a file, loads it and has the model create its nodes in
 * the fixture's engine, so reading and building are tested as one path. The free helpers write the
 * materials, vertices and surfaces that the tests join into a file. A text the reader refuses
 * gives null, whereas a failure while building comes out as an exception.
 */
#include "modelfiles/AC3DLoader.h"
#include "modelfiles/AC3DModel.h"

#include "SceneFixture.h"

#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::SceneFixture;

// trans is how far the material lets light through, so 0 is opaque. It is written with six
// decimals, 0.25 as 0.250000.
std::string material(const std::string& name, float trans) {
    return "MATERIAL \"" + name + "\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans " +
           std::to_string(trans) + "\n";
}

const std::string kCubeVerts = "numvert 8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
// Each row lists the four corners of one face as indices into kCubeVerts. Every vertex belongs to
// three faces, so 24 corners share 8 positions.
const int kCubeFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 3, 7, 4}};

/// Six quads; each face gives its corners coordinates no other face uses at that vertex, or all zero.
std::string cubeSurfaces(bool distinctUv, int materialIndex = 0) {
    std::string text = "numsurf 6\n";
    for (int f = 0; f < 6; ++f) {
        text += "SURF 0x10\nmat " + std::to_string(materialIndex) + "\nrefs 4\n";
        for (int c = 0; c < 4; ++c) {
            // u names the face and v the corner, so face 2, corner 3 gets (0.2, 0.03). Faces that
            // meet at a vertex always differ in u there, which rules out merging between them.
            const float u = distinctUv ? 0.1f * static_cast<float>(f) : 0.0f;
            const float v = distinctUv ? 0.01f * static_cast<float>(c) : 0.0f;
            text += std::to_string(kCubeFaces[f][c]) + " " + std::to_string(u) + " " + std::to_string(v) + "\n";
        }
    }
    return text;
}

// Writes one triangle per entry, all on vertices 0 to 2, so the object needs at least three
// vertices. A negative entry leaves out the mat line, and the surface then has no material.
std::string triangles(const std::vector<int>& materials) {
    std::string text = "numsurf " + std::to_string(materials.size()) + "\n";
    for (const int m : materials) {
        text += "SURF 0x10\n" + (m >= 0 ? "mat " + std::to_string(m) + "\n" : std::string()) +
                "refs 3\n0 0 0\n1 1 0\n2 1 1\n";
    }
    return text;
}

const std::string kTriangleVerts = "numvert 3\n0 0 0\n1 0 0\n0 1 0\n";

// Keeps the model of the latest build, so a test can look at the nodes while their model is still
// alive.
class AC3DModelTest : public SceneFixture {
protected:
    /// Reads and builds text written as dir/body.ac; null when the reader refuses it.
    pf::Node* build(const std::string& text) {
        // A real file is needed because textures are looked up in the model's folder; a test that
        // wants one writes it to dir first.
        const auto file = dir.write("body.ac", text);
        AC3DLoader loader;
        model_ = loader.load(file.string());
        // Null stands only for a refused text. Exceptions from building pass through to the test,
        // and BuildFailuresLeaveNoNodes depends on that.
        return model_ == nullptr ? nullptr : &model_->createGameObject(engine);
    }

    // Replaced on every build, which destroys the model of the build before.
    std::unique_ptr<AC3DModel> model_;
};

// A mesh vertex is shared only where position and texture coordinates both agree. With distinct
// coordinates each of the 6 faces keeps its own 4 vertices, so 24; with equal ones the 8 positions
// are enough. A name holding XYZObject ignores the coordinates and also gives 8.
TEST_F(AC3DModelTest, VertexSplitByTextureCoordinates) {
    struct Row {
        const char* what;
        std::string objectLines;
        int meshVertices;
    };
    const std::vector<Row> rows = {
        {"each face its own coordinates", "name \"cube\"\n" + kCubeVerts + cubeSurfaces(true), 24},
        {"all coordinates zero", "name \"cube\"\n" + kCubeVerts + cubeSurfaces(false), 8},
        {"name holding XYZObject merges by index", "name \".XYZObject\"\n" + kCubeVerts + cubeSurfaces(true), 8},
    };
    for (const Row& row : rows) {
        pf::Node* root =
            build("AC3Db\n" + material("m", 0) + "OBJECT world\nkids 1\nOBJECT poly\n" + row.objectLines + "kids 0\n");
        ASSERT_NE(root, nullptr) << row.what;
        const pf::Mesh& mesh = meshOf(*root->child(0));
        EXPECT_EQ(mesh.vertexCount(), row.meshVertices) << row.what;
        // Six quads of two triangles with three corners each make 36 indices, however many
        // vertices were merged.
        EXPECT_EQ(mesh.triangles(0).size(), 36u) << row.what;
        // Removes the nodes so that rows do not pile up in the one engine they share.
        engine.destroyImmediate(*root);
    }
}

// Twelve triangles each use a material of their own, so there must be twelve sub-meshes of three
// indices. Materials are first used in table order here, which is why slot 11 holds m11.
TEST_F(AC3DModelTest, EveryMaterialGetsAFilledSubMesh) {
    std::string materials;
    std::vector<int> used;
    for (int i = 0; i < 12; ++i) {
        materials += material("m" + std::to_string(i), 0);
        used.push_back(i);
    }
    pf::Node* root = build("AC3Db\n" + materials + "OBJECT world\nkids 1\nOBJECT poly\n" + kTriangleVerts +
                           triangles(used) + "kids 0\n");
    ASSERT_NE(root, nullptr);
    const pf::Mesh& mesh = meshOf(*root->child(0));
    ASSERT_EQ(mesh.subMeshCount(), 12);
    for (int s = 0; s < 12; ++s) EXPECT_EQ(mesh.triangles(s).size(), 3u) << s;
    const auto& slots = root->child(0)->getComponent<pf::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(slots.size(), 12u);
    for (const auto& slot : slots) EXPECT_NE(slot, nullptr);
    EXPECT_EQ(slots[11]->name(), "m11");
}

// The three surfaces ask for no material, material 0 and an index past the table of one. The first
// has no earlier slot to copy and falls back to the default; the last repeats the slot before it.
// Each index keeps its own slot, so there are three even though two are equal.
TEST_F(AC3DModelTest, MissingMaterialTakesThePreviousOrTheDefault) {
    pf::Node* root = build("AC3Db\n" + material("m0", 0) + "OBJECT world\nkids 1\nOBJECT poly\n" + kTriangleVerts +
                           triangles({-1, 0, 7}) + "kids 0\n");
    ASSERT_NE(root, nullptr);
    const auto& slots = root->child(0)->getComponent<pf::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0]->name(), "");  // the default material
    EXPECT_EQ(slots[1]->name(), "m0");
    EXPECT_EQ(slots[2], slots[1]);  // index 7 is not in the table
}

// The two materials differ only in name and trans, so the other differences follow from
// translucency. Opacity is 1 minus trans, hence alpha 0.75 for 0.25.
TEST_F(AC3DModelTest, TranslucencyGivesTheTransparentSetUp) {
    pf::Node* root = build("AC3Db\n" + material("glass", 0.25f) + material("paint", 0) +
                           "OBJECT world\nkids 1\nOBJECT poly\n" + kTriangleVerts + triangles({0, 1}) + "kids 0\n");
    ASSERT_NE(root, nullptr);
    const auto& slots = root->child(0)->getComponent<pf::MeshRenderer>()->sharedMaterials();
    const pf::Material& glass = *slots[0];
    EXPECT_FLOAT_EQ(glass.getColor("_Color").a, 0.75f);
    EXPECT_EQ(glass.renderQueue(), 3000);
    EXPECT_EQ(glass.getTag("RenderType"), "Transparent");
    EXPECT_EQ(glass.getInt("_DstBlend"), 10);
    EXPECT_TRUE(glass.isKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_FLOAT_EQ(glass.getColor("_SpecColor").r, 0.1f);
    const pf::Material& paint = *slots[1];
    // The file's rgb is 1 0 0, yet the built colour is white: the red does not reach _Color.
    EXPECT_EQ(paint.getColor("_Color"), pf::Color(1, 1, 1, 1));
    EXPECT_NE(paint.renderQueue(), 3000);
    // Both materials have spec 0.5 in the file, but the opaque one ends at 0.2 and the transparent
    // one at 0.1.
    EXPECT_FLOAT_EQ(paint.getColor("_SpecColor").r, 0.2f);
    EXPECT_FLOAT_EQ(paint.getFloat("_Glossiness"), 0.5f);
}

// Kids 0 and 1 have the same texture and material and must hold the very same material object.
// Kids 2 and 3 also agree in everything but have no texture, so each gets an object of its own,
// and changing one leaves the other alone.
TEST_F(AC3DModelTest, TexturedMaterialsAreSharedUntexturedNever) {
    // Four pixels, to match the 2 by 2 size given to writePng.
    const std::vector<pf::Rgba8> pixels(4, pf::Rgba8{255, 0, 0, 255});
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "skin.png", pixels, 2, 2));
    const std::string textured = "texture \"skin.png\"\n" + kTriangleVerts + triangles({0}) + "kids 0\n";
    const std::string plain = kTriangleVerts + triangles({0}) + "kids 0\n";
    pf::Node* root = build("AC3Db\n" + material("m0", 0) + "OBJECT world\nkids 4\n" + "OBJECT poly\n" + textured +
                           "OBJECT poly\n" + textured + "OBJECT poly\n" + plain + "OBJECT poly\n" + plain);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 4u);
    const auto slot = [&](std::size_t child) {
        return root->child(child)->getComponent<pf::MeshRenderer>()->sharedMaterials().at(0);
    };
    EXPECT_EQ(slot(0), slot(1));
    ASSERT_NE(slot(0)->mainTexture(), nullptr);
    EXPECT_EQ(slot(0)->mainTexture()->width(), 2);
    EXPECT_NE(slot(2), slot(3));
    EXPECT_EQ(slot(2)->mainTexture(), nullptr);
}

// The node still gets a mesh and one slot, so code that walks the nodes finds both components on
// it. The root is named after the file body.ac, not after the world object.
TEST_F(AC3DModelTest, ObjectWithoutTrianglesGetsAnEmptyMeshAndTheDefaultMaterial) {
    pf::Node* root = build("AC3Db\nOBJECT world\nkids 1\nOBJECT group\nname \"empty\"\nkids 0\n");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "body");
    const pf::Node& node = *root->child(0);
    EXPECT_EQ(meshOf(node).vertexCount(), 0);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials().size(), 1u);
}

// The world has the same triangle as its kid, but only the kid becomes geometry; the root does not
// even get a mesh filter. Neither surface names a material, since this text has no table.
TEST_F(AC3DModelTest, WorldGeometryIsNotBuiltAndUnnamedObjectsGetAnEmptyName) {
    pf::Node* root = build("AC3Db\nOBJECT world\n" + kTriangleVerts + triangles({-1}) + "kids 1\nOBJECT poly\n" +
                           kTriangleVerts + triangles({-1}) + "kids 0\n");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->child(0)->name(), "");
    EXPECT_EQ(root->getComponent<pf::MeshFilter>(), nullptr);
}

TEST_F(AC3DModelTest, KidsOfGroupsHangBelowTheirParentsNode) {
    pf::Node* root = build(
        "AC3Db\nOBJECT world\nkids 1\nOBJECT group\nname \"plane\"\nloc 0 0 1\nkids 2\n"
        "OBJECT poly\nname \"wing\"\nloc 1 0 0\n" +
        kTriangleVerts + triangles({-1}) + "kids 0\nOBJECT poly\nname \"tail\"\n" + kTriangleVerts + triangles({-1}) +
        "kids 0\n");
    ASSERT_NE(root, nullptr);
    pf::Node* plane = root->find("plane");
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->childCount(), 2u);
    const pf::Node& wing = *plane->child(0);
    EXPECT_EQ(wing.name(), "wing");
    // Locations are worked into the mesh vertices, so the node stays at the origin. Setting them
    // on the node as well would move the wing twice.
    EXPECT_EQ(wing.localPosition(), pf::Vec3());
    const pf::Bounds bounds = meshOf(wing).bounds();
    EXPECT_FLOAT_EQ(bounds.min().x, 1.0f);   // its own loc
    EXPECT_FLOAT_EQ(bounds.min().z, -1.0f);  // the group's loc, mirrored
}

// Each text is accepted by the reader, so the failure comes from building; a refused text would
// give null and throw nothing. In the row with the bad corner a sound kid comes first, so there is
// something to clean up when the second fails.
TEST_F(AC3DModelTest, BuildFailuresLeaveNoNodes) {
    struct Row {
        const char* what;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"texture missing on disk",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ntexture \"gone.png\"\n" + kTriangleVerts + "kids 0\n"},
        {"texture outside the model folder",
         "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ntexture \"../secret.png\"\n" + kTriangleVerts + "kids 0\n"},
        {"corner beyond the vertices",
         "AC3Db\nOBJECT world\nkids 2\nOBJECT poly\nkids 0\nOBJECT poly\nnumvert 1\n0 0 0\n" + triangles({-1}) +
             "kids 0\n"},
        {"no world object", ""},
    };
    for (const Row& row : rows) {
        EXPECT_THROW(build(row.text), std::runtime_error) << row.what;
        // Checked after every row, because a node left behind by one would also spoil the next.
        EXPECT_TRUE(engine.roots().empty()) << row.what;
    }
}

}  // namespace
}  // namespace rcsim
