/*
 * Writes small JSON prefabs into a temporary resource folder, loads them through the Resources
 * module and checks both the node trees they build and the log lines they leave. A test calls
 * prefab() to write and load one document, then instantiate() or build() to turn it into nodes in
 * the fixture's engine. Faults in single values must cost only that value, while a document that
 * cannot be parsed or is nested too deeply must give no prefab. The later tests register a
 * component of their own, so that references between nodes can be followed into an instance, into
 * a second one and into a clone.
 */
#include "ResourcesFixture.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/Prefab.h"
#include "platform/res/PrefabReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rcsim::test {
namespace {

// The base constructor has set up the engine and the folder before this one runs, so write() works
// here. Prefabs name these files relative to the root and without extension, as in "meshes/quad".
class PrefabTest : public ResourcesFixture {
protected:
    PrefabTest() {
        write("meshes/quad.obj", kTwoGroupObj);
        write("materials/red.mat", R"({"colors": {"_Color": [1, 0, 0, 1]}})");
        write("materials/blue.mat", R"({"colors": {"_Color": [0, 0, 1, 1]}})");
    }

    // Writes the document, then loads it by its bare name; the result is null when the document is
    // refused. Resources shares cached objects, so each call within a test needs a name of its own
    // or it may get an earlier prefab back. That is why the table tests append the row number.
    std::shared_ptr<pf::Prefab> prefab(std::string_view name, std::string_view json) {
        write(std::string(name) + ".prefab", json);
        return resources->load<pf::Prefab>(name);
    }
};

// Compares each axis with an absolute tolerance, because rotated vectors come out of
// floating-point products and rarely match exactly. A failure does not stop the calling test.
void expectNear(const pf::Vec3& actual, const pf::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// One document exercises the node keys together, so that it also shows how they combine in a
// single tree.
TEST_F(PrefabTest, BuildsTheTreeWithPoseComponentsAndChildrenInOrder) {
    const auto plane = prefab("plane", R"({
        "name": "Plane", "tag": "Player", "layer": 8,
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "mesh": "meshes/quad", "materials": ["materials/red", "materials/blue"],
        "components": [
            {"type": "Camera", "fields": {"fieldOfView": 45, "clearFlags": "SolidColor",
                                          "backgroundColor": [0, 1, 0]}},
            {"type": "MeshRenderer", "fields": {"castShadows": false}}
        ],
        "children": [
            {"name": "Wing"},
            {"name": "Tail", "active": false, "children": [{"name": "Rudder"}]},
            {"name": "Gear", "rotationQuat": [0, 0, 0.7071068, 0.7071068]}
        ]
    })");
    // An ASSERT stops the test here; an EXPECT would go on and dereference null.
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->name(), "Plane");
    pf::Node& root = plane->instantiate(engine);

    // instantiate() adds "(Clone)" to the prefab's name, whereas build() keeps the name as it is.
    EXPECT_EQ(root.name(), "Plane(Clone)");
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.layer(), 8);
    expectNear(root.localPosition(), {1, 2, 3});
    expectNear(root.localScale(), {2, 2, 2});
    // Compares the rotated direction, not the quaternion, since q and -q are the same rotation. A
    // turn of 90 degrees about Y takes forward to right.
    expectNear(root.localRotation() * pf::Vec3::forward(), pf::Vec3::right());

    const auto* camera = root.getComponent<pf::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 45.0f);
    EXPECT_EQ(camera->clearFlags(), pf::CameraClearFlags::SolidColor);
    // The document gives three numbers, so alpha must default to 1.
    EXPECT_EQ(camera->backgroundColor(), pf::Color(0, 1, 0, 1));

    // "materials" and the MeshRenderer entry make one renderer together.
    ASSERT_EQ(root.getComponents<pf::MeshRenderer>().size(), 1u);
    const auto* renderer = root.getComponent<pf::MeshRenderer>();
    EXPECT_FALSE(renderer->castShadows());
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    // Compares pointers: loading the same path again gives the shared object, so equality proves
    // that the renderer uses the cached asset and not a copy. The slots follow the order of the
    // "materials" array.
    EXPECT_EQ(renderer->sharedMaterials()[0], resources->load<pf::Material>("materials/red"));
    EXPECT_EQ(renderer->sharedMaterials()[1], resources->load<pf::Material>("materials/blue"));
    // The "mesh" key alone must create the MeshFilter, as the components list has no entry for
    // one.
    ASSERT_NE(root.getComponent<pf::MeshFilter>(), nullptr);
    EXPECT_EQ(root.getComponent<pf::MeshFilter>()->sharedMesh(), resources->load<pf::Mesh>("meshes/quad"));

    ASSERT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.child(0)->name(), "Wing");
    EXPECT_EQ(root.child(1)->name(), "Tail");
    EXPECT_EQ(root.child(2)->name(), "Gear");
    EXPECT_FALSE(root.child(1)->activeSelf());
    ASSERT_NE(root.find("Tail/Rudder"), nullptr);
    // Rudder has no "active" key of its own; it is inactive only because its parent Tail is.
    // find() still has to reach it.
    EXPECT_FALSE(root.find("Tail/Rudder")->activeInHierarchy());
    // 0.7071068 is both sin 45° and cos 45°, so with the order x, y, z, w this is a turn of 90
    // degrees about Z, which takes right to up.
    expectNear(root.child(2)->localRotation() * pf::Vec3::right(), pf::Vec3::up());
}

