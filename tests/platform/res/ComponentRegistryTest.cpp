/*
 * Checks how JSON fields of a prefab entry become values on a component. registerProbe describes
 * Probe to the resource system's registry, probeNode writes a one-component prefab, loads it and
 * instantiates it, and the tests read the values back from the node. Good values must arrive
 * converted; bad ones must be logged under their JSON pointer and leave the default in place. The
 * remaining tests cover prefab references and use the registry directly for lookup, uniqueness and
 * double registration.
 */
#include "ResourcesFixture.h"

#include "platform/res/ComponentRegistry.h"
#include "platform/res/Prefab.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

// Climb has the number 2, which a later row passes to show that enum fields take names and not
// numbers.
enum class Mode { Idle, Cruise, Climb };

/// A component with one field of every kind, set through members, setters and callables.
class Probe : public pf::Cloneable<Probe> {
public:
    bool flag = false;
    std::string label;
    pf::Vec2 size;
    std::vector<std::string> tags;
    std::shared_ptr<pf::Texture2D> texture;

    void setCount(int value) { count_ = value; }
    int count() const { return count_; }
    void setGain(float value) { gain_ = value; }
    float gain() const { return gain_; }
    void setOffset(const pf::Vec3& value) { offset_ = value; }
    const pf::Vec3& offset() const { return offset_; }
    void setMode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }

    pf::Vec4 weights;
    pf::Color tint;
    pf::Quat attitude;
    std::shared_ptr<pf::Prefab> spawn;

private:
    int count_ = 0;
    float gain_ = 0.0f;
    pf::Vec3 offset_;
    Mode mode_ = Mode::Idle;
};

// Binds JSON names to Probe in three ways: a member pointer is assigned, a setter is called with
// the converted value, and a callable gets the component and the value. For mode the list of pairs
// decides which strings are accepted.
void registerProbe(pf::ComponentRegistry& registry) {
    registry.add<Probe>("Probe")
        .field("flag", &Probe::flag)
        .field("count", &Probe::setCount)
        .field("gain", [](Probe& probe, float value) { probe.setGain(value); })
        .field("label", &Probe::label)
        .field("size", &Probe::size)
        .field("offset", &Probe::setOffset)
        .field("weights", &Probe::weights)
        .field("tint", &Probe::tint)
        .field("attitude", &Probe::attitude)
        .field("tags", &Probe::tags)
        .field("texture", &Probe::texture)
        .field("spawn", &Probe::spawn)
        .enumField("mode", &Probe::setMode, {{"Idle", Mode::Idle}, {"Cruise", Mode::Cruise}, {"Climb", Mode::Climb}});
}

class ComponentRegistryTest : public ResourcesFixture {
protected:
    ComponentRegistryTest() {
        // Has to come before the first load, since a prefab entry finds its component type by this
        // name.
        registerProbe(resources->components());
        write("textures/dot.png", pngBytes(1, 1, {1, 2, 3, 255}));
    }

    /// A node built from a prefab with one Probe entry carrying these fields.
    pf::Node* probeNode(const std::string& fields) {
        // A fresh name for each call, because loading a path again returns the asset already
        // loaded. For {"flag": 1} the field ends up at /components/0/fields/flag, the pointer the
        // log quotes.
        const std::string name = "probe" + std::to_string(counter_++);
        write(name + ".prefab", R"({"components": [{"type": "Probe", "fields": )" + fields + "}]}");
        const auto prefab = resources->load<pf::Prefab>(name);
        // Null when the prefab can't be loaded. The node stays usable after the local prefab
        // pointer is gone.
        return prefab ? &prefab->instantiate(engine) : nullptr;
    }

private:
    int counter_ = 0;
};

