#include "platform/render/WaterEffect.h"

#include "platform/io/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ReflectiveWater.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace pf = rcsim::platform;

namespace {

class WaterEffectTest : public testing::Test {
protected:
    pf::Engine engine;
    pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
    std::shared_ptr<pf::Material> sand = std::make_shared<pf::Material>(world.shaders().find("Standard"), "Sand");
    std::shared_ptr<pf::Material> rock = std::make_shared<pf::Material>(world.shaders().find("Standard"), "Rock");

    /// A water object: a renderer with the field's own two materials.
    pf::Node& waterObject() {
        pf::Node& node = engine.createNode("Water");
        node.addComponent<pf::MeshRenderer>().setSharedMaterials({sand, rock});
        return node;
    }
    static std::string shaderOfSlot(const pf::Node& node, std::size_t slot) {
        const auto& materials = node.getComponent<pf::MeshRenderer>()->sharedMaterials();
        return slot < materials.size() && materials[slot] ? materials[slot]->shaderName() : "(none)";
    }
};

TEST_F(WaterEffectTest, SwitchedOnTheRendererDrawsWaterAndOffItsOwnMaterials) {
    pf::Node& node = waterObject();
    auto& effect = node.addComponent<pf::WaterEffect>();
    EXPECT_TRUE(effect.showing());
    EXPECT_EQ(shaderOfSlot(node, 0), "FX/Water");
    EXPECT_EQ(shaderOfSlot(node, 1), "FX/Water");

    effect.setEnabled(false);
    EXPECT_FALSE(effect.showing());
    const auto& own = node.getComponent<pf::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], sand);
    EXPECT_EQ(own[1], rock);

    // On again, then off and on by its node: water again, the same material as before.
    const auto water = effect.waterMaterial();
    effect.setEnabled(true);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials()[0], water);
    node.setActive(false);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials()[0], sand);
    node.setActive(true);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials()[0], water);
}

TEST_F(WaterEffectTest, AMaterialSetWhileOnIsShownAtOnce) {
    pf::Node& node = waterObject();
    auto& effect = node.addComponent<pf::WaterEffect>();
    auto lake = std::make_shared<pf::Material>(world.shaders().find("FX/Water"), "Lake");
    effect.setWaterMaterial(lake);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials()[1], lake);
    effect.setEnabled(false);
    EXPECT_EQ(node.getComponent<pf::MeshRenderer>()->sharedMaterials()[1], rock);
}

TEST_F(WaterEffectTest, ACloneOfShowingWaterGivesBackTheOwnMaterialsWhenOff) {
    pf::Node& node = waterObject();
    node.addComponent<pf::WaterEffect>();
    pf::Node& copy = engine.instantiate(node);
    auto* copiedEffect = copy.getComponent<pf::WaterEffect>();
    ASSERT_NE(copiedEffect, nullptr);
    EXPECT_TRUE(copiedEffect->showing());
    EXPECT_EQ(shaderOfSlot(copy, 0), "FX/Water");
    copiedEffect->setEnabled(false);
    EXPECT_EQ(copy.getComponent<pf::MeshRenderer>()->sharedMaterials()[0], sand);
    EXPECT_EQ(shaderOfSlot(node, 0), "FX/Water");  // the original is untouched
}

TEST_F(WaterEffectTest, WithoutARendererItSaysSoOnceAndShowsNothing) {
    pf::LogCapture log;
    pf::Node& node = engine.createNode("Bare");
    auto& effect = node.addComponent<pf::WaterEffect>();
    effect.setEnabled(false);
    effect.setEnabled(true);
    EXPECT_FALSE(effect.showing());
    EXPECT_EQ(log.count("has no MeshRenderer"), 1);
}

TEST_F(WaterEffectTest, ReflectiveWaterDrawsWaterUnlessGivenAMaterial) {
    pf::Node& lake = engine.createNode("Daylight Water");
    auto& water = lake.addComponent<pf::ReflectiveWater>();
    ASSERT_NE(water.sharedMaterial(), nullptr);
    EXPECT_EQ(water.sharedMaterial()->shaderName(), "FX/Water");
    water.setSharedMaterial(sand);
    EXPECT_EQ(water.sharedMaterial(), sand);
    // It is one of the world's renderers, so switching it off hides the water.
    bool listed = false;
    for (const auto& renderer : world.renderers()) listed = listed || renderer.get() == &water;
    EXPECT_TRUE(listed);
    EXPECT_EQ(lake.getComponent<pf::MeshRenderer>(), &water);
}

}  // namespace
