/*
 * Loads AC3D and OBJ models through ModelLoader and checks the node trees, materials, textures and
 * errors that come out. The smaller tests write their own files into the fixture's temporary
 * folder, while the last one reads the trainer model from the source tree. A file is asked for by
 * folder and base name, without an extension, and the loader finds the format. A missing file
 * yields null, whereas one that cannot be parsed throws.
 */
#include "modelfiles/ModelLoader.h"

#include "SceneFixture.h"

#include "platform/io/Log.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::SceneFixture;

// The marker object holds a corner and one point along each axis, at 0.2, 0.1 and 0.3. Objects
// sharing the prefix before the dot belong together: the tests expect blade below
// rudder_mov/rudder_rot.
const std::string kMarkedAc3d =
    "AC3Db\nOBJECT world\nkids 2\n"
    "OBJECT poly\nname \"rudder.XYZObject\"\nnumvert 4\n0 0 0\n0.2 0 0\n0 0.1 0\n0 0 0.3\nnumsurf 1\n"
    "SURF 0x10\nrefs 4\n0 0 0\n1 0 0\n2 0 0\n3 0 0\nkids 0\n"
    "OBJECT poly\nname \"rudder.blade\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 1\n"
    "SURF 0x10\nrefs 3\n0 0 0\n1 0 0\n2 0 0\nkids 0\n";

// The same marker shape in OBJ form, where face indices count from 1. The prefix is fin and not
// rudder, so the resulting names show which of the two files was read.
const std::string kMarkedObj =
    "v 0 0 0\nv 0.2 0 0\nv 0 0.1 0\nv 0 0 0.3\nv 1 0 0\nv 1 1 0\n"
    "o fin.XYZObject\nusemtl m\nf 1 2 3\nf 1 3 4\nf 1 4 2\no fin.skin\nf 1 5 6\n";

class ModelLoaderTest : public SceneFixture {
protected:
    // The trailing slash is part of what the tests pass as the folder; trainerData ends its path
    // the same way.
    std::string folder() const { return dir.path().string() + "/"; }
    ModelLoader loader{engine};
};

TEST_F(ModelLoaderTest, PrefersTheAc3dFile) {
    dir.write("body.ac", kMarkedAc3d);
    // Both files share one base name, so the choice between them rests on the format alone.
    dir.write("body.obj", kMarkedObj);
    pf::Node* root = loader.loadModelFile(folder(), "body");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->find("rudder_mov/rudder_rot/blade"), nullptr);
    EXPECT_TRUE(loader.ht.contains("rudder_rot"));
    EXPECT_FALSE(loader.ht.contains("fin_rot"));
}

TEST_F(ModelLoaderTest, FallsBackToTheObjFile) {
    dir.write("fmodel.obj", kMarkedObj);
    pf::Node* root = loader.loadModelFile(folder(), "fmodel");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "fmodel");
    EXPECT_NE(root->find("fin_mov/fin_rot/skin"), nullptr);
    // Compares node pointers, so a different node that merely has the same name would not pass.
    EXPECT_EQ(loader.ht.find("fin_rot"), root->find("fin_mov/fin_rot"));
}

TEST_F(ModelLoaderTest, NoFileKeepsThePreviousTable) {
    dir.write("body.ac", kMarkedAc3d);
    ASSERT_NE(loader.loadModelFile(folder(), "body"), nullptr);
    EXPECT_EQ(loader.loadModelFile(folder(), "colbody"), nullptr);
    EXPECT_TRUE(loader.ht.contains("rudder_rot"));
}

TEST_F(ModelLoaderTest, UnreadableFilesRaise) {
    dir.write("body.ac", "not an AC3D file\n");
    dir.write("fmodel.obj", "v 1 x 2\n");
    EXPECT_THROW(loader.loadModelFile(folder(), "body"), std::runtime_error);
    EXPECT_THROW(loader.loadModelFile(folder(), "fmodel"), std::runtime_error);
    // Neither failed load may leave a partly built model behind in the scene.
    EXPECT_TRUE(engine.roots().empty());
}

