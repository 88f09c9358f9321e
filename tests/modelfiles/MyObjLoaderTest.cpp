#include "modelfiles/MyObjLoader.h"

#include "SceneFixture.h"

#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::SceneFixture;

const std::string kCube =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "usemtl red\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 4 8 5\n";

class MyObjLoaderTest : public SceneFixture {
protected:
    pf::Node& load(const std::string& text, const std::string& name = "model.obj") {
        return loader.LoadObjFile1(engine, dir.write(name, text));
    }

    static const std::vector<std::shared_ptr<pf::Material>>& materialsOf(const pf::Node& node) {
        return node.getComponent<pf::MeshRenderer>()->sharedMaterials();
    }

    std::shared_ptr<pf::Material> firstMaterial(const std::string& obj) {
        return materialsOf(*load(obj).child(0)).at(0);
    }

    MyObjLoader loader;
};

TEST_F(MyObjLoaderTest, CubeWithoutObjectsOrLibrary) {
    pf::Node& root = load(kCube, "cube.obj");
    EXPECT_EQ(root.name(), "cube");
    ASSERT_EQ(root.childCount(), 1u);
    const pf::Node& node = *root.child(0);
    EXPECT_EQ(node.name(), "default");
    const pf::Mesh& mesh = meshOf(node);
    EXPECT_EQ(mesh.vertexCount(), 8);
    ASSERT_EQ(mesh.subMeshCount(), 1);
    EXPECT_EQ(mesh.triangles(0).size(), 36u);
    ASSERT_EQ(materialsOf(node).size(), 1u);
    EXPECT_EQ(materialsOf(node)[0]->name(), "red");
    EXPECT_EQ(materialsOf(node)[0]->shaderName(), MyObjLoader::kShaderName);
    EXPECT_EQ(mesh.normals().size(), 8u);  // recalculated: the file has none
}

TEST_F(MyObjLoaderTest, PositionsAndCoordinates) {
    struct Row {
        const char* line;
        pf::Vec3 expected;
    };
    const std::vector<Row> rows = {
        {"v 1 2 3", {1, 2, -3}},    // z mirrored
        {"v 1 2 3 1", {1, 2, -3}},  // a fourth number (weight or colour) keeps z
        {"v 1 2 3 0.5 0.5 0.5", {1, 2, -3}},
        {"v 1 2", {1, 2, 0}},  // two numbers: z 0
    };
    for (const Row& row : rows) {
        pf::Node& root = load(std::string(row.line) + "\nvt 0.5 0.25\nusemtl m\nf 1/1 1/1 1/1\n");
        const pf::Mesh& mesh = meshOf(*root.child(0));
        ASSERT_EQ(mesh.vertexCount(), 1) << row.line;
        EXPECT_EQ(mesh.vertices()[0], row.expected) << row.line;
        EXPECT_EQ(mesh.uv()[0], pf::Vec2(0.5f, 0.25f)) << row.line;
        engine.destroyImmediate(root);
    }
}

TEST_F(MyObjLoaderTest, WindingIsReversed) {
    pf::Node& root = load("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nusemtl m\nf 1 2 3\nf 1 2 3 4\n");
    const auto& triangles = meshOf(*root.child(0)).triangles(0);
    // Corners are numbered in order of first use: 1 -> 0, 3 -> 1, 2 -> 2, 4 -> 3.
    EXPECT_EQ(triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2, 1, 0, 3}));
    EXPECT_EQ(meshOf(*root.child(0)).vertices()[1], pf::Vec3(1, 1, 0));
}

TEST_F(MyObjLoaderTest, CornersAndObjects) {
    pf::Node& root = load(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
        "o first\nusemtl m\nf 1/1/1 2//1 3\nf 1//1 2//1 3\n"
        "o second\nf 1/1/1 2//1 3\n"
        "f 1 2 3 1 2\n");  // a pentagon adds no triangle
    ASSERT_EQ(root.childCount(), 2u);
    // 1/1/1 and 1//1 share the position but are different corners.
    EXPECT_EQ(meshOf(*root.child(0)).vertexCount(), 4);
    // The corner text used again in the second object becomes a vertex of its own there.
    EXPECT_EQ(meshOf(*root.child(1)).vertexCount(), 3);
    EXPECT_EQ(meshOf(*root.child(1)).triangles(0).size(), 3u);
    EXPECT_EQ(meshOf(*root.child(0)).normals()[0], pf::Vec3(0, 0, -1));  // file normals kept, z mirrored
}

