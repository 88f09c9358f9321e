/*
 * Checks how a model's controller dresses its renderers: which material each slot ends up with,
 * and which colour, metal, blend and reflection values are set on it. A test builds a small scene,
 * hangs renderers under the model, feeds parameter lines through the controller's parser and init
 * calls, runs the pass with setSkyBox, and then reads the slots back. Loaded materials are shared
 * by every model, so many tests also check that slots hold copies and that the loaded object stays
 * unchanged. One fixture runs on the shipped resources, the other on small material files written
 * to a temporary folder.
 */
#include "model/ModelControl.h"

#include "support/TempDir.h"

#include "platform/io/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture2D.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;
using Slots = std::vector<std::shared_ptr<pf::Material>>;

std::filesystem::path shippedResources() {
    return test::sourceRoot() / "resources";
}

// The name is what counts: a test reads it back from a slot after the pass to see which texture
// was carried over to the replacement material.
std::shared_ptr<pf::Texture2D> texture(const std::string& name) {
    auto made = pf::Texture2D::create(2, 2);
    made->setName(name);
    return made;
}

/// A model root "Model" with its controller and an empty "body", over a resource root.
class RenderFixture : public ::testing::Test {
protected:
    // The controller finds its model through the handle, so it must be set before a pass. The
    // "body" node is a child of the root, and tests hang parts elsewhere when they want them
    // outside it.
    explicit RenderFixture(const std::filesystem::path& resourceRoot)
        : world(engine.addModule<pf::RenderWorld>()),
          resources(engine.addModule<pf::Resources>(resourceRoot)),
          root(engine.createNode("Model")),
          controller(root.addComponent<ModelControl>()),
          body(engine.createNode("body", &root)) {
        controller.model = root.handle();
    }

    /// Parses the main section and reads its render parts and entry lines.
    void parse(const Lines& mainKeys) { parseInto(controller, mainKeys); }

    // Wraps the keys in a complete params section, and loadParams must return 0 for it. The
    // section is fetched into pr only after loading, and the three init calls then fill the
    // controller's lists. It is static and takes the controller, so it also serves models made by
    // otherModel. A failed ASSERT here leaves only this helper, and the calling test goes on.
    static void parseInto(ModelControl& model, const Lines& mainKeys) {
        Lines lines = {"#begin params", "verNumber 6"};
        lines.insert(lines.end(), mainKeys.begin(), mainKeys.end());
        lines.emplace_back("#end params");
        ASSERT_EQ(model.mParams.loadParams(lines), 0.0f);
        model.pr = model.mParams.getComponentPR("params", "params");
        model.initRenderParts();
        model.initMaterials();
        model.initStdShaders();
    }

    /// Another model "Model" in the same scene, with its own controller and "body".
    struct OtherModel {
        pf::Node& root;
        ModelControl& controller;
        pf::Node& body;
    };
    // Tests that loop over rows call this once per row, so no slot or entry from an earlier row
    // can affect the next. Nothing is parsed here: the new controller keeps its initial settings
    // until the test changes them or calls parseInto.
    OtherModel otherModel() {
        pf::Node& other = engine.createNode("Model");
        ModelControl& control = other.addComponent<ModelControl>();
        control.model = other.handle();
        return {other, control, engine.createNode("body", &other)};
    }

    // The "own " prefix keeps the name different from that of any loaded material, so a replaced
    // slot can be told by its name. An unknown shader name fails the test here instead of showing
    // up later as a puzzling result. The mode is written on every material, whatever its shader,
    // and is 0 unless the caller asks for another.
    std::shared_ptr<pf::Material> material(const std::string& shader, std::shared_ptr<pf::Texture2D> main = nullptr,
                                           float mode = 0) {
        auto made = std::make_shared<pf::Material>(world.shaders().find(shader), "own " + shader);
        EXPECT_NE(made->shader(), nullptr) << shader;
        made->setMainTexture(std::move(main));
        made->setFloat("_Mode", mode);
        return made;
    }

    // The size of the slot list sets the number of slots, so an empty list gives a renderer
    // without any material.
    pf::MeshRenderer& drawn(const std::string& name, pf::Node& parent, Slots slots) {
        pf::MeshRenderer& renderer = engine.createNode(name, &parent).addComponent<pf::MeshRenderer>();
        renderer.setSharedMaterials(std::move(slots));
        return renderer;
    }

    // Loads through the same resources module that the scene uses, so a test can compare the
    // result with a slot by pointer to see that the slot holds a copy.
    std::shared_ptr<pf::Material> loaded(const std::string& name) {
        return resources.load<pf::Material>("Common/Materials/" + name);
    }

    // One call does the whole job: it replaces materials, applies the material and shader entries
    // and hands out the cube map. Entry lines must therefore be parsed before it.
    void pass() { controller.setSkyBox(cubeMap, &root); }

    // The engine has to stay the first member. Members are initialised in declaration order, and
    // the references below are bound to objects that the engine creates.
    pf::Engine engine;
    pf::RenderWorld& world;
    pf::Resources& resources;
    pf::Node& root;
    ModelControl& controller;
    pf::Node& body;
    std::shared_ptr<pf::Cubemap> cubeMap = pf::Cubemap::create(4);
};

// --- the shipped materials ------------------------------------------------------------------------

class ShippedMaterials : public RenderFixture {
protected:
    ShippedMaterials() : RenderFixture(shippedResources()) {}
};