TEST_F(ModelLoaderTest, AnAc3dFailureReachesTheCallerOnceWithItsPlace) {
    struct Row {
        const char* what;
        std::string text;
        std::string place;  ///< file and line the message must name
    };
    // Lines count from 1, so in the second row the faulty loc line is number 3.
    const std::vector<Row> rows = {
        {"not an AC3D header", "OBJ1\nOBJECT world\nkids 0\n", "body.ac:1:"},
        {"bad number", "AC3Db\nOBJECT world\nloc 1 x 3\nkids 0\n", "body.ac:3: not a number: x"},
        {"empty line in a block", "AC3Db\nOBJECT world\n\nkids 0\n", "body.ac:3:"},
    };
    for (const Row& row : rows) {
        dir.write("body.ac", row.text);
        pf::LogCapture log;
        try {
            loader.loadModelFile(folder(), "body");
            // Reached only if the load returned normally. ADD_FAILURE records the failure without
            // leaving the test, so the remaining rows still run.
            ADD_FAILURE() << row.what << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(row.place), std::string::npos) << row.what << ": " << e.what();
        }
        // Only the debug log has seen it: the caller's report of the exception is the one line a user reads.
        for (const std::string& line : log.lines()) {
            EXPECT_TRUE(line.starts_with("[debug]") || line.starts_with("[info]")) << row.what << ": " << line;
        }
    }
}

TEST_F(ModelLoaderTest, LapTimer) {
    // Two seconds correspond to 20,000,000 units, so the timer counts 10,000,000 to the second.
    loader.tm1 -= 20'000'000;  // as if made two seconds ago
    EXPECT_NEAR(loader.getDeltaTime(), 2.0f, 0.5f);
    // The first reading must restart the lap; otherwise this one would again be about 2. The
    // half-second tolerance leaves room for a slow machine.
    EXPECT_NEAR(loader.getDeltaTime(), 0.0f, 0.5f);
}

std::string trainerData() {
    return test::sourceRoot().string() + "/tests/fixtures/modelfiles/trainer/data/";
}

TEST_F(ModelLoaderTest, LoadsTheTrainerFixture) {
    pf::Node* body = loader.loadModelFile(trainerData(), "body");
    ASSERT_NE(body, nullptr);
    const pf::Node* fuselage = body->find("fuselage");
    ASSERT_NE(fuselage, nullptr);
    // One material slot is expected for each submesh, which the size check on slots confirms
    // before any is indexed.
    EXPECT_EQ(meshOf(*fuselage).subMeshCount(), 2);
    const auto& slots = fuselage->getComponent<pf::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(slots.size(), 2u);
    ASSERT_NE(slots[0]->mainTexture(), nullptr);
    EXPECT_EQ(slots[0]->mainTexture()->getPixel(0, 0).toRgba8()[0], 200);
    // Opacity is one minus the file's transparency: 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(slots[1]->getColor("_Color").a, 0.6f);  // "canopy glass", trans 0.4
    const pf::Node* pivot = body->find("aileron_mov");
    ASSERT_NE(pivot, nullptr);
    EXPECT_NEAR(pivot->localPosition().z, -0.2f, 1e-6f);
    EXPECT_NE(body->find("aileron_mov/aileron_rot/parts/surface"), nullptr);
    EXPECT_TRUE(loader.ht.contains("aileron_rot"));

    // The same loader is used again on purpose, so that the last checks can tell whether names
    // from body linger after fmodel is loaded.
    pf::Node* flight = loader.loadModelFile(trainerData(), "fmodel");
    ASSERT_NE(flight, nullptr);
    const pf::Node* wing = flight->find("wing");
    ASSERT_NE(wing, nullptr);
    const auto& wingSlots = wing->getComponent<pf::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(wingSlots.size(), 1u);
    ASSERT_NE(wingSlots[0]->mainTexture(), nullptr);  // from the library's _Textures folder
    EXPECT_EQ(wingSlots[0]->mainTexture()->width(), 2);
    EXPECT_FLOAT_EQ(wingSlots[0]->getFloat("_Glossiness"), 0.25f);
    const pf::Node* blade = flight->find("rudder_mov/rudder_rot/blade");
    ASSERT_NE(blade, nullptr);
    const auto& bladeSlots = blade->getComponent<pf::MeshRenderer>()->sharedMaterials();
    // No size check comes before this, so at() is used: an empty list throws here instead of being
    // read out of bounds.
    ASSERT_NE(bladeSlots.at(0)->mainTexture(), nullptr);
    EXPECT_EQ(bladeSlots[0]->mainTexture()->format(), pf::TextureFormat::DXT1);
    EXPECT_EQ(bladeSlots[0]->renderQueue(), 3000);
    EXPECT_TRUE(loader.ht.contains("rudder_rot"));
    EXPECT_FALSE(loader.ht.contains("aileron_rot"));  // the table of the last load only
}

}  // namespace
}  // namespace rcsim