// One prefab must be usable repeatedly: the nodes are new each time, the mesh is shared.
TEST_F(PrefabTest, InstancesAreIndependentAndShareTheAssets) {
    const auto part = prefab("part", R"({"mesh": "meshes/quad", "position": [0, 1, 0]})");
    ASSERT_NE(part, nullptr);
    pf::Node& first = part->instantiate(engine);
    pf::Node& parent = engine.createNode("Parent");
    // The prefab's position is local. Under a parent at (10, 0, 0), the local (0, 1, 0) must give
    // the world position (10, 1, 0).
    parent.setPosition({10, 0, 0});
    pf::Node& second = part->instantiate(engine, &parent);
    EXPECT_EQ(first.name(), "part(Clone)");  // the file name when the root has none
    EXPECT_EQ(second.parent(), &parent);
    expectNear(second.position(), {10, 1, 0});
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.getComponent<pf::MeshFilter>()->sharedMesh(), second.getComponent<pf::MeshFilter>()->sharedMesh());
    EXPECT_EQ(part->build(engine).name(), "part");
}

// Every row puts one fault into an otherwise valid document. The prefab must still load, the log
// must say where the fault is, and the valid name, position and Light must survive.
TEST_F(PrefabTest, ContentErrorsAreLoggedWithTheirPointerAndTheRestIsBuilt) {
    struct Row {
        const char* comment;
        const char* extraComponent;  ///< a components entry placed before a valid Light entry
        const char* extraKey;        ///< a root member added beside the valid ones
        const char* pointer;         ///< the JSON pointer the log line names
        const char* message;         ///< part of the log line
    };
    // The pointers include their closing quote so that a shorter one cannot match a longer one:
    // without it, /components/0 would also be found in /components/0/type.
    const std::vector<Row> rows{
        {"unknown component type", R"({"type": "Propeller"})", "", "\"/components/0/type\"",
         "unknown component type \"Propeller\""},
        {"component without type", R"({"fields": {}})", "", "\"/components/0\"", "without \"type\""},
        {"unknown field", R"({"type": "Camera", "fields": {"fov": 50}})", "", "\"/components/0/fields/fov\"",
         "unknown field \"fov\" of Camera"},
        {"wrong value type", R"({"type": "Camera", "fields": {"fieldOfView": "wide"}})", "",
         "\"/components/0/fields/fieldOfView\"", "expected a number"},
        {"unknown enum name", R"({"type": "Camera", "fields": {"clearFlags": "Sky"}})", "",
         "\"/components/0/fields/clearFlags\"", "expected one of \"Skybox\""},
        {"missing resource", R"({"type": "MeshFilter", "fields": {"mesh": "meshes/none"}})", "",
         "\"/components/0/fields/mesh\"", "cannot load Mesh \"meshes/none\""},
        {"component not an object", "42", "", "\"/components/0\"", "expected a component object"},
        {"unknown node key", "", R"("colour": [1, 0, 0])", "\"/colour\"", "unknown key \"colour\""},
        {"layer out of range", "", R"("layer": 32)", "\"/layer\"", "outside 0..31"},
        {"scale of two numbers", "", R"("scale": [1, 2])", "\"/scale\"", "array of 3 numbers"},
        {"zero quaternion", "", R"("rotationQuat": [0, 0, 0, 0])", "\"/rotationQuat\"", "non-zero quaternion"},
        {"missing mesh", "", R"("mesh": "meshes/none")", "\"/mesh\"", "cannot load mesh"},
        {"missing material keeps its slot", "", R"("materials": ["materials/none", "materials/red"])",
         "\"/materials/0\"", "cannot load material"},
        {"child not an object", "", R"("children": [7, {"name": "Kept"}])", "\"/children/0\"",
         "expected a node object"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.comment);
        // Without this, a line left by an earlier row could satisfy the search below.
        log.clear();
        // The faulty entry goes first, so its index is 0, as the pointers in the table expect. The
        // Light after it then shows that reading goes on past a bad entry.
        std::string components = "[";
        if (*row.extraComponent != '\0') components += std::string(row.extraComponent) + ", ";
        components += R"({"type": "Light", "fields": {"intensity": 2}}])";
        std::string json = R"({"name": "Probe", "position": [0, 5, 0], "components": )" + components;
        // The extra key must not repeat "name", "position" or "components", or the document would
        // hold a duplicate member.
        if (*row.extraKey != '\0') json += ", " + std::string(row.extraKey);
        json += "}";
        const auto loaded = prefab("probe" + std::to_string(i), json);
        ASSERT_NE(loaded, nullptr);

        // File, pointer and message must stand in one and the same line. Three separate contains()
        // checks would also pass if they were spread over different lines.
        bool named = false;
        for (const std::string& line : log.lines())
            named =
                named || (line.find("probe" + std::to_string(i) + ".prefab") != std::string::npos &&
                          line.find(row.pointer) != std::string::npos && line.find(row.message) != std::string::npos);
        EXPECT_TRUE(named) << "no log line names the file, " << row.pointer << " and: " << row.message;

        pf::Node& node = loaded->instantiate(engine);
        EXPECT_EQ(node.name(), "Probe(Clone)");
        expectNear(node.localPosition(), {0, 5, 0});
        ASSERT_NE(node.getComponent<pf::Light>(), nullptr);
        EXPECT_FLOAT_EQ(node.getComponent<pf::Light>()->intensity(), 2.0f);
    }
}