TEST_F(ShippedMaterials, EachMaterialTheModelsNameLoadsWithAShaderOfTheRegistry) {
    struct Row {
        const char* name;
        const char* shader;
    };
    const std::vector<Row> rows = {
        {"StandardMaterialSpec1", "Custom/Standard2SidedSpec"},
        {"StandardMaterial1", "Custom/Standard2Sided"},
        {"StandardTranspMaterial1", "Custom/Standard2SidedSpec"},
        {"ReflectiveMaterial1", "Custom/ReflectiveSpecular"},
    };
    for (const Row& row : rows) {
        const std::shared_ptr<pf::Material> found = loaded(row.name);
        ASSERT_NE(found, nullptr) << row.name;
        // The reader falls back to "Standard" for a name it does not know, so the name proves the lookup.
        EXPECT_EQ(found->shaderName(), row.shader) << row.name;
        EXPECT_EQ(world.shaders().find(row.shader), found->shader()) << row.name;
    }
    // The transparent default must itself read as transparent to the pass and draw blended.
    const std::shared_ptr<pf::Material> transparent = loaded("StandardTranspMaterial1");
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->getFloat("_Mode"), 3.0f);
    EXPECT_LT(transparent->color().a, 1.0f);
    EXPECT_EQ(transparent->renderQueue(), pf::renderqueue::kTransparent);
    // The pass gives the cube map only to slots whose shininess is above 0, so a shipped value of
    // 0 would leave this material without reflections.
    EXPECT_GT(loaded("ReflectiveMaterial1")->getFloat("_Shininess"), 0.0f);
}

// Follows one slot through the whole pass: the material line swaps in a copy of
// ReflectiveMaterial1, the copy takes over the "paint" texture, and its positive shininess then
// earns it the cube map and the reflection colour.
TEST_F(ShippedMaterials, ReflectiveMaterialLineGetsTheFieldsCubeMap) {
    pf::MeshRenderer& hull = drawn("hull", body, {material("Standard (Specular setup)", texture("paint"))});
    parse({"material ReflectiveMaterial1 hull"});
    pass();
    const std::shared_ptr<pf::Material> slot = hull.sharedMaterials().at(0);
    EXPECT_EQ(slot->shaderName(), "Custom/ReflectiveSpecular");
    EXPECT_EQ(slot->getCubemap("_Cube"), cubeMap);
    EXPECT_EQ(slot->getColor("_ReflectColor"), pf::Color(0.2f, 0.2f, 0.2f, 0.2f));
    EXPECT_EQ(slot->mainTexture()->name(), "paint");
    // The shipped material itself stays as it was loaded.
    const std::shared_ptr<pf::Material> resource = loaded("ReflectiveMaterial1");
    EXPECT_NE(resource, slot);
    EXPECT_EQ(resource->getCubemap("_Cube"), nullptr);
    EXPECT_EQ(resource->mainTexture(), nullptr);
}

// --- the pass over a model, on materials of the test's own --------------------------------------------

/// The folder of the test's resources; a base of its own so that it exists before the engine is made.
struct ResourceFolder {
    test::TempDir res;
};

/// Resources of the test: the three default materials, a glass and a chrome, each with its own colour.
class ModelMaterials : protected ResourceFolder, public RenderFixture {
protected:
    // The files are written while the argument for RenderFixture is evaluated, so they are on disk
    // before the resources module is made over that folder. This works because ResourceFolder
    // comes first in the base list and res is already built.
    ModelMaterials() : RenderFixture(writeResources(res)) {}

    // Static because it runs before the fixture base exists, so it must not touch the scene or the
    // controller.
    static const std::filesystem::path& writeResources(const test::TempDir& dir) {
        // Adds the outer braces, so each call below gives only the members of the JSON object.
        const auto write = [&](const std::string& name, const std::string& body) {
            dir.write("Common/Materials/" + name + ".mat", "{" + body + "}");
        };
        // The colours differ from file to file, so a slot's colour shows which material it was
        // copied from. Red 0.9 here, for instance, is what a later test expects to survive a
        // shader line with a negative red.
        write("StandardMaterialSpec1",
              R"("shader": "Custom/Standard2SidedSpec", "colors": {"_Color": [0.9, 0.8, 0.7, 1]})");
        write("StandardMaterial1", R"("shader": "Custom/Standard2Sided", "colors": {"_Color": [0.6, 0.6, 0.6, 1]})");
        write("StandardTranspMaterial1",
              R"("shader": "Custom/Standard2Sided", "colors": {"_Color": [1, 1, 1, 0.4]}, "floats": {"_Mode": 3},)"
              R"( "renderQueue": 3000)");
        write("Glass2", R"("shader": "Custom/Standard2SidedSpec", "colors": {"_Color": [0.5, 0.5, 1, 0.3]})");
        write("Chrome", R"("shader": "Custom/ReflectiveSpecular", "floats": {"_Shininess": 0.7})");
        return dir.path();
    }

    /// No default or fall-back material can be found: the loaded materials stay in their slots.
    void withoutReplacements() {
        controller.defaultMaterial.clear();
        controller.defaultTranspMaterial.clear();
        // Clearing the two default names is not enough, because the controller then turns to the
        // saved names. Those must point to materials that do not exist as well.
        controller.defaultMaterialSaved = "Missing1";
        controller.defaultTranspMaterialSaved = "Missing2";
    }
};

