/*
 * Builds models from parameter lines and from mesh files in temporary folders and checks what ends
 * up in the node tree, the parameter records and the log. The layering tests combine a model's own
 * lines with a template, an overlay and second lines, and read the winning values through pr. The
 * rewrite tests feed the same old file layouts to rewriteParamLines alone and compare line by
 * line. The file tests load body, flight model and collision meshes, whole, broken or missing. A
 * few small tests cover the tables of rotation nodes, the skill level and the paths.
 */
#include "model/ModelControl.h"

#include "support/TempDir.h"

#include "platform/io/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

// A template "glider" (flight model with one wing, parameters, overlay "heavy"), a template "bare" that
// has a flight model but no parameters, and a scene object outside the templates folder.
class ModelControlLayering : public ::testing::Test {
protected:
    ModelControlLayering() {
        res.write("models/Templates/glider/params.txt",
                  "#begin params\nverNumber 6\nmodelMass 2\nmodelType 1\nscaleLiftCoef 1.5\n#end params\n"
                  "#begin liftsurface.wing\narea 1\n#end liftsurface.wing\n");
        res.write("models/Templates/glider/heavy.txt", "#begin params\nmodelMass 3\n#end params\n");
        res.write("models/Templates/glider/fmodel.prefab",
                  R"({"name": "fmodel", "children": [{"name": "wing_rot", "children": [{"name": "wing"}]}]})");
        // Has no params.txt on purpose, for the case of a template that brings only a flight
        // model.
        res.write("models/Templates/bare/fmodel.prefab", R"({"name": "fmodel"})");
        // A complete model next to the templates folder. If a name with ".." were followed, its
        // mass of 7 would show up in the results.
        res.write("models/escape/fmodel.prefab", R"({"name": "fmodel"})");
        res.write("models/escape/params.txt", "#begin params\nverNumber 6\nmodelMass 7\n#end params\n");
        engine.addModule<pf::RenderWorld>();
        auto& resources = engine.addModule<pf::Resources>(res.path());
        // Needed before prefabs with components can be built by name.
        pf::registerPlatformComponents(resources.components());
    }

    /// A fresh root with an own "fmodel" child, layered with the lines.
    ModelControl* layer(const Lines& own, const std::optional<Lines>& second) {
        root = &engine.createNode("loaded");
        // The own flight model is empty, so it can be told from the template's, which has a wing
        // below it.
        engine.createNode("fmodel", root);
        // Without second lines a null pointer is passed, not an empty list. The root is kept in
        // the fixture, so tests can look at the tree whatever the call returns.
        return ModelControl::createModelFromInstanceNew(*root, &own, second ? &*second : nullptr);
    }

    pf::Engine engine;
    test::TempDir res;
    pf::Node* root = nullptr;
};

// Carries no verNumber, so it can only add to other lines and never decides the version.
const Lines kSecondLines = {"#begin params", "modelMass 4", "#end params"};

