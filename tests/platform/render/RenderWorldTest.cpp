/*
 * Checks that the render world's lists of cameras, renderers and lights follow the components on
 * the engine's nodes, and that lights limit the values given to them. Components join without any
 * explicit registration, so the tests only create, clone or destroy nodes and then read the lists
 * back. Destruction is tried both deferred to the end of a frame and immediate.
 */
#include "platform/render/RenderWorld.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace {

// Turns the sorted cameras into node names, so a failed comparison prints a readable order.
std::vector<std::string> cameraNames(pf::RenderWorld& world) {
    std::vector<std::string> names;
    for (const auto& camera : world.camerasByDepth()) names.push_back(camera->node().name());
    return names;
}

}  // namespace

TEST(RenderWorld, CamerasInDepthOrder) {
    pf::Engine engine;
    auto& world = engine.addModule<pf::RenderWorld>();
    struct Row {
        const char* name;
        float depth;
    };
    const std::vector<Row> rows = {{"hud", 10}, {"main", 0}, {"mirror", -1}, {"overlay", 10}, {"sky", -5}};
    for (const Row& row : rows) engine.createNode(row.name).addComponent<pf::Camera>().setDepth(row.depth);
    // Equal depths keep their order of creation.
    EXPECT_EQ(cameraNames(world), (std::vector<std::string>{"sky", "mirror", "main", "hud", "overlay"}));
    // The order has been read once already, so a depth change must also reach later reads.
    engine.find("sky")->getComponent<pf::Camera>()->setDepth(20);
    EXPECT_EQ(cameraNames(world), (std::vector<std::string>{"mirror", "main", "hud", "overlay", "sky"}));
}

TEST(RenderWorld, ComponentsLeaveWhenDestroyed) {
    pf::Engine engine;
    auto& world = engine.addModule<pf::RenderWorld>();
    pf::Node& model = engine.createNode("model");
    model.addComponent<pf::MeshRenderer>();
    model.addComponent<pf::Light>();
    pf::Node& camera = engine.createNode("camera");
    camera.addComponent<pf::Camera>();
    engine.instantiate(model);
    EXPECT_EQ(world.renderers().size(), 2u);
    EXPECT_EQ(world.lights().size(), 2u);

    engine.destroy(model);
    EXPECT_EQ(world.renderers().size(), 2u);  // deferred to the end of the frame
    // A frame of zero length still carries out the pending destruction.
    engine.runFrame(0.0f);
    EXPECT_EQ(world.renderers().size(), 1u);
    EXPECT_EQ(world.lights().size(), 1u);
    EXPECT_EQ(world.renderers()[0]->node().name(), "model(Clone)");
    // Destroys just the component; its node stays, yet the camera must leave the list.
    engine.destroyImmediate(*camera.getComponent<pf::Camera>());
    EXPECT_TRUE(world.camerasByDepth().empty());
}

// Intensity and range have a lower limit of 0 and accept 500 unchanged, while the spot angle is
// limited at both ends.
TEST(Light, SettersClampToUsableValues) {
    pf::Engine engine;
    auto& light = engine.createNode("sun").addComponent<pf::Light>();
    struct Row {
        float value;
        float intensity, range, spotAngle;
    };
    const std::vector<Row> rows = {
        {2.0f, 2.0f, 2.0f, 2.0f},
        {-1.0f, 0.0f, 0.0f, pf::Light::kMinSpotAngle},
        {500.0f, 500.0f, 500.0f, pf::Light::kMaxSpotAngle},
    };
    for (const Row& row : rows) {
        light.setIntensity(row.value);
        light.setRange(row.value);
        light.setSpotAngle(row.value);
        EXPECT_FLOAT_EQ(light.intensity(), row.intensity);
        EXPECT_FLOAT_EQ(light.range(), row.range);
        EXPECT_FLOAT_EQ(light.spotAngle(), row.spotAngle);
    }
}