// Each row is one slot of a single renderer, so the test also shows that the choice is made slot
// by slot and not once for the renderer.
TEST_F(ModelMaterials, EachSlotTakesTheReplacementForItsKindAndKeepsItsTexture) {
    struct Row {
        const char* shader;
        float mode;
        const char* replacement;
    };
    // A slot counts as transparent either by its shader, as with the two vertex-lit ones at mode
    // 0, or by mode 3 on a standard shader. Everything else gets the opaque default. The test sets
    // no default names, so the replacements are those the controller starts with.
    const std::vector<Row> rows = {
        {"Standard (Specular setup)", 0, "StandardMaterialSpec1"},
        {"Standard", 3, "StandardTranspMaterial1"},
        {"Custom/Standard2Sided", 3, "StandardTranspMaterial1"},
        {"Legacy Shaders/Transparent/VertexLit", 0, "StandardTranspMaterial1"},
        {"Custom/TransparentVertexLit", 0, "StandardTranspMaterial1"},
        {"Unlit/Texture", 3, "StandardMaterialSpec1"},  // mode 3 counts only for a standard shader
        {"Unlit/Color", 0, "StandardMaterialSpec1"},
    };
    Slots slots;
    for (std::size_t i = 0; i < rows.size(); ++i)
        slots.push_back(material(rows[i].shader, texture("t" + std::to_string(i)), rows[i].mode));
    pf::MeshRenderer& renderer = drawn("fuselage", body, slots);
    // No entry lines, so only the default replacement can change the slots.
    parse({});
    pass();

    const Slots& result = renderer.sharedMaterials();
    ASSERT_EQ(result.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The colour and shader are compared with the loaded material, but the texture must come
        // from the slot's old material: slot 4, for example, has to show "t4" while the loaded
        // material still has none.
        const std::shared_ptr<pf::Material> source = loaded(rows[i].replacement);
        ASSERT_NE(result[i], nullptr) << i;
        EXPECT_EQ(result[i]->name(), rows[i].replacement) << rows[i].shader;
        EXPECT_EQ(result[i]->shader(), source->shader()) << rows[i].shader;
        EXPECT_EQ(result[i]->color(), source->color()) << rows[i].shader;
        ASSERT_NE(result[i]->mainTexture(), nullptr) << rows[i].shader;
        EXPECT_EQ(result[i]->mainTexture()->name(), "t" + std::to_string(i));
        EXPECT_NE(result[i], source) << "a slot must hold a copy, not the loaded material";
        EXPECT_EQ(source->mainTexture(), nullptr) << rows[i].replacement;
    }
    // The model's own materials are not changed either.
    EXPECT_EQ(slots[0]->shaderName(), "Standard (Specular setup)");
}

TEST_F(ModelMaterials, DefaultNamesFallBackToTheSavedOnes) {
    struct Row {
        const char* what;
        const char* opaque;        // defaultMaterial ("" after "none")
        const char* transparent;   // defaultTranspMaterial
        const char* savedOpaque;   // defaultMaterialSaved
        const char* expectOpaque;  // "" for the slot left as it was
        const char* expectTransparent;
    };
    // In the "missing" row neither "NoSuch" loads, so slot 0 falls back to the saved
    // "StandardMaterial1" and slot 1 to the transparent fall-back the controller starts with. In
    // the last row the opaque fall-back is missing too, and slot 0 keeps the model's own material
    // while slot 1 still becomes "Glass2", so the two kinds are resolved independently.
    const std::vector<Row> rows = {
        {"both found", "StandardMaterialSpec1", "Glass2", "StandardMaterial1", "StandardMaterialSpec1", "Glass2"},
        {"none", "", "", "StandardMaterial1", "StandardMaterial1", "StandardTranspMaterial1"},
        {"missing", "NoSuch", "NoSuch", "StandardMaterial1", "StandardMaterial1", "StandardTranspMaterial1"},
        {"escaping name refused", "../../../Common/Materials/Glass2", "..", "StandardMaterial1", "StandardMaterial1",
         "StandardTranspMaterial1"},
        {"fall-back missing too", "", "Glass2", "NoSuch", "", "Glass2"},
    };
    for (const Row& row : rows) {
        const OtherModel made = otherModel();
        pf::Node& model = made.root;
        ModelControl& other = made.controller;
        pf::Node& otherBody = made.body;
        // The first slot is opaque and the second is transparent by its shader, so one renderer
        // exercises both default names.
        pf::MeshRenderer& renderer = drawn("part", otherBody,
                                           {material("Standard (Specular setup)", texture("a")),
                                            material("Custom/TransparentVertexLit", texture("b"))});
        other.defaultMaterial = row.opaque;
        other.defaultTranspMaterial = row.transparent;
        other.defaultMaterialSaved = row.savedOpaque;
        other.setSkyBox(cubeMap, &model);

        const Slots& result = renderer.sharedMaterials();
        // An empty expectation means that nothing could be loaded, which is seen by the slot still
        // having its first shader. The textures checked below must be there in either case.
        if (*row.expectOpaque == '\0') {
            EXPECT_EQ(result[0]->shaderName(), "Standard (Specular setup)") << row.what;
        } else {
            EXPECT_EQ(result[0]->name(), row.expectOpaque) << row.what;
        }
        EXPECT_EQ(result[1]->name(), row.expectTransparent) << row.what;
        EXPECT_EQ(result[0]->mainTexture()->name(), "a") << row.what;
        EXPECT_EQ(result[1]->mainTexture()->name(), "b") << row.what;
    }
}