// A material that fails to load must not shift the ones after it, because a slot's index ties it
// to a material group of the mesh. Here "red" has to stay at index 1.
TEST_F(PrefabTest, AMissingMaterialLeavesAnEmptySlot) {
    const auto loaded = prefab("slots", R"({"materials": ["materials/none", "materials/red"]})");
    ASSERT_NE(loaded, nullptr);
    // "materials" is enough to get a MeshRenderer, even with no mesh on the node.
    const auto* renderer = loaded->instantiate(engine).getComponent<pf::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[0], nullptr);
    EXPECT_EQ(renderer->sharedMaterials()[1], resources->load<pf::Material>("materials/red"));
}

// The two keys are chosen to disagree: the Euler angles would turn forward to right, while the
// identity quaternion leaves it alone. The result therefore tells which one was used.
TEST_F(PrefabTest, RotationQuatWinsOverEulerAngles) {
    const auto loaded = prefab("both", R"({"rotation": [0, 90, 0], "rotationQuat": [0, 0, 0, 1]})");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(log.contains("\"rotationQuat\" used"));
    expectNear(loaded->instantiate(engine).localRotation() * pf::Vec3::forward(), pf::Vec3::forward());
}

// Unlike a bad value, a document that is not valid JSON or has no object at its root yields no
// prefab at all, not even a partial one.
TEST_F(PrefabTest, MalformedOrNonObjectDocumentsAreRefused) {
    struct Row {
        const char* comment;
        const char* json;
        const char* logged;
    };
    // The invalid UTF-8 row is an ordinary literal, because a raw string would keep \xff as four
    // characters. The byte 0xFF never occurs in valid UTF-8.
    const std::vector<Row> rows{
        {"truncated", R"({"name": "Cut", "children": [)", "malformed JSON"},
        {"trailing garbage", R"({"name": "A"} x)", "malformed JSON"},
        {"invalid UTF-8", "{\"name\": \"\xff\"}", "malformed JSON"},
        {"an array", R"([{"name": "A"}])", "must be a JSON object"},
        {"a number", "12", "must be a JSON object"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].comment);
        log.clear();
        EXPECT_EQ(prefab("bad" + std::to_string(i), rows[i].json), nullptr);
        EXPECT_TRUE(log.contains(rows[i].logged));
    }
}

// Builds a chain of exactly depth nodes: depth - 1 nodes named "n" around one "leaf". A depth of 3
// gives n, n, leaf; a depth of 1 gives the leaf alone. Each opened node is closed by "]}", so the
// text stays valid JSON.
std::string nestedChildren(int depth) {
    std::string json;
    for (int i = 0; i < depth - 1; ++i) json += R"({"name": "n", "children": [)";
    json += R"({"name": "leaf"})";
    for (int i = 0; i < depth - 1; ++i) json += "]}";
    return json;
}

