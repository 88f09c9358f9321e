/*
 * Loads a prefab that describes a sky dome and two kinds of water purely as JSON, instantiates it
 * and reads the components' values back. It shows that these component types are known without any
 * registration by the test, and that the water components take their look from a material file
 * named in their fields.
 */
#include "ResourcesFixture.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/ReflectiveWater.h"
#include "platform/render/SkyDome.h"
#include "platform/render/WaterEffect.h"
#include "platform/res/Prefab.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

using PlatformComponentsTest = ResourcesFixture;

TEST_F(PlatformComponentsTest, AFieldCarriesItsSkyDomeAndWaterAsContent) {
    write("meshes/quad.obj", kTwoGroupObj);
    // No shader is named here; the check further down expects the material to come out as
    // Standard.
    write("materials/sand.mat", R"({"colors": {"_Color": [0.8, 0.7, 0.5, 1]}})");
    write("materials/lake.mat", R"({"shader": "FX/Water", "floats": {"_WaveScale": 0.1}})");
    // Water lists sand twice, one material for each of the mesh's two sub-meshes; Daylight Water
    // lists none.
    write("field.prefab", R"({
        "name": "Field",
        "children": [
            {"name": "Sky Dome", "components": [{"type": "SkyDome", "fields": {
                "topColor": [0, 0, 1], "horizonColor": [1, 1, 1], "groundColor": [0.2, 0.2, 0.2],
                "sunColor": [1, 0.9, 0.8], "sunIntensity": 0.8, "sunElevation": 35, "sunAzimuth": 120}}]},
            {"name": "Water", "mesh": "meshes/quad", "materials": ["materials/sand", "materials/sand"],
             "components": [{"type": "WaterEffect", "fields": {"material": "materials/lake", "enabled": false}}]},
            {"name": "Daylight Water", "mesh": "meshes/quad",
             "components": [{"type": "ReflectiveWater", "fields": {"material": "materials/lake"}}]}
        ]
    })");
    const auto field = resources->load<pf::Prefab>("field");
    ASSERT_NE(field, nullptr);
    pf::Node& root = field->instantiate(engine);
    EXPECT_FALSE(log.contains("unknown"));

    const pf::Node* domeNode = root.find("Sky Dome");
    ASSERT_NE(domeNode, nullptr);
    const auto* dome = domeNode->getComponent<pf::SkyDome>();
    ASSERT_NE(dome, nullptr);
    // topColor has three numbers in the file; alpha is filled in as 1.
    EXPECT_EQ(dome->topColor(), pf::Color(0, 0, 1, 1));
    EXPECT_EQ(dome->groundColor(), pf::Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_FLOAT_EQ(dome->sunIntensity(), 0.8f);
    EXPECT_FLOAT_EQ(dome->sunElevation(), 35);
    EXPECT_FLOAT_EQ(dome->sunAzimuth(), 120);

    // The effect is content-switched off: the renderer keeps its own materials until it is enabled.
    pf::Node* water = root.find("Water");
    ASSERT_NE(water, nullptr);
    auto* effect = water->getComponent<pf::WaterEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->showing());
    EXPECT_EQ(water->getComponent<pf::MeshRenderer>()->sharedMaterial()->shaderName(), "Standard");
    // Enabling swaps the renderer's material at once; no frame is run in between.
    effect->setEnabled(true);
    EXPECT_EQ(water->getComponent<pf::MeshRenderer>()->sharedMaterial(), effect->waterMaterial());
    // The water material carries the value set in lake.mat.
    EXPECT_FLOAT_EQ(effect->waterMaterial()->getFloat("_WaveScale"), 0.1f);

    const pf::Node* daylight = root.find("Daylight Water");
    ASSERT_NE(daylight, nullptr);
    const auto* reflective = daylight->getComponent<pf::ReflectiveWater>();
    ASSERT_NE(reflective, nullptr);
    // The node names no renderer material, so this 0.1 can only come from the component's own
    // field.
    EXPECT_FLOAT_EQ(reflective->sharedMaterial()->getFloat("_WaveScale"), 0.1f);
}

}  // namespace
}  // namespace rcsim::test