TEST_F(ModelControlLayering, TemplateOverlayAndOwnLines) {
    struct Row {
        const char* what;
        Lines own;
        std::optional<Lines> second;
        float modelMass;
        float verNumber;
        float modelType;
    };
    // Second row traced: the rewrite moves the own mass 9 to the old section and keeps verNumber 8
    // and modelType 2 in the main one. The template supplies mass 2, the second lines raise it to
    // 4, and the own type 2 beats the template's 1. In the first row nobody gives a modelType,
    // hence -99999, the answer for a missing key.
    const std::vector<Row> rows = {
        {"no template: own lines, then the second lines",
         {"#begin params", "verNumber 7", "modelMass 5", "#end params"},
         kSecondLines,
         4,
         7,
         -99999},
        {"template without overlay name: the second lines are the overlay; old-layout masses stay behind",
         {"$glider", "#begin params", "verNumber 8", "modelMass 9", "modelType 2", "#end params"},
         kSecondLines,
         4,
         8,
         2},
        {"overlay resource found: the second lines are ignored",
         {"$glider heavy", "#begin params", "verNumber 8", "modelMass 9", "#end params"},
         kSecondLines,
         3,
         8,
         1},
        {"overlay resource missing: the second lines serve",
         {"$glider nothing", "#begin params", "verNumber 8", "#end params"},
         kSecondLines,
         4,
         8,
         1},
        {"new layout: params1 values win, identity keys copied in before them",
         {"$glider", "#begin params", "verNumber 8", "modelMass 9", "#end params", "#begin params1", "modelMass 10",
          "verNumber 11", "#end params1"},
         std::nullopt,
         10,
         11,
         1},
        {"main section never closed: not rewritten, the whole section overrides",
         {"$glider", "#begin params", "verNumber 8", "modelMass 9"},
         std::nullopt,
         9,
         8,
         1},
        {"template scene object missing: own lines unchanged, then overlay and second lines",
         {"$nosuch", "#begin params", "verNumber 8", "modelMass 9", "#end params"},
         kSecondLines,
         4,
         8,
         -99999},
        {"template without parameters: the own lines are not moved aside",
         {"$bare", "#begin params", "verNumber 8", "modelMass 9", "#end params"},
         std::nullopt,
         9,
         8,
         -99999},
        {"template name escaping the templates folder: own lines only",
         {"$../escape", "#begin params", "verNumber 8", "modelMass 9", "#end params"},
         kSecondLines,
         9,
         8,
         -99999},
        {"overlay name escaping: own lines only",
         {"$glider ../../escape/params", "#begin params", "verNumber 8", "modelMass 9", "#end params"},
         kSecondLines,
         9,
         8,
         -99999},
    };
    // With "params1", the identity keys of the old section are copied in ahead of its own lines,
    // so its verNumber 11 beats the copied 8. With "$nosuch" the second lines still count and give
    // 4; with a refused name they do not, and the own 9 stays.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new root in the same engine, so the rows share only the template files.
        ModelControl* controller = layer(row.own, row.second);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->pr, nullptr);
        // The 0 is the position of the value after the key, not a fallback.
        EXPECT_EQ(controller->pr->getParamNum("modelMass", 0), row.modelMass);
        EXPECT_EQ(controller->verNumber, row.verNumber);
        EXPECT_EQ(controller->pr->getParamNum("modelType", 0), row.modelType);
        // The root was created as "loaded"; a successful load renames it.
        EXPECT_EQ(root->name(), "Model");
        EXPECT_EQ(controller->model.get(), root);
    }
}

TEST_F(ModelControlLayering, OldLayoutMassesEndInTheOldSection) {
    ModelControl* controller = layer(
        {"$glider", "#begin params", "verNumber 8", "modelMass 9", "breakPart wing 1", "#end params"}, std::nullopt);
    ASSERT_NE(controller, nullptr);
    // The section "#begin paramsOld.1" is found by kind "paramsOld" and name "1". The old masses
    // stay readable there, without overriding the template.
    const ParamsRecord* old = controller->mParams.getComponentPR("paramsOld", "1");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getParamNum("modelMass", 0), 9.0f);
    // The line "breakPart wing 1" is stored under a numbered key, the first one as breakPart0,
    // with "wing" at position 0. It is one of the keys carried over into the new main section.
    EXPECT_EQ(controller->pr->getParamVal("breakPart0", 0), "wing");
    // The template's own keys are still there under the rewritten identity keys.
    EXPECT_EQ(controller->pr->getParamNum("scaleLiftCoef", 0), 1.5f);
    // Sections that the own lines do not mention come through from the template.
    EXPECT_NE(controller->mParams.getComponentPR("liftsurface", "wing"), nullptr);
}

TEST_F(ModelControlLayering, TemplateFlightModelReplacesTheOwnOne) {
    ModelControl* controller = layer({"$glider", "#begin params", "verNumber 8", "#end params"}, std::nullopt);
    ASSERT_NE(controller, nullptr);
    // One child, not two: the own flight model has to be gone by the time the call returns,
    // without waiting for a frame.
    ASSERT_EQ(root->childCount(), 1u);
    pf::Node* flightModel = root->child(0);
    EXPECT_EQ(flightModel->name(), "fmodel");
    EXPECT_NE(flightModel->find("wing_rot/wing"), nullptr);
    // The table of rotation nodes has to be filled from the new tree; entries for the replaced one
    // would point to nodes that no longer belong to the model.
    EXPECT_TRUE(controller->mParams.fHT.contains("wing_rot"));
    // The replaced flight model must not survive as a detached top-level node either.
    for (const pf::Node* other : engine.roots()) EXPECT_NE(other->name(), "old-fmodel");
}