// Checks both sides of the limit: a chain of kMaxDepth nodes loads, one node more is refused.
TEST_F(PrefabTest, DepthBombsAreRefused) {
    const auto deepest = prefab("deep", nestedChildren(pf::PrefabReader::kMaxDepth));
    ASSERT_NE(deepest, nullptr);
    // Finding the innermost node proves that the whole chain was built and not cut off at some
    // level.
    EXPECT_EQ(deepest->build(engine).findRecursive("leaf") != nullptr, true);

    log.clear();
    EXPECT_EQ(prefab("deeper", nestedChildren(pf::PrefabReader::kMaxDepth + 1)), nullptr);
    // The limit is spelled out here, so this text has to be kept in step with
    // PrefabReader::kMaxDepth.
    EXPECT_TRUE(log.contains("nested deeper than 64"));

    // Far deeper than any stack could recurse: stopped by the parser itself.
    log.clear();
    // The brackets balance, so only the depth can be the cause. A parser that got through would
    // report a root that is not an object instead.
    EXPECT_EQ(prefab("bomb", std::string(200000, '[') + std::string(200000, ']')), nullptr);
    EXPECT_TRUE(log.contains("malformed JSON"));
}

// --- references and the build ---------------------------------------------------------------

/// Wires itself to other nodes and components of its prefab; notes what awake() saw.
class Link : public pf::Cloneable<Link> {
public:
    // Set from a node path. For camera, the path names a node and the handle gets that node's
    // Camera.
    pf::Handle<pf::Node> target;
    pf::Handle<pf::Camera> camera;
    float gain = 0.0f;
    // Registered as a setter, so the tests cover fields that are reached through a function as
    // well as plain members.
    void setOwner(pf::Handle<pf::Node> owner) { owner_ = owner; }
    const pf::Handle<pf::Node>& owner() const { return owner_; }

    pf::Node* targetSeenByAwake = nullptr;
    // Starts at -1, which differs from gain's default of 0. A value of -1 means awake() never ran,
    // 0 that it ran before the fields were set.
    float gainSeenByAwake = -1.0f;
    std::size_t childrenSeenByAwake = 0;

    // Redirects the handles when a tree is copied. Every handle must be listed, since one left out
    // would go on pointing into the source tree.
    void remapHandles(pf::HandleRemap& remap) override { remap(target, camera, owner_); }
    // Takes copies at this moment, because looking at the fields later could not show whether they
    // were set before or after awake().
    void awake() override {
        targetSeenByAwake = target.get();
        gainSeenByAwake = gain;
        childrenSeenByAwake = node().childCount();
    }

private:
    pf::Handle<pf::Node> owner_;
};

class PrefabReferenceTest : public PrefabTest {
protected:
    // Registration has to come before a prefab is loaded, since unknown component types are logged
    // and skipped. The strings are the names used in the JSON.
    PrefabReferenceTest() {
        resources->components()
            .add<Link>("Link")
            .field("target", &Link::target)
            .field("camera", &Link::camera)
            .field("owner", &Link::setOwner)
            .field("gain", &Link::gain);
    }
};

/// A plane whose root links to a later child, a grandchild's camera and itself; the wing links to its sibling.
constexpr std::string_view kWiredPlane = R"({
    "name": "Plane",
    "components": [{"type": "Link", "fields": {"target": "Tail/Rudder", "camera": "Cockpit", "owner": "",
                                               "gain": 3}}],
    "children": [
        {"name": "Wing", "components": [{"type": "Link", "fields": {"target": "Tail", "owner": "Wing"}}]},
        {"name": "Tail", "active": false, "children": [{"name": "Rudder"}]},
        {"name": "Cockpit", "components": [{"type": "Camera"}]}
    ]
})";