// A skipped node takes its whole subtree with it: "puff" and "spray" have ordinary names and keep
// their materials only because of their parent.
TEST_F(ModelMaterials, HiddenTreesAndEffectsKeepTheirMaterialsWithTheirSubtrees) {
    struct Row {
        const char* what;
        pf::MeshRenderer* renderer;
        bool replaced;
    };
    pf::Node& flight = engine.createNode("fmodel", &root);
    pf::Node& colliders = engine.createNode("Colliders", &root);
    pf::Node& group = engine.createNode("group", &body);
    // Makes a new material on each call, so an unchanged pointer after the pass proves that this
    // very slot was left alone.
    const auto own = [this] { return Slots{material("Standard (Specular setup)")}; };
    pf::MeshRenderer& smoke = drawn("Smoke1", body, own());
    pf::MeshRenderer& jet = drawn("WaterJet2", body, own());
    const std::vector<Row> rows = {
        {"body part", &drawn("wing", body, own()), true},
        {"nested body part", &drawn("deep", group, own()), true},
        {"the root's own renderer", &root.addComponent<pf::MeshRenderer>(), true},
        {"flight model", &drawn("wing", flight, own()), false},
        {"collision tree", &drawn("box", colliders, own()), false},
        {"smoke", &smoke, false},
        {"under the smoke", &drawn("puff", smoke.node(), own()), false},
        {"water jet", &jet, false},
        {"under the water jet", &drawn("spray", jet.node(), own()), false},
        {"a name that only contains WaterJet", &drawn("MyWaterJet", body, own()), true},
    };
    // The renderer added directly to the root has no material yet and gets one here. The index is
    // tied to the order of the rows above, so moving a row means changing it.
    rows[2].renderer->setSharedMaterials(own());
    // Has to be filled after the root's renderer got its material and before the pass, or the
    // pointer comparison below would mean nothing.
    Slots before;
    for (const Row& row : rows) before.push_back(row.renderer->sharedMaterial());
    parse({});
    pass();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::shared_ptr<pf::Material> now = rows[i].renderer->sharedMaterial();
        if (rows[i].replaced) {
            EXPECT_EQ(now->name(), "StandardMaterialSpec1") << rows[i].what;
        } else {
            EXPECT_EQ(now, before[i]) << rows[i].what;  // not even given its own instance
        }
    }
}

TEST_F(ModelMaterials, NodesWithoutAMaterialAndANullModelAreLeftAlone) {
    pf::MeshRenderer& empty = drawn("empty", body, {});
    pf::MeshRenderer& holed = drawn("holed", body, {nullptr, material("Standard", texture("x"))});
    // The lines name both renderers and the star covers all nodes, so the steps for material and
    // shader entries meet the empty list and the null slot too, not only the default replacement.
    parse({"material Glass2 empty holed", "stdshader 0.1 0.2 1 0 0 1 *"});
    // A null model must simply be accepted. The real pass follows, so the checks below cover both
    // calls.
    controller.setSkyBox(cubeMap, nullptr);
    pass();
    EXPECT_TRUE(empty.sharedMaterials().empty());
    // Slot 0 decides whether a renderer has a material: a null first slot leaves the renderer alone.
    EXPECT_EQ(holed.sharedMaterials().at(0), nullptr);
    // If the renderer had been handled, this slot would now hold a replacement with another
    // shader.
    EXPECT_EQ(holed.sharedMaterials().at(1)->shaderName(), "Standard");
}

// --- entry lines ------------------------------------------------------------------------------------

TEST_F(ModelMaterials, MaterialLinesBecomeEntriesUpToTheFirstGapOrBareName) {
    // A copyFlag of 1 means the slot's texture is carried over to the new material, and a star
    // anywhere among the names turns it to 0. The star itself is not kept as a name.
    struct Expected {
        std::string name;
        float copyFlag;
        Lines objNames;
    };
    struct Row {
        const char* what;
        Lines keys;
        std::vector<Expected> entries;
    };
    // Lines are taken in order and reading stops at the first one that is absent or has no object.
    // With material0 and material2 only the first counts, since number 1 is absent. A lone star
    // after the name is enough for an entry, although its name list is then empty.
    const std::vector<Row> rows = {
        {"names in order",
         {"material Glass2 canopy wing", "material Chrome spinner"},
         {{"Glass2", 1, {"canopy", "wing"}}, {"Chrome", 1, {"spinner"}}}},
        {"a star copies no texture", {"material Glass2 canopy * wing"}, {{"Glass2", 0, {"canopy", "wing"}}}},
        {"lines 0 and 2 without 1",
         {"material0 Glass2 canopy", "material2 Chrome spinner"},
         {{"Glass2", 1, {"canopy"}}}},
        {"a bare name ends the lines", {"material Glass2", "material Chrome spinner"}, {}},
        {"a star alone still makes an entry", {"material Glass2 *"}, {{"Glass2", 0, {}}}},
    };
    for (const Row& row : rows) {
        parse(row.keys);
        ASSERT_EQ(controller.materialList.size(), row.entries.size()) << row.what;
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            EXPECT_EQ(controller.materialList[i].name, row.entries[i].name) << row.what;
            EXPECT_EQ(controller.materialList[i].copyFlag, row.entries[i].copyFlag) << row.what;
            EXPECT_EQ(controller.materialList[i].objNames, row.entries[i].objNames) << row.what;
        }
        // A fresh parameter set, so no key of this row is left for the next. The lists are not
        // cleared here: the first row leaves two entries and the second expects one, so
        // initMaterials has to start its list anew.
        controller.mParams = ModelParams();
    }
}

