#include "modelfiles/MyObjLoader.h"

#include "SceneFixture.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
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
        {"v 1 2", {1, 2, 0}},                             // two numbers: z 0
        {"v -0.5 2.25e1 .125", {-0.5f, 22.5f, -0.125f}},  // fractions and an exponent
        {"v 1 2 3\r", {1, 2, -3}},                        // a line ending in CR LF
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

TEST_F(MyObjLoaderTest, EveryFormOfALineReadsLikeItsPlainForm) {
    // Plain lines are read in place; every other spelling goes through the tokens. Both must give the very
    // same mesh, down to the bits (a missing z is +0, a given 0 becomes -0).
    struct Row {
        const char* line;
        const char* plain;
    };
    const std::vector<Row> rows = {
        {"v  1.5  -2  3", "v 1.5 -2 3"},                   // each pair of blanks read as one
        {"v +1.5 -2 +3", "v 1.5 -2 3"},                    // plus signs
        {"v 15e-1 -0.2E1 3e0", "v 1.5 -2 3"},              // exponents
        {"v 1.500000000000000000001 -2 3", "v 1.5 -2 3"},  // more digits than the quick scan takes
        {" v 1.5 -2 3\t", "v 1.5 -2 3"},                   // white space around the line
        {"v 1.5 -2 3 junk", "v 1.5 -2 3"},                 // fields after z are never read
        {"v 1.5 -2 ", "v 1.5 -2"},                         // no z either way: +0
        {"v 1.5 -2 +0", "v 1.5 -2 0"},                     // z given as zero: -0 both ways
        {"vt  0.25  0.5", "vt 0.25 0.5"},                  // texture coordinates likewise
        {"vt 0.25 0.5 7", "vt 0.25 0.5"},                  // a third number is checked, then dropped
        {"vn +0 0 1", "vn 0 0 1"},                         // normals likewise
        {"f 1/1/1  2/2/2  3/1/2", "f 1/1/1 2/2/2 3/1/2"},  // face corners
        {"f +1/1/+1 2/02/2 3/1/2 ", "f 1/1/1 2/2/2 3/1/2"},
        {"f 1//1 2//2 3//1\t", "f 1//1 2//2 3//1"},
        {"f 1/2  2/1  3/2  1/1", "f 1/2 2/1 3/2 1/1"},  // a quad
        {"f 1 2 3 1 2", "f 1 2"},                       // neither a pentagon nor two corners add a triangle
    };
    // The row's v, vt or vn line comes first, so the face below uses its value; face rows come after the values.
    const auto fileFor = [](const std::string& plain, const std::string& line) {
        const std::string values = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 1 0\nusemtl m\n";
        if (plain.starts_with("f")) return values + line + "\nf 3 2 1\n";
        return line + "\n" + values + "f 1/1/1 2/2/2 3/1/2\n";
    };
    const auto bitsOf = [](const pf::Mesh& mesh) {
        std::vector<std::uint32_t> bits;
        const auto add = [&](float value) { bits.push_back(std::bit_cast<std::uint32_t>(value)); };
        for (const pf::Vec3& v : mesh.vertices()) add(v.x), add(v.y), add(v.z);
        for (const pf::Vec3& n : mesh.normals()) add(n.x), add(n.y), add(n.z);
        for (const pf::Vec2& uv : mesh.uv()) add(uv.x), add(uv.y);
        bits.insert(bits.end(), mesh.triangles(0).begin(), mesh.triangles(0).end());
        return bits;
    };
    for (const Row& row : rows) {
        pf::Node& plain = load(fileFor(row.plain, row.plain));
        const std::vector<std::uint32_t> expected = bitsOf(meshOf(*plain.child(0)));
        engine.destroyImmediate(plain);
        pf::Node& other = load(fileFor(row.plain, row.line));
        EXPECT_EQ(bitsOf(meshOf(*other.child(0))), expected) << row.line;
        engine.destroyImmediate(other);
    }
    pf::Node& root = load(fileFor("v 1.5 -2", "v 1.5 -2"));
    const pf::Vec3 first = meshOf(*root.child(0)).vertices()[0];
    EXPECT_EQ(first, pf::Vec3(1.5f, -2, 0));
    EXPECT_FALSE(std::signbit(first.z));
}