// Paths start at the prefab's root, whichever node holds the component: Wing's "Tail" is its
// sibling, not a child of Wing.
TEST_F(PrefabReferenceTest, PathsResolveInsideEachInstanceBeforeAwake) {
    const auto plane = prefab("wired", kWiredPlane);
    ASSERT_NE(plane, nullptr);
    pf::Node& first = plane->instantiate(engine);
    // Both trees exist at once, so a path resolved into the wrong instance shows up as a different
    // pointer. It also covers both ways of making a tree.
    pf::Node& second = plane->build(engine);
    for (pf::Node* root : {&first, &second}) {
        SCOPED_TRACE(root->name());
        const auto* link = root->getComponent<Link>();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->target.get(), root->find("Tail/Rudder"));
        EXPECT_EQ(link->camera.get(), root->find("Cockpit")->getComponent<pf::Camera>());
        EXPECT_EQ(link->owner().get(), root);
        // awake() saw the whole tree and the field values, the inactive tail's children included.
        EXPECT_EQ(link->targetSeenByAwake, root->find("Tail/Rudder"));
        EXPECT_FLOAT_EQ(link->gainSeenByAwake, 3.0f);
        // Wing, Tail and Cockpit: awake() on the root must wait until the last child is attached,
        // otherwise the count would be lower.
        EXPECT_EQ(link->childrenSeenByAwake, 3u);
        const auto* wing = root->find("Wing")->getComponent<Link>();
        EXPECT_EQ(wing->target.get(), root->find("Tail"));
        EXPECT_EQ(wing->owner().get(), root->find("Wing"));
    }
    EXPECT_FALSE(log.contains("[error]"));
    EXPECT_FALSE(log.contains("[warning]"));
}

// Copies a tree in the scene, not the prefab, so no paths are resolved again and the result
// depends on remapHandles(). The original stays alive, so a handle that was not remapped would
// still work but give the original's node and fail the comparison.
TEST_F(PrefabReferenceTest, ACloneOfAnInstanceRefersIntoItself) {
    const auto plane = prefab("wired", kWiredPlane);
    ASSERT_NE(plane, nullptr);
    pf::Node& original = plane->instantiate(engine);
    pf::Node& copy = engine.instantiate(original);
    const auto* link = copy.getComponent<Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->target.get(), copy.find("Tail/Rudder"));
    EXPECT_EQ(link->camera.get(), copy.find("Cockpit")->getComponent<pf::Camera>());
    EXPECT_EQ(link->owner().get(), &copy);
    EXPECT_EQ(copy.find("Wing")->getComponent<Link>()->target.get(), copy.find("Tail"));
}

TEST_F(PrefabReferenceTest, BadReferencesAreLoggedAndLeaveTheFieldUnset) {
    struct Row {
        const char* comment;
        const char* fields;  ///< the Link entry's fields on the root of {"Wing": Light}
        const char* logged;  ///< part of the log line, read or build
        bool fieldIsTarget;  ///< which field the row spoils: target (node) or camera (component)
    };
    // The first three rows are well-formed paths whose lookup fails; ".." gets no special meaning
    // and is looked up as a child name. The last three are rejected for their form, before any
    // lookup.
    const std::vector<Row> rows{
        {"no such node", R"({"target": "Wing/Flap"})", "no node \"Wing/Flap\" below the prefab root", true},
        {"a path above the root is not a child name", R"({"target": "../Wing"})", "no node \"../Wing\"", true},
        {"the node lacks the component", R"({"camera": "Wing"})", "node \"Wing\" has no rcsim::platform::Camera",
         false},
        {"an empty name in the path", R"({"target": "Wing//Tip"})", "expected a node path", true},
        {"a leading slash", R"({"camera": "/Wing"})", "expected a node path", false},
        {"not a string", R"({"target": 3})", "expected a node path", true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.comment);
        log.clear();
        const std::string name = "broken" + std::to_string(i);
        const auto loaded =
            prefab(name, std::string(R"({"components": [{"type": "Link", "fields": )") + row.fields +
                             R"(}], "children": [{"name": "Wing", "components": [{"type": "Light"}]}]})");
        ASSERT_NE(loaded, nullptr);
        // Must come before the log is searched, as some of the faults are only found while the
        // tree is built.
        pf::Node& node = loaded->instantiate(engine);
        const auto* link = node.getComponent<Link>();
        ASSERT_NE(link, nullptr);
        // Both handles are empty in every row: one because its value is bad, the other because the
        // row does not mention it.
        EXPECT_FALSE(link->target);
        EXPECT_FALSE(link->camera);
        bool named = false;
        for (const std::string& line : log.lines())
            named = named || (line.find(name + ".prefab") != std::string::npos &&
                              line.find(row.fieldIsTarget ? "/fields/target" : "/fields/camera") != std::string::npos &&
                              line.find(row.logged) != std::string::npos);
        EXPECT_TRUE(named) << "no log line names the file, the field and: " << row.logged;
    }
}

}  // namespace
}  // namespace rcsim::test