TEST_F(ModelMaterials, ShaderLinesNeedSixNumbersAndANodeName) {
    struct Row {
        const char* what;
        Lines keys;
        std::size_t count;
    };
    const std::vector<Row> rows = {
        {"two whole lines", {"stdshader 0.1 0.2 0.3 0.4 0.5 0.6 wing", "stdshader 1 1 1 1 1 1 * tail"}, 2},
        {"a missing number ends the lines", {"stdshader 0.1 0.2 0.3 0.4 0.5 wing", "stdshader 1 1 1 1 1 1 a"}, 0},
        {"a word for a number", {"stdshader 1 1 1 1 1 1 a", "stdshader 1 1 x 1 1 1 b", "stdshader 1 1 1 1 1 1 c"}, 1},
        {"the missing-value mark", {"stdshader 1 1 1 1 1 -99999 a"}, 0},
        {"no node name", {"stdshader 1 1 1 1 1 1", "stdshader 1 1 1 1 1 1 a"}, 0},
        {"lines 0 and 2 without 1", {"stdshader0 1 1 1 1 1 1 a", "stdshader2 1 1 1 1 1 1 b"}, 1},
    };
    for (const Row& row : rows) {
        parse(row.keys);
        EXPECT_EQ(controller.stdshaderList.size(), row.count) << row.what;
        controller.mParams = ModelParams();
    }
    parse({"stdshader 0.1 0.2 0.3 0.4 0.5 0.6 wing * tail"});
    ASSERT_EQ(controller.stdshaderList.size(), 1u);
    const stdshaderEntry& entry = controller.stdshaderList[0];
    EXPECT_EQ(entry.metallic, 0.1f);
    EXPECT_EQ(entry.smoothness, 0.2f);
    EXPECT_EQ(entry.c, pf::Color(0.3f, 0.4f, 0.5f, 0.6f));
    // Unlike in a material line, the star stays in the list here, at the place where it was
    // written.
    EXPECT_EQ(entry.objNames, (Lines{"wing", "*", "tail"}));
}

TEST_F(ModelMaterials, EntryLinesStopAtTwoHundred) {
    Lines keys;
    // Five lines more than the limit for each kind. They are interleaved, so 200 entries in both
    // lists show that the limit applies to each kind by itself.
    for (int i = 0; i < 205; ++i) {
        keys.push_back("material Glass2 n" + std::to_string(i));
        keys.push_back("stdshader 1 1 1 1 1 1 n" + std::to_string(i));
    }
    parse(keys);
    EXPECT_EQ(controller.materialList.size(), 200u);
    EXPECT_EQ(controller.stdshaderList.size(), 200u);
}

TEST_F(ModelMaterials, EntryLookUpTakesTheFirstMatchingLine) {
    parse({"material Glass2 wing", "material Chrome wing tail", "stdshader 1 1 1 1 1 1 wing",
           "stdshader 2 2 2 2 2 2 * tail", "stdshader 3 3 3 3 3 3 tail"});
    // The addresses are compared, not the contents, so the checks prove which line was found.
    // "wing" is named by both material lines and must give the first, while "tail" is only in the
    // second.
    EXPECT_EQ(controller.getMaterialEntry("wing"), &controller.materialList[0]);
    EXPECT_EQ(controller.getMaterialEntry("tail"), &controller.materialList[1]);
    EXPECT_EQ(controller.getMaterialEntry("fin"), nullptr);
    EXPECT_EQ(controller.getShaderEntry("wing"), &controller.stdshaderList[0]);
    EXPECT_FALSE(controller.stdshaderList[0].all);
    EXPECT_EQ(controller.getShaderEntry("tail"), &controller.stdshaderList[1]);
    EXPECT_TRUE(controller.stdshaderList[1].all);

    // The pass takes the same shader entries: the star line wins for "tail", so its colour stays.
    controller.materialList.clear();
    // With the material lines cleared, both nodes get the default replacement, and any further
    // difference between them comes from the shader entries.
    pf::MeshRenderer& wing = drawn("wing", body, {material("Standard")});
    pf::MeshRenderer& tail = drawn("tail", body, {material("Standard")});
    pass();
    // "wing" is named by the first line, so it takes colour and smoothness 1 from it. "tail" is
    // met first by the star line, which gives smoothness 2 but leaves the replacement's colour,
    // and the line with the 3s is never used.
    EXPECT_EQ(wing.sharedMaterial()->color(), pf::Color(1, 1, 1, 1));
    EXPECT_EQ(wing.sharedMaterial()->getFloat("_Glossiness"), 1.0f);
    EXPECT_EQ(tail.sharedMaterial()->color(), loaded("StandardMaterialSpec1")->color());
    EXPECT_EQ(tail.sharedMaterial()->getFloat("_Glossiness"), 2.0f);
}

// --- material and shader entries on the model -----------------------------------------------------------