TEST_F(ModelControlLayering, RefusedTemplateNameIsLoggedAndLeavesTheFlightModel) {
    pf::LogCapture log;
    ModelControl* controller = layer({"$../escape", "#begin params", "verNumber 8", "#end params"}, std::nullopt);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(log.contains("template name refused"));
    // A refused name still gives a usable model, built from the own lines and the own flight
    // model.
    ASSERT_EQ(root->childCount(), 1u);
    EXPECT_EQ(root->child(0)->childCount(), 0u);  // the model's own, empty flight model
}

TEST_F(ModelControlLayering, RefusedModels) {
    struct Row {
        const char* what;
        Lines own;
        const char* logged;
    };
    // A missing verNumber reads as -99999 and so fails the same lower limit of 6 as 5.5 does. One
    // check thus covers a missing key, a missing section and empty input.
    const std::vector<Row> rows = {
        {"no verNumber", {"#begin params", "modelMass 1", "#end params"}, "verNumber not supported -99999"},
        {"verNumber below 6", {"#begin params", "verNumber 5.5", "#end params"}, "verNumber not supported 5.5"},
        {"no main section", {"#begin servo.s1", "rate 1", "#end servo.s1"}, "verNumber not supported"},
        {"empty lines", {}, "verNumber not supported"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Made anew for each row, so a message from an earlier row cannot satisfy this one.
        pf::LogCapture log;
        EXPECT_EQ(layer(row.own, std::nullopt), nullptr);
        EXPECT_TRUE(log.contains(row.logged));
    }
    pf::Node& go = engine.createNode("x");
    // Null own lines are refused even though second lines are given: those can only be laid over a
    // model, not replace it.
    EXPECT_EQ(ModelControl::createModelFromInstanceNew(go, nullptr, &kSecondLines), nullptr);
}

TEST(ModelControlRewrite, OldFileLayouts) {
    struct Row {
        const char* what;
        Lines in;
        Lines out;
    };
    // The lines are compared exactly, blanks included. The "$T" line becomes four spaces in the
    // old layout and three when only params1 exists, and stays as it is when both sections exist.
    // Identity lines are copied whole, with their indent and trailing comment. A section without
    // its end line leaves the whole input unchanged, since its extent is unknown.
    const std::vector<Row> rows = {
        {"no template line: unchanged",
         {"#begin params", "modelMass 1", "#end params"},
         {"#begin params", "modelMass 1", "#end params"}},
        {"old layout: a new main section of the identity keys after the blanked first line",
         {"$T", "#begin params", "verNumber 6", "modelMass 1", "  modelType 2 // kind", "#end params", "x 1"},
         {"    ", "#begin params", "verNumber 6", "  modelType 2 // kind", "#end params", "#begin paramsOld.1",
          "verNumber 6", "modelMass 1", "  modelType 2 // kind", "#end paramsOld.1", "x 1"}},
        {"both sections: identity keys copied after the params1 begin",
         {"$T", "#begin params", "verNumber 6", "modelMass 1", "#end params", "#begin params1", "modelMass 2",
          "#end params1"},
         {"$T", "#begin paramsOld.1", "verNumber 6", "modelMass 1", "#end paramsOld.1", "#begin params", "verNumber 6",
          "modelMass 2", "#end params"}},
        {"only params1: renamed, first line blanked",
         {"$T", "#begin params1", "modelMass 2", "#end params1"},
         {"   ", "#begin params", "modelMass 2", "#end params"}},
        {"params left open: unchanged", {"$T", "#begin params", "verNumber 6"}, {"$T", "#begin params", "verNumber 6"}},
        {"params1 left open: unchanged",
         {"$T", "#begin params", "verNumber 6", "#end params", "#begin params1", "modelMass 2"},
         {"$T", "#begin params", "verNumber 6", "#end params", "#begin params1", "modelMass 2"}},
        {"identity keys after both sections closed are not collected",
         {"$T", "#begin params1", "a 1", "#end params1", "#begin params", "#end params", "verNumber 9"},
         {"$T", "#begin params", "a 1", "#end params", "#begin paramsOld.1", "#end paramsOld.1", "verNumber 9"}},
        {"commented identity key is not collected",
         {"$T", "#begin params", "// verNumber 6", "planeType 1", "#end params"},
         {"    ", "#begin params", "planeType 1", "#end params", "#begin paramsOld.1", "// verNumber 6", "planeType 1",
          "#end paramsOld.1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Copied identity keys go directly after the begin line, ahead of the section's own keys.
        // This order matters: where a key occurs twice the later one wins, as the layering test
        // with verNumber 11 shows.
        const auto out = ModelControl::rewriteParamLines(&row.in);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, row.out);
    }
    // No input gives no result, which differs from input that needs no rewriting: that comes back
    // as an equal list.
    EXPECT_EQ(ModelControl::rewriteParamLines(nullptr), std::nullopt);
}

// Mesh files of a model folder "<dir>/glider/data/".
class ModelControlFiles : public ::testing::Test {
protected:
    // The meshes go through the render module, so it is added before a load; no Resources module
    // is needed, as the files are read from the folder directly.
    ModelControlFiles() { engine.addModule<pf::RenderWorld>(); }

    void write(const std::string& name, const std::string& text) { dir.write("glider/data/" + name, text); }
    pf::Node* load(const std::string& folder = "glider") {
        return ModelControl::createInstanceFromFiles(engine, dir.path().string(), folder);
    }
    // Direct children only, in tree order, so a comparison also checks the order in which the
    // loader attaches them.
    static std::vector<std::string> childNames(const pf::Node& node) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < node.childCount(); ++i) names.push_back(node.child(i)->name());
        return names;
    }
    // Looks for a top-level "Model" node that a failed load might have left in the scene.
    bool modelLeftBehind() const {
        for (const pf::Node* other : engine.roots())
            if (other->name() == "Model") return true;
        return false;
    }

    pf::Engine engine;
    test::TempDir dir;
};

