/*
 * Checks that WaterRendererFix switches a mesh renderer's material to the "FX/Water" shader once
 * the engine runs, and that a renderer with no material gets none.
 */
#include "contact/WaterRendererFix.h"

#include "contact/WaterBlast.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

TEST(WaterRendererFix, GivesTheRenderersMaterialTheWaterShader) {
    pf::Engine engine;
    engine.setHeadless(true);
    auto& world = engine.addModule<pf::RenderWorld>();
    pf::Node& lake = engine.createNode("Lake");
    auto& renderer = lake.addComponent<pf::MeshRenderer>();
    renderer.setSharedMaterial(std::make_shared<pf::Material>(world.shaders().standard()));
    lake.addComponent<WaterRendererFix>();
    pf::Node& bare = engine.createNode("Bare");
    bare.addComponent<pf::MeshRenderer>();
    bare.addComponent<WaterRendererFix>();
    // Both nodes must be complete before this one frame, as the component does its work in the
    // engine's run and the checks follow at once.
    engine.runFrame(0.02f);
    EXPECT_EQ(renderer.material()->shaderName(), "FX/Water");
    EXPECT_TRUE(bare.getComponent<pf::MeshRenderer>()->sharedMaterials().empty()) << "no material: left alone";
}

}  // namespace
}  // namespace rcsim