TEST_F(ModelMaterials, MaterialEntryGivesEverySlotItsOwnCopyWithItsOwnTexture) {
    struct Row {
        const char* line;
        const char* texture0;  // "" for none
        const char* texture1;
    };
    const std::vector<Row> rows = {
        {"material Glass2 canopy", "front", "back"},
        {"material Glass2 canopy *", "", ""},  // the material is used as it is
    };
    for (const Row& row : rows) {
        const OtherModel made = otherModel();
        pf::Node& model = made.root;
        ModelControl& other = made.controller;
        // The two slots have different textures, so a copy that took slot 0's texture for both
        // would be noticed.
        pf::MeshRenderer& canopy =
            drawn("canopy", made.body, {material("Standard", texture("front")), material("Standard", texture("back"))});
        parseInto(other, {row.line});
        other.setSkyBox(cubeMap, &model);

        const Slots& result = canopy.sharedMaterials();
        ASSERT_EQ(result.size(), 2u) << row.line;
        const std::shared_ptr<pf::Material> glass = loaded("Glass2");
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string expected = i == 0 ? row.texture0 : row.texture1;
            EXPECT_EQ(result[i]->name(), "Glass2") << row.line;
            EXPECT_NE(result[i], glass) << row.line;
            EXPECT_EQ(result[i]->mainTexture() != nullptr ? result[i]->mainTexture()->name() : "", expected)
                << row.line << " slot " << i;
        }
        // The slots must not share one copy, or the texture set for the second would also replace
        // that of the first.
        EXPECT_NE(result[0], result[1]) << row.line;
        EXPECT_EQ(glass->mainTexture(), nullptr) << "the loaded material took a model's texture";
    }
}

TEST_F(ModelMaterials, MaterialThatCannotLoadLeavesTheSlots) {
    pf::MeshRenderer& canopy = drawn("canopy", body, {material("Standard", texture("front"))});
    pf::MeshRenderer& fin = drawn("fin", body, {material("Standard", texture("fin"))});
    parse({"material NoSuch canopy", "material ../../../etc/passwd fin"});
    pf::LogCapture log;
    // The log capture starts after parsing, so the two failures counted below come from the pass
    // itself.
    pass();
    EXPECT_EQ(log.count("material load failed"), 2);
    // A material line that fails does not cost the slot its normal treatment: it still gets the
    // opaque default and keeps its texture.
    for (pf::MeshRenderer* renderer : {&canopy, &fin}) {
        EXPECT_EQ(renderer->sharedMaterial()->name(), "StandardMaterialSpec1");
        EXPECT_NE(renderer->sharedMaterial()->mainTexture(), nullptr);
    }
}

TEST_F(ModelMaterials, ShaderEntryOnOneModelLeavesTheSharedMaterialAndOtherModelsAlone) {
    pf::MeshRenderer& first = drawn("canopy", body, {material("Standard", texture("a"))});
    // Both lines name the same node. The material line puts in the copy of Glass2 and the shader
    // line then changes the colour of that copy, so the result is the line's red at alpha 0.5 and
    // not Glass2's blue at 0.3.
    parse({"material Glass2 canopy", "stdshader 0.3 0.9 1 0 0 0.5 canopy"});
    pass();
    EXPECT_EQ(first.sharedMaterial()->color(), pf::Color(1, 0, 0, 0.5f));

    const OtherModel made = otherModel();
    pf::Node& model = made.root;
    ModelControl& other = made.controller;
    pf::MeshRenderer& second = drawn("canopy", made.body, {material("Standard", texture("b"))});
    parseInto(other, {"material Glass2 canopy"});
    other.setSkyBox(cubeMap, &model);

    const std::shared_ptr<pf::Material> glass = loaded("Glass2");
    // Written into the loaded material, the first model's red would show up here and also in the
    // second model's canopy.
    EXPECT_EQ(glass->color(), pf::Color(0.5f, 0.5f, 1, 0.3f));
    EXPECT_EQ(second.sharedMaterial()->color(), glass->color());
    EXPECT_EQ(first.sharedMaterial()->mainTexture()->name(), "a");
    EXPECT_EQ(second.sharedMaterial()->mainTexture()->name(), "b");
}

