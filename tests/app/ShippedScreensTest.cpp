/*
 * Loads screen 0 from the source tree's resources into a headless engine and runs two frames, then
 * checks the log and the scene's camera and light. The modules and component types are set up
 * before the load, and RCSIM_SOURCE_DIR must point at the source root.
 */
#include "AppComponents.h"

#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pf = rcsim::platform;

namespace {

TEST(ShippedScreens, TheStartScreenBuildsWithoutContentErrors) {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    // Has to stop the test: building a filesystem path from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    pf::Engine engine;
    engine.setHeadless(true);
    engine.addModule<pf::Input>();
    engine.addModule<pf::PhysicsWorld>();
    engine.addModule<pf::RenderWorld>();
    engine.addModule<pf::UiSystem>();
    auto& resources = engine.addModule<pf::Resources>(std::filesystem::path(source) / "resources");
    rcsim::app::registerAllComponents(resources.components());
    auto& screens = engine.addModule<pf::Screens>(resources);
    // Created before the load, so that messages from loading and from both frames can be counted.
    pf::LogCapture log;

    ASSERT_TRUE(screens.load(0));
    engine.runFrames(2);
    EXPECT_EQ(screens.current(), 0);
    EXPECT_EQ(log.count("at \""), 0) << "the start screen's content has errors";

    const pf::Node* camera = engine.find("Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->getComponent<pf::Camera>(), nullptr);
    const pf::Node* light = engine.find("DirectionalLight");
    ASSERT_NE(light, nullptr);
    // An assertion here, unlike the camera's check, since the next line calls through the pointer.
    ASSERT_NE(light->getComponent<pf::Light>(), nullptr);
    EXPECT_EQ(light->getComponent<pf::Light>()->type(), pf::LightType::Directional);
}

}  // namespace