TEST_F(ComponentRegistryTest, SetsAFieldOfEveryKind) {
    pf::Node* node = probeNode(R"({
        "flag": true, "count": -7, "gain": 2.5, "label": "left", "size": [1, 2], "offset": [3, 4, 5],
        "weights": [1, 2, 3, 4], "tint": [0.5, 0.5, 0.5], "attitude": [0, 0, 0, 2], "tags": ["a", "b"],
        "texture": "textures/dot", "mode": "Climb", "enabled": false
    })");
    ASSERT_NE(node, nullptr);
    const auto* probe = node->getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count(), -7);
    EXPECT_FLOAT_EQ(probe->gain(), 2.5f);
    EXPECT_EQ(probe->label, "left");
    EXPECT_EQ(probe->size, pf::Vec2(1, 2));
    EXPECT_EQ(probe->offset(), pf::Vec3(3, 4, 5));
    EXPECT_EQ(probe->weights, pf::Vec4(1, 2, 3, 4));
    // Three numbers are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(probe->tint, pf::Color(0.5f, 0.5f, 0.5f, 1.0f));
    // The file gives a quaternion of length 2, so w = 2 / 2 = 1.
    EXPECT_FLOAT_EQ(probe->attitude.w, 1.0f);  // normalised
    EXPECT_EQ(probe->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(probe->texture, resources->load<pf::Texture2D>("textures/dot"));
    EXPECT_EQ(probe->mode(), Mode::Climb);
    // enabled is not listed in registerProbe, yet content can set it.
    EXPECT_FALSE(probe->enabled());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ComponentRegistryTest, AValueOfTheWrongTypeLeavesTheFieldAlone) {
    struct Row {
        const char* comment;
        const char* field;
        const char* value;
    };
    // 4294967296 is 2^32 and would wrap to 0 in a 32-bit int, which equals the default, so only
    // the log check would notice. 1e39 is above the largest float, about 3.4e38.
    const std::vector<Row> rows{
        {"bool from a number", "flag", "1"},
        {"int from a fraction", "count", "1.5"},
        {"int beyond int", "count", "4294967296"},
        {"float from a string", "gain", "\"2\""},
        {"float beyond float", "gain", "1e39"},
        {"string from a number", "label", "3"},
        {"Vec2 of three numbers", "size", "[1, 2, 3]"},
        {"Vec3 with a string", "offset", "[1, \"2\", 3]"},
        {"Vec4 of three numbers", "weights", "[1, 2, 3]"},
        {"Color of two numbers", "tint", "[1, 1]"},
        {"Quat of three numbers", "attitude", "[0, 0, 1]"},
        {"string list with a number", "tags", "[\"a\", 1]"},
        {"resource path that is missing", "texture", "\"textures/none\""},
        {"resource path that is hostile", "texture", "\"../textures/dot\""},
        {"resource from a number", "texture", "5"},
        {"enum name in the wrong case", "mode", "\"climb\""},
        {"enum from its number", "mode", "2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        log.clear();
        pf::Node* node = probeNode(std::string("{\"") + row.field + "\": " + row.value + "}");
        // A bad field does not cost the prefab or the component: both must still be there.
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(log.contains("\"/components/0/fields/" + std::string(row.field) + "\""));
        const auto* probe = node->getComponent<Probe>();
        ASSERT_NE(probe, nullptr);
        // Checked on each row whatever its field, so a value that lands in a wrong field is found
        // too.
        EXPECT_FALSE(probe->flag);
        EXPECT_EQ(probe->count(), 0);
        EXPECT_EQ(probe->gain(), 0.0f);
        EXPECT_EQ(probe->label, "");
        EXPECT_EQ(probe->size, pf::Vec2());
        EXPECT_EQ(probe->offset(), pf::Vec3());
        EXPECT_EQ(probe->weights, pf::Vec4());
        EXPECT_EQ(probe->tint, pf::Color());
        // A default quaternion is the identity, so w is 1 and not 0.
        EXPECT_FLOAT_EQ(probe->attitude.w, 1.0f);
        EXPECT_TRUE(probe->tags.empty());
        EXPECT_EQ(probe->texture, nullptr);
        EXPECT_EQ(probe->mode(), Mode::Idle);
    }
}

TEST_F(ComponentRegistryTest, APrefabReferringToItselfIsCutAtTheCycle) {
    // spawn names the file being loaded. Only that reference is dropped; the prefab loads and
    // count still gets its 3.
    write("loop.prefab", R"({"components": [{"type": "Probe", "fields": {"spawn": "loop", "count": 3}}]})");
    const auto loop = resources->load<pf::Prefab>("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(log.contains("refers to itself"));
    const auto* probe = loop->instantiate(engine).getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->spawn, nullptr);
    EXPECT_EQ(probe->count(), 3);
}

TEST_F(ComponentRegistryTest, APrefabFieldHoldsAnotherPrefab) {
    write("bullet.prefab", R"({"name": "Bullet"})");
    pf::Node* node = probeNode(R"({"spawn": "bullet"})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getComponent<Probe>()->spawn, resources->load<pf::Prefab>("bullet"));
}

TEST_F(ComponentRegistryTest, UniqueTypesAreConfiguredNotAddedTwice) {
    pf::Node& node = engine.createNode("Node");
    const pf::ComponentType* probe = resources->components().find("Probe");
    const pf::ComponentType* renderer = resources->components().find("MeshRenderer");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(probe->unique());
    EXPECT_TRUE(renderer->unique());
    // addTo returns the component it added or, for a unique type, the one already on the node;
    // comparing addresses tells the two apart.
    EXPECT_NE(&probe->addTo(node), &probe->addTo(node));
    EXPECT_EQ(&renderer->addTo(node), &renderer->addTo(node));
    // Two Probes and one MeshRenderer.
    EXPECT_EQ(node.componentCount(), 3u);
}

TEST_F(ComponentRegistryTest, LooksTypesUpByExactName) {
    const pf::ComponentRegistry& registry = resources->components();
    EXPECT_NE(registry.find("Camera"), nullptr);
    EXPECT_NE(registry.find("Light"), nullptr);
    EXPECT_NE(registry.find("MeshFilter"), nullptr);
    EXPECT_EQ(registry.find("camera"), nullptr);
    EXPECT_EQ(registry.find(""), nullptr);
    ASSERT_NE(registry.find("Probe")->findField("enabled"), nullptr);
    EXPECT_EQ(registry.find("Probe")->findField("Flag"), nullptr);
}

TEST_F(ComponentRegistryTest, ATypeRegisteredTwiceIsLoggedAndReplaced) {
    // A registry of its own, since the fixture's already knows Probe.
    pf::ComponentRegistry registry;
    registry.add<Probe>("Probe").field("flag", &Probe::flag);
    registry.add<Probe>("Probe").field("label", &Probe::label);
    EXPECT_TRUE(log.contains("registered twice"));
    EXPECT_EQ(registry.size(), 1u);
    // The second registration replaces the first whole; their fields aren't merged.
    EXPECT_EQ(registry.find("Probe")->findField("flag"), nullptr);
    EXPECT_NE(registry.find("Probe")->findField("label"), nullptr);
}

}  // namespace
}  // namespace rcsim::test