TEST_F(ModelMaterials, ShaderEntrySetsColourMetalAndBlendByTheFirstSlotsShader) {
    enum class Blend { Transparent, Opaque, Untouched };
    struct Row {
        const char* what;
        const char* defaultMaterial;  // the opaque replacement, "" to keep the model's "Standard"
        const char* line;
        pf::Color colour;
        float metallic;      // "_Metallic" after the pass
        pf::Color specular;  // "_SpecColor" after the pass
        float glossiness;
        Blend blend;
    };
    const pf::Color ownSpec(0.2f, 0.2f, 0.2f, 1);  // the specular shader's default
    // The shader of the first slot decides where the numbers go. On the two-sided shader the first
    // number is "_Metallic"; on the specular one it becomes a grey "_SpecColor", so 0.6 gives
    // (0.6, 0.6, 0.6, 1) and "_Metallic" reads 0. A negative channel keeps the material's value,
    // here red 0.9. A star line never sets the colour, so its alpha of 0.5 does not make the slot
    // transparent. Any other shader takes just the colour and keeps its own smoothness of 0.5 and
    // its blending.
    const std::vector<Row> rows = {
        {"two-sided, half alpha", "StandardMaterial1", "stdshader 0.7 0.2 0.1 0.2 0.3 0.5 wing",
         pf::Color(0.1f, 0.2f, 0.3f, 0.5f), 0.7f, pf::Color(), 0.2f, Blend::Transparent},
        {"two-sided, alpha 1", "StandardMaterial1", "stdshader 0.7 0.2 0.1 0.2 0.3 1 wing",
         pf::Color(0.1f, 0.2f, 0.3f, 1), 0.7f, pf::Color(), 0.2f, Blend::Opaque},
        {"specular, negative red keeps red", "StandardMaterialSpec1", "stdshader 0.6 0.3 -1 0.5 0.5 1 wing",
         pf::Color(0.9f, 0.5f, 0.5f, 1), 0, pf::Color(0.6f, 0.6f, 0.6f, 1), 0.3f, Blend::Opaque},
        {"star: metal and smoothness but never colour", "StandardMaterial1", "stdshader 0.7 0.2 0 0 0 0.5 *",
         pf::Color(0.6f, 0.6f, 0.6f, 1), 0.7f, pf::Color(), 0.2f, Blend::Opaque},
        {"another shader: colour only", "", "stdshader 0.7 0.2 0.1 0.2 0.3 0.5 wing", pf::Color(0.1f, 0.2f, 0.3f, 0.5f),
         0, pf::Color(), 0.5f, Blend::Untouched},
    };
    for (const Row& row : rows) {
        const OtherModel made = otherModel();
        pf::Node& model = made.root;
        ModelControl& other = made.controller;
        pf::MeshRenderer& wing = drawn("wing", made.body, {material("Standard")});
        parseInto(other, {row.line});
        other.defaultMaterial = row.defaultMaterial;
        // An empty default name alone would bring in the saved fall-back, and the row needs the
        // model's own "Standard" to stay in the slot.
        if (*row.defaultMaterial == '\0') other.defaultMaterialSaved = "Missing";
        other.setSkyBox(cubeMap, &model);

        // The reference stays valid because the renderer's slot keeps the material alive while the
        // row is checked.
        const pf::Material& result = *wing.sharedMaterial();
        EXPECT_EQ(result.color(), row.colour) << row.what;
        EXPECT_FLOAT_EQ(result.getFloat("_Metallic"), row.metallic) << row.what;
        // Only the specular shader is expected to have a specular colour. For the others the
        // property must read as a default colour, whatever the row says.
        const bool specular = std::string(result.shaderName()) == "Custom/Standard2SidedSpec";
        EXPECT_EQ(result.getColor("_SpecColor"), specular ? row.specular : pf::Color()) << row.what;
        EXPECT_FLOAT_EQ(result.getFloat("_Glossiness"), row.glossiness) << row.what;
        switch (row.blend) {
            case Blend::Transparent:
                EXPECT_EQ(result.getFloat("_Mode"), 3.0f) << row.what;
                EXPECT_EQ(result.getTag("RenderType"), "Transparent") << row.what;
                EXPECT_EQ(result.getInt("_SrcBlend"), 1) << row.what;
                EXPECT_EQ(result.getInt("_DstBlend"), 10) << row.what;
                EXPECT_EQ(result.getInt("_ZWrite"), 0) << row.what;
                EXPECT_TRUE(result.isKeywordEnabled("_ALPHAPREMULTIPLY_ON")) << row.what;
                EXPECT_FALSE(result.isKeywordEnabled("_ALPHABLEND_ON")) << row.what;
                EXPECT_EQ(result.renderQueue(), 3000) << row.what;
                break;
            case Blend::Opaque:
                EXPECT_EQ(result.getFloat("_Mode"), 0.0f) << row.what;
                // The tag and the queue are compared with the shader's own values, since turning
                // opaque means going back to what the shader declares.
                EXPECT_EQ(result.getTag("RenderType"), result.shader()->tag("RenderType")) << row.what;
                EXPECT_EQ(result.getInt("_DstBlend"), 0) << row.what;
                EXPECT_EQ(result.getInt("_ZWrite"), 1) << row.what;
                EXPECT_FALSE(result.isKeywordEnabled("_ALPHAPREMULTIPLY_ON")) << row.what;
                EXPECT_EQ(result.renderQueue(), result.shader()->renderQueue) << row.what;
                break;
            case Blend::Untouched:
                // A "_ZWrite" property on the material would mean that the blend setup had run on
                // a shader it is not meant for.
                EXPECT_FALSE(result.hasProperty("_ZWrite")) << row.what;
                EXPECT_EQ(result.renderQueue(), result.shader()->renderQueue) << row.what;
                break;
        }
    }
}

// Here the alpha rule works in the other direction. The slot is transparent by its shader and gets
// the copy with colour (1, 1, 1, 0.4), mode 3 and queue 3000. The three -1 channels keep white,
// alpha becomes 1, and the copy must end with mode 0 and the geometry queue.
TEST_F(ModelMaterials, TransparentSlotTurnsOpaqueUnderAShaderEntryWithFullAlpha) {
    pf::MeshRenderer& canopy = drawn("canopy", body, {material("Custom/TransparentVertexLit", texture("glass"))});
    parse({"stdshader 0 0.5 -1 -1 -1 1 canopy"});
    controller.defaultTranspMaterial = "StandardTranspMaterial1";
    pass();
    const pf::Material& result = *canopy.sharedMaterial();
    EXPECT_EQ(result.name(), "StandardTranspMaterial1");
    EXPECT_EQ(result.color(), pf::Color(1, 1, 1, 1));
    EXPECT_EQ(result.getFloat("_Mode"), 0.0f);
    EXPECT_EQ(result.renderQueue(), pf::renderqueue::kGeometry);
}