// One triangle in an object called "part"; that name becomes the child node the tests look for.
const std::string kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\no part\nf 1 2 3\n";
// Breaks off early: it announces three children and nine vertices, then ends after two numbers of
// the first vertex.
const std::string kBrokenAc3d = "AC3Db\nOBJECT world\nkids 3\nOBJECT poly\nnumvert 9\n0 0\n";

TEST_F(ModelControlFiles, LoadsTheThreeMeshesUnderTheModel) {
    write("body.obj", kTriangleObj);
    write("fmodel.obj", kTriangleObj);
    write("colbody.obj", kTriangleObj);
    pf::Node* root = load();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Model");
    // The collision mesh from colbody ends up under the name "Colliders".
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"body", "fmodel", "Colliders"}));
    const ModelControl* controller = root->getComponent<ModelControl>();
    ASSERT_NE(controller, nullptr);
    // 3 marks colliders from their own file; the test below gets 0 when the body has to serve.
    EXPECT_EQ(controller->colliderMode, 3);
    EXPECT_EQ(controller->appDataPath, dir.path().string() + "/");
}

TEST_F(ModelControlFiles, WithoutCollisionFileTheBodyIsCopied) {
    pf::LogCapture log;
    write("body.obj", kTriangleObj);
    pf::Node* root = load();
    ASSERT_NE(root, nullptr);
    // No fmodel child appears, because no such file was written; its absence does not fail the
    // load.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"body", "Colliders"}));
    EXPECT_EQ(root->getComponent<ModelControl>()->colliderMode, 0);
    EXPECT_TRUE(log.contains("no colbody, using body as colliders"));
    // The part is found in both places, so the body was copied and not moved.
    EXPECT_NE(root->find("Colliders/part"), nullptr);
    EXPECT_NE(root->find("body/part"), nullptr);
}

TEST_F(ModelControlFiles, BrokenBodyWithoutCollisionFileIsAFailedLoad) {
    pf::LogCapture log;
    write("body.ac", kBrokenAc3d);
    // With neither a body nor a collision mesh nothing usable is left, so the caller gets null.
    EXPECT_EQ(load(), nullptr);
    EXPECT_TRUE(log.contains("===============AC3D======="));
    EXPECT_TRUE(log.contains("the body did not load and there is no colbody"));
    // Gives the engine a frame to remove the half-built model before the scene is searched.
    engine.runFrame(0.01f);
    EXPECT_FALSE(modelLeftBehind());
}

TEST_F(ModelControlFiles, BrokenBodyWithCollisionFileGoesOnWithoutBody) {
    write("body.ac", kBrokenAc3d);
    write("colbody.obj", kTriangleObj);
    pf::Node* root = load();
    ASSERT_NE(root, nullptr);
    // A broken body leaves no "body" node at all, whereas a missing file gives an empty one, as
    // the next test shows. The collision file alone is enough for the load to succeed.
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"Colliders"}));
    EXPECT_EQ(root->getComponent<ModelControl>()->colliderMode, 3);
}