TEST_F(MyObjLoaderTest, CornersTakeTheValuesReadBeforeThem) {
    // A texture coordinate or normal read after a corner's first use does not reach that corner, even when a
    // later face uses it again.
    pf::Node& root = load(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\n"
        "f 1/1/1 2/1/1 3/1/1\n"
        "vt 0.5 0.5\nvn 1 0 0\n"
        "f 1/1/1 2/1/1 3/1/1\nf 1/1 2/1 3/1\n");
    const pf::Mesh& mesh = meshOf(*root.child(0));
    ASSERT_EQ(mesh.vertexCount(), 6);
    EXPECT_EQ(mesh.triangles(0), (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mesh.uv()[0], pf::Vec2(0, 0));        // made before the vt line
    EXPECT_EQ(mesh.uv()[3], pf::Vec2(0.5f, 0.5f));  // 1/1 is a corner of its own, made after it
    // No corner found its normal, so the normals are recalculated rather than taken from the vn line.
    EXPECT_EQ(mesh.normals()[0], pf::Vec3(0, 0, -1));
}

TEST_F(MyObjLoaderTest, CornersAreSharedHoweverManyPairsAPositionHas) {
    // Position 1 with twenty texture coordinates, each used twice: every repeat finds its corner again.
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\n";
    constexpr int kUvs = 20;
    for (int i = 0; i < kUvs; ++i) obj += "vt " + std::to_string(i) + " 0\n";
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= kUvs; ++i) obj += "f 1/" + std::to_string(i) + " 2/1 3/1\n";
    }
    pf::Node& root = load(obj);
    const pf::Mesh& mesh = meshOf(*root.child(0));
    EXPECT_EQ(mesh.vertexCount(), kUvs + 2);
    const auto& triangles = mesh.triangles(0);
    ASSERT_EQ(triangles.size(), 6u * kUvs);
    for (std::size_t i = 0; i < 3u * kUvs; ++i) EXPECT_EQ(triangles[i + 3u * kUvs], triangles[i]) << i;
    EXPECT_EQ(mesh.uv()[triangles[3u * (kUvs - 1)]], pf::Vec2(kUvs - 1, 0));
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

TEST_F(MyObjLoaderTest, ALibraryThatCannotBeReadIsLoggedAndTheModelKeepsDefaultMaterials) {
    // A file that exists but whose reading fails, even for root (permissions would not stop it): reading
    // this process's memory from address 0 fails with an I/O error.
    std::filesystem::create_symlink("/proc/self/mem", dir / "model.mtl");
    ASSERT_TRUE(pf::FileIO::isFile(dir / "model.mtl"));
    pf::LogCapture log;
    const auto material = firstMaterial("mtllib model.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m\nf 1 2 3\n");
    EXPECT_EQ(material->name(), "m");
    EXPECT_EQ(material->shaderName(), MyObjLoader::kShaderName);
    EXPECT_EQ(material->getColor("_Color"), pf::Color(1, 1, 1, 1));  // a plain new material
    int named = 0;
    for (const std::string& line : log.lines()) {
        if (line.starts_with("[warning] MyObjLoader:") && line.find((dir / "model.mtl").string()) != std::string::npos)
            ++named;
    }
    EXPECT_EQ(named, 1);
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
        {"plain face beyond the positions", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "",
         "model.obj:4: corner 4 outside the 3 positions read"},
        {"corner cut short", "v 0 0 0\nf 1/ 1 1\n", "", "model.obj:2: not an integer: ''"},
        {"bad corner after good ones", "v 0 0 0\nf 1/1 1/1 1/1\nf 1 1 x\n", "", "model.obj:3: not an integer: 'x'"},
        {"corner of ten digits", "v 0 0 0\nf 1 1 1234567890\n", "", "model.obj:2: corner 1234567890 outside"},
        {"fifth corner checked too", "v 0 0 0\nf 1 1 1 1 9\n", "", "model.obj:2: corner 9 outside"},
        {"three blanks in a face", "v 0 0 0\nf 1   1 1\n", "", "model.obj:2: not an integer: ''"},
        {"exponent without digits", "v 1 2 3e\n", "", "model.obj:1: not a number: '3e'"},
        {"tab inside the last field", "v 1 2 3\t4\n", "", "model.obj:1: not a number: '3\t4'"},
        {"third texture number checked", "vt 0.5 0.5 x\n", "", "model.obj:1: not a number: 'x'"},
        {"lines end at CR LF or CR", "v 0 0 0\r\nv 1 0 0\rv 0 1 0\r\n\r\nf 1 2 4\r\n", "", "model.obj:5: corner 4"},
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