// --- reflections and render parts -------------------------------------------------------------------

TEST_F(ModelMaterials, CubeMapReachesTheShinySlotsOfReflectiveRenderers) {
    struct Row {
        const char* what;
        const char* shader0;
        float shininess0;
        const char* shader1;
        float shininess1;
        bool reflects0;
        bool reflects1;
    };
    const char* reflective = "Custom/ReflectiveSpecular";
    // The first slot's shader settles whether the renderer reflects at all, and after that the
    // shininess is looked at slot by slot. In the second row slot 0 has the right shader but no
    // shininess, so it is passed over while slot 1 still gets the map. In the third row slot 1
    // would qualify, but "Standard" in slot 0 rules out the whole renderer.
    const std::vector<Row> rows = {
        {"both shiny", reflective, 0.5f, reflective, 0.2f, true, true},
        {"the dull slot is skipped", reflective, 0, reflective, 0.5f, false, true},
        {"the first slot decides", "Standard", 0.5f, reflective, 0.5f, false, false},
    };
    // The default replacement would otherwise swap out the shaders and shininess values that the
    // rows are about.
    withoutReplacements();
    std::vector<pf::MeshRenderer*> renderers;
    for (const Row& row : rows) {
        Slots slots = {material(row.shader0), material(row.shader1)};
        slots[0]->setFloat("_Shininess", row.shininess0);
        slots[1]->setFloat("_Shininess", row.shininess1);
        renderers.push_back(&drawn(row.what, body, slots));
    }
    parse({});
    pf::LogCapture log;
    pass();
    // Three slots receive the map, two in the first row and one in the second, yet the message is
    // expected twice: it comes once per reflecting renderer.
    EXPECT_EQ(log.count("setting reflection cubemap because shinines>0"), 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Slots& result = renderers[i]->sharedMaterials();
        const bool expected[2] = {rows[i].reflects0, rows[i].reflects1};
        for (std::size_t slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(result[slot]->getCubemap("_Cube"), expected[slot] ? cubeMap : nullptr)
                << rows[i].what << " slot " << slot;
            if (expected[slot]) {
                EXPECT_EQ(result[slot]->getColor("_ReflectColor"), pf::Color(0.2f, 0.2f, 0.2f, 0.2f));
            }
        }
    }
}

// Both slots start as "Standard", which does not reflect, so this holds only if the material entry
// is applied before the reflection step looks at the shaders. The shininess of 0.7 in Chrome then
// lets every slot take the map.
TEST_F(ModelMaterials, ReflectiveMaterialLineTakesTheCubeMapOnEverySlot) {
    pf::MeshRenderer& spinner = drawn("spinner", body, {material("Standard"), material("Standard")});
    parse({"material Chrome spinner"});
    pass();
    for (const std::shared_ptr<pf::Material>& slot : spinner.sharedMaterials()) {
        EXPECT_EQ(slot->shaderName(), "Custom/ReflectiveSpecular");
        EXPECT_EQ(slot->getCubemap("_Cube"), cubeMap);
    }
    EXPECT_EQ(loaded("Chrome")->getCubemap("_Cube"), nullptr);
}

TEST_F(ModelMaterials, RenderPartLinesMakeTheirBodyNodesMetallic) {
    struct Row {
        const char* node;
        pf::Node* parent;
        float metallic;
    };
    pf::Node& flight = engine.createNode("fmodel", &root);
    // The metal value is set only for flag 2 on a node under the body. The numbers below run 0, 1,
    // 2, 3, 5, so reading ends at the absent 4 and "late" is never seen.
    const std::vector<Row> rows = {
        {"wing", &body, 1},         // flag 2
        {"tail", &body, 0},         // flag 1: only logged
        {"elsewhere", &flight, 0},  // not under the body
        {"late", &body, 0},         // after the gap in the numbers
    };
    Slots shared;
    std::vector<pf::MeshRenderer*> renderers;
    for (const Row& row : rows) {
        shared.push_back(material("Custom/Standard2Sided"));
        renderers.push_back(&drawn(row.node, *row.parent, {shared.back(), material("Custom/Standard2Sided")}));
    }
    // A node without a renderer, named by a line with flag 2, checks that such a line does no harm
    // and that the line after it is still read.
    engine.createNode("bare", &body);
    // The capture has to start before parse, because render parts are handled while the lines are
    // being read in and no pass is run in this test.
    pf::LogCapture log;
    parse({"renderPart0 wing 2 5", "renderPart1 tail 1 0", "renderPart2 bare 2 0", "renderPart3 elsewhere 2 0",
           "renderPart5 late 2 0"});
    EXPECT_TRUE(log.contains("render part name=wing i=0 flag=2 rf=5 k=0"));
    EXPECT_EQ(log.count("render part name="), 4);
    EXPECT_EQ(log.count("seting metallic in material"), 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The value is looked for in what materials() returns, in both slots. The material that
        // was first put into slot 0 is kept in the shared list and must still read 0, so the
        // change may not be made on a material that other renderers could be using.
        for (const std::shared_ptr<pf::Material>& slot : renderers[i]->materials())
            EXPECT_EQ(slot->getFloat("_Metallic"), rows[i].metallic) << rows[i].node;
        EXPECT_EQ(shared[i]->getFloat("_Metallic"), 0.0f) << "the renderer's shared material changed";
    }
}

}  // namespace
}  // namespace rcsim