TEST_F(ModelControlFiles, MissingBodyFileGivesAnEmptyBody) {
    pf::LogCapture log;
    write("colbody.obj", kTriangleObj);
    pf::Node* root = load();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.contains("load is NULL"));
    // The node exists but has no children, so code that looks up "body" still finds it.
    ASSERT_NE(root->find("body"), nullptr);
    EXPECT_EQ(root->find("body")->childCount(), 0u);
}

TEST_F(ModelControlFiles, EscapingFolderNameIsRefused) {
    pf::LogCapture log;
    write("body.obj", kTriangleObj);
    // A mesh does exist in the plain "glider" folder; the name is refused for its "..", and the
    // log names the reason.
    EXPECT_EQ(load("../glider"), nullptr);
    EXPECT_TRUE(log.contains("bad model folder"));
    // No frame runs before this check, unlike after the broken body, so the refusal must not leave
    // even a node waiting for removal.
    EXPECT_FALSE(modelLeftBehind());
}

TEST(ModelControlNodeTables, FirstRotationNodeOfANameIsKeptPerTree) {
    pf::Engine engine;
    pf::Node& root = engine.createNode("Model");
    ModelControl& controller = root.addComponent<ModelControl>();
    pf::Node& body = engine.createNode("body", &root);
    pf::Node& group = engine.createNode("group", &body);
    // Deeper in the tree than its namesake, yet first in depth-first order because the group was
    // added to the body earlier. The order of the walk decides, not the depth.
    pf::Node& first = engine.createNode("aileron_rot", &group);
    engine.createNode("aileron_rot", &body);  // later in depth-first order
    engine.createNode("_rotor", &body);       // "_rot" at position 0 does not count
    pf::Node& colliders = engine.createNode("Colliders", &root);
    // Same name as in the body, but in another tree: each tree has its own table, so the two do
    // not compete.
    pf::Node& colRot = engine.createNode("aileron_rot", &colliders);
    pf::Node& flight = engine.createNode("fmodel", &root);
    // One rotation node inside another; both count, which makes two entries for the flight model.
    pf::Node& nested = engine.createNode("elevator_rot", &engine.createNode("tail_rot", &flight));
    engine.createNode("rudder_rot", &engine.createNode("elsewhere"));  // not under the model

    controller.rebuildRotHT();
    // One entry although the body has two nodes of that name and a "_rotor": the duplicate is
    // skipped and does not replace the first.
    EXPECT_EQ(controller.mParams.bHT.size(), 1u);
    EXPECT_EQ(controller.mParams.bHT.find("aileron_rot"), &first);
    EXPECT_EQ(controller.mParams.cHT.size(), 1u);
    EXPECT_EQ(controller.mParams.cHT.find("aileron_rot"), &colRot);
    EXPECT_EQ(controller.mParams.fHT.size(), 2u);
    EXPECT_EQ(controller.mParams.fHT.find("elevator_rot"), &nested);
}

TEST(ModelControlAccessors, SkillLevelIsClampedToOneToThree) {
    // Works without an engine or a node, as only a field is read.
    ModelControl controller;
    // Pairs of stored skill and expected level: both ends, the values just inside them, and values
    // beyond, such as -4 to 1 and 7 to 3.
    const std::vector<std::pair<int, int>> rows = {{0, 1}, {-4, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto& [skill, level] : rows) {
        controller.curSkill = skill;
        EXPECT_EQ(controller.getSkillLevel(), level) << skill;
    }
}

TEST(ModelControlAccessors, SetPathsEndsTheFolderWithOneSlash) {
    ModelControl controller;
    controller.setPaths("/data/models", "glider");
    EXPECT_EQ(controller.appDataPath, "/data/models/");
    // The parameter side keeps the folder as it was passed, without the added slash, so the two
    // appDataPath fields are not interchangeable.
    EXPECT_EQ(controller.mParams.appDataPath, "/data/models");
    // A folder that already ends with a slash must not get a second one.
    controller.setPaths("/data/models/", "glider");
    EXPECT_EQ(controller.appDataPath, "/data/models/");
    EXPECT_EQ(controller.modelDirName, "glider");
}

}  // namespace
}  // namespace rcsim