TEST_F(MyObjLoaderTest, SubMeshesInOrderOfFirstMaterialUse) {
    pf::Node& root = load(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "f 1 2 3\n"  // before any usemtl: its own sub-mesh
        "g both\nusemtl b\nf 1 2 3\nusemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\n"
        "g onlyA\nusemtl a\nf 1 2 3\n");
    ASSERT_EQ(root.childCount(), 2u);  // "default" exists only without g and o lines
    const pf::Node& both = *root.find("both");
    ASSERT_EQ(meshOf(both).subMeshCount(), 2);
    EXPECT_EQ(materialsOf(both)[0]->name(), "b");
    EXPECT_EQ(meshOf(both).triangles(0).size(), 6u);
    EXPECT_EQ(materialsOf(both)[1]->name(), "a");
    const pf::Node& onlyA = *root.find("onlyA");
    ASSERT_EQ(meshOf(onlyA).subMeshCount(), 1);
    EXPECT_EQ(materialsOf(onlyA)[0]->name(), "a");
}

TEST_F(MyObjLoaderTest, FacesBeforeAnyMaterialAreKept) {
    pf::Node& root = load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl m\nf 3 2 1\n");
    const pf::Node& node = *root.child(0);
    ASSERT_EQ(meshOf(node).subMeshCount(), 2);
    EXPECT_EQ(meshOf(node).triangles(0).size(), 3u);
    EXPECT_EQ(materialsOf(node)[1]->name(), "m");
}

TEST_F(MyObjLoaderTest, TabAfterTheKeywordMatchesNoKeyword) {
    pf::Node& root = load("v 0 0 0\nv 1 0 0\nv 0 1 0\nv\t5 5 5\nusemtl m\nf 1 2 3\n");
    EXPECT_EQ(meshOf(*root.child(0)).vertexCount(), 3);
}

TEST_F(MyObjLoaderTest, MaterialLibrary) {
    dir.write("model.mtl",
              "newmtl glass\nKd 1 0 0\nd 0.5\n"
              "newmtl redone\nKd 1 0 0\nd 0.5\nKd 0 1 0\n"
              "newmtl opaque\nd 1\nNs 500\nKa 1 1 1\nKs 0.5 0.5 0.5\n");
    pf::Node& root = load(
        "mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "usemtl glass\nf 1 2 3\nusemtl redone\nf 1 2 3\nusemtl opaque\nf 1 2 3\nusemtl unknown\nf 1 2 3\n");
    const auto& slots = materialsOf(*root.child(0));
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0]->getColor("_Color"), pf::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(slots[0]->renderQueue(), 3000);
    EXPECT_EQ(slots[0]->getInt("_SrcBlend"), 5);
    EXPECT_TRUE(slots[0]->isKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(slots[1]->getColor("_Color"), pf::Color(0, 1, 0, 1));  // alpha back to 1 ...
    EXPECT_EQ(slots[1]->renderQueue(), 3000);                        // ... blending stays
    EXPECT_NE(slots[2]->renderQueue(), 3000);                        // d 1 changes nothing
    EXPECT_FLOAT_EQ(slots[2]->getFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(slots[2]->getColor("_EmissionColor"), pf::Color(0.05f, 0.05f, 0.05f, 1));
    EXPECT_TRUE(slots[2]->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(slots[2]->getColor("_SpecColor"), pf::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(slots[3]->name(), "unknown");  // not in the library: a new plain material
}

TEST_F(MyObjLoaderTest, TextureLookUps) {
    const std::vector<pf::Rgba8> pixels(4, pf::Rgba8{9, 9, 9, 255});
    std::filesystem::create_directories(dir / "sub" / "lib_Textures");
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "sub" / "beside.png", pixels, 2, 2));
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "top.png", pixels, 2, 2));
    ASSERT_TRUE(pf::ImageCodec::writePng(dir / "sub" / "lib_Textures" / "deep.png", pixels, 2, 2));
    const std::filesystem::path outside = dir.path().parent_path() / "rcsim-outside-model.png";
    ASSERT_TRUE(pf::ImageCodec::writePng(outside, pixels, 2, 2));
    dir.write("sub/lib.mtl",
              "newmtl a\nmap_Kd beside.png\nnewmtl b\nmap_Kd top.png\nnewmtl c\nmap_Kd deep.png\n"
              "newmtl d\nmap_Kd -s 1 1 1 beside.png\nnewmtl e\nmap_Kd ../../rcsim-outside-model.png\n"
              "newmtl f\nmap_Kd " +
                  outside.string() + "\nnewmtl g\nmap_Bump beside.png\n");
    const auto materials =
        MyObjLoader::LoadMTLFile(dir / "sub" / "lib.mtl", dir.path(), engine.module<pf::RenderWorld>()->shaders());
    std::filesystem::remove(outside);
    ASSERT_EQ(materials.size(), 7u);
    EXPECT_NE(materials[0]->mainTexture(), nullptr);  // beside the MTL file
    EXPECT_NE(materials[1]->mainTexture(), nullptr);  // in the model folder
    EXPECT_NE(materials[2]->mainTexture(), nullptr);  // in the library's _Textures folder
    EXPECT_EQ(materials[3]->mainTexture(), nullptr);  // options become part of the name
    EXPECT_EQ(materials[4]->mainTexture(), nullptr);  // outside the model folder: never opened
    EXPECT_EQ(materials[5]->mainTexture(), nullptr);  // absolute: never opened
    EXPECT_NE(materials[6]->getTexture("_BumpMap"), nullptr);
    EXPECT_TRUE(materials[6]->isKeywordEnabled("_NORMALMAP"));
}

TEST_F(MyObjLoaderTest, LibraryNamesAreTakenWhole) {
    dir.write("a.mtl", "newmtl m\nKd 1 0 0\n");
    const auto material = firstMaterial("mtllib a.mtl b.mtl\nv 0 0 0\nusemtl m\nf 1 1 1\n");
    EXPECT_EQ(material->getColor("_Color"), pf::Color(1, 1, 1, 1));  // "a.mtl b.mtl" is not found
}

TEST_F(MyObjLoaderTest, BadFilesRaiseNamingFileAndLine) {
    struct Row {
        const char* what;
        std::string obj;
        std::string mtl;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"number that does not parse", "v 1 x 3\n", "", "model.obj:1:"},
        {"three blanks leave an empty token", "v 1   2 3\n", "", "model.obj:1:"},
        {"too few numbers", "v 1\n", "", "model.obj:1:"},
        {"corner beyond the positions", "v 0 0 0\nf 1 2 3\n", "", "model.obj:2:"},
        {"relative corner", "v 0 0 0\nv 0 0 0\nv 0 0 0\nf -1 -2 -3\n", "", "model.obj:4:"},
        {"bad normal index text", "v 0 0 0\nf 1//x 1 1\n", "", "model.obj:2:"},
        {"property before newmtl", "mtllib model.mtl\n", "Kd 1 0 0\n", "model.mtl:1:"},
        {"colour too short", "mtllib model.mtl\n", "newmtl m\nKd 1 0\n", "model.mtl:2:"},
    };
    for (const Row& row : rows) {
        dir.write("model.mtl", row.mtl);
        try {
            load(row.obj);
            ADD_FAILURE() << row.what << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << row.what << ": " << e.what();
        }
        EXPECT_TRUE(engine.roots().empty()) << row.what;
    }
    EXPECT_THROW(loader.LoadObjFile1(engine, dir / "absent.obj"), std::runtime_error);
}

TEST_F(MyObjLoaderTest, OrganizeModelRigsWithNamesCutAtUnderscores) {
    pf::Node& root = load(
        "v 0 0 0\nv 0.2 0 0\nv 0 0.1 0\nv 0 0 0.3\nv 1 0 0\nv 1 1 0\n"
        "o wing.XYZObject_Mesh\nusemtl m\nf 1 2 3\nf 1 3 4\nf 1 4 2\n"
        "o wing.flap_Mesh\nf 1 5 6\n");
    loader.organizeModel(root);
    EXPECT_NE(root.find("wing_mov/wing_rot/flap"), nullptr);
    EXPECT_TRUE(loader.ht.contains("wing_rot"));
}

}  // namespace
}  // namespace rcsim
