/*
 * Checks materials as sets of named, typed properties laid over a shader. The shader supplies the
 * defaults, the render queue and the tags, and the material can override each of them. The tests
 * follow this layering through reads of the wrong type, copies and shader changes, where values
 * already set must survive.
 */
#include "platform/render/Material.h"

#include "platform/render/ShaderRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pf = rcsim::platform;

namespace {

class MaterialTest : public testing::Test {
protected:
    // Declared before the material, whose initialiser looks up its shader here.
    pf::ShaderRegistry shaders;
    pf::Material standard{shaders.find("Standard"), "paint"};
};

}  // namespace

TEST_F(MaterialTest, StartsWithTheShaderDefaults) {
    EXPECT_EQ(standard.shaderName(), "Standard");
    EXPECT_EQ(standard.name(), "paint");
    EXPECT_TRUE(standard.hasProperty("_Color"));
    EXPECT_TRUE(standard.hasProperty("_MainTex"));
    EXPECT_FALSE(standard.hasProperty("_Cube"));
    EXPECT_EQ(standard.color(), pf::Color::white());
    EXPECT_FLOAT_EQ(standard.getFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(standard.mainTexture(), nullptr);
    EXPECT_EQ(standard.getTextureScale("_MainTex"), pf::Vec2(1, 1));
}

TEST_F(MaterialTest, PropertiesOfEachType) {
    auto texture = pf::Texture2D::create(2, 2);
    auto cube = pf::Cubemap::create(2);
    // A setter creates a property that the material did not have: "_Cube", for one, is missing
    // from a new Standard material.
    standard.setColor("_Tint", pf::Color(0.1f, 0.2f, 0.3f, 0.4f));
    standard.setFloat("_Shininess", 0.25f);
    standard.setInt("_Stencil", 16777217);  // 2^24 + 1: not representable as a float
    standard.setTexture("_DetailTex", texture);
    standard.setCubemap("_Cube", cube);
    standard.setTextureOffset("_DetailTex", {0.5f, 0.25f});
    standard.setTextureScale("_DetailTex", {2, 3});

    EXPECT_EQ(standard.getColor("_Tint"), pf::Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(standard.getFloat("_Shininess"), 0.25f);
    EXPECT_EQ(standard.getInt("_Stencil"), 16777217);
    // The same texture object comes back, not a copy with equal pixels.
    EXPECT_EQ(standard.getTexture("_DetailTex"), texture);
    EXPECT_EQ(standard.getCubemap("_Cube"), cube);
    EXPECT_EQ(standard.getTextureOffset("_DetailTex"), pf::Vec2(0.5f, 0.25f));
    EXPECT_EQ(standard.getTextureScale("_DetailTex"), pf::Vec2(2, 3));
    // Ids and names reach the same property.
    const pf::PropertyId tint = pf::Material::propertyId("_Tint");
    EXPECT_EQ(standard.getColor(tint), standard.getColor("_Tint"));
    EXPECT_TRUE(standard.hasProperty(tint));
}

TEST_F(MaterialTest, MismatchedAndMissingReads) {
    standard.setFloat("_Level", -2.75f);
    standard.setInt("_Count", 7);
    // Converting an out-of-range float to int is undefined in C++, so the read has to limit the
    // value first. The expected 2147483520 is 2^31 − 128, the largest float below 2^31.
    standard.setFloat("_Huge", 1e20f);
    standard.setFloat("_NaN", std::numeric_limits<float>::quiet_NaN());
    struct Row {
        const char* what;
        float asFloat;
        int asInt;
        const char* name;
    };
    const std::vector<Row> rows = {
        {"float read as int truncates towards zero", -2.75f, -2, "_Level"},
        {"int read as float", 7.0f, 7, "_Count"},
        {"huge float saturates", 1e20f, 2147483520, "_Huge"},
        {"colour is not a number", 0.0f, 0, "_Color"},
        {"missing", 0.0f, 0, "_Missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FLOAT_EQ(standard.getFloat(row.name), row.asFloat);
        EXPECT_EQ(standard.getInt(row.name), row.asInt);
    }
    // NaN has no nearest integer, so it reads as 0 and not as one of the limits.
    EXPECT_EQ(standard.getInt("_NaN"), 0);
    // A read of the wrong type gives the same default as a missing property, and it leaves the
    // stored value alone.
    EXPECT_EQ(standard.getColor("_Level"), pf::Color());
    EXPECT_EQ(standard.getTexture("_Color"), nullptr);
    // A setter of another type replaces the property.
    standard.setFloat("_Color", 3.0f);
    EXPECT_EQ(standard.getColor("_Color"), pf::Color());
    EXPECT_FLOAT_EQ(standard.getFloat("_Color"), 3.0f);
}

TEST_F(MaterialTest, Keywords) {
    standard.enableKeyword("_EMISSION");
    standard.enableKeyword("_EMISSION");
    standard.enableKeyword("_ALPHATEST_ON");
    // Enabling a keyword twice counts once, so there are two and not three.
    EXPECT_EQ(standard.keywords().size(), 2u);
    standard.disableKeyword("_EMISSION");
    // Disabling a keyword that was never enabled has no effect.
    standard.disableKeyword("_NOT_ENABLED");
    EXPECT_FALSE(standard.isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(standard.isKeywordEnabled("_ALPHATEST_ON"));
}

TEST_F(MaterialTest, CopiesAreIndependent) {
    auto texture = pf::Texture2D::create(1, 1);
    standard.setMainTexture(texture);
    standard.enableKeyword("_EMISSION");
    // Every kind of state is changed on the copy below: a property, a texture offset, a keyword,
    // the queue, a tag and the name. State shared by mistake would show up in the original.
    const auto copy = standard.clone();
    copy->setColor(pf::Color::red());
    copy->setTextureOffset("_MainTex", {1, 1});
    copy->disableKeyword("_EMISSION");
    copy->setRenderQueue(3000);
    copy->setOverrideTag("RenderType", "Transparent");
    copy->setName("paint (copy)");

    EXPECT_EQ(standard.color(), pf::Color::white());
    EXPECT_EQ(standard.getTextureOffset("_MainTex"), pf::Vec2(0, 0));
    EXPECT_TRUE(standard.isKeywordEnabled("_EMISSION"));
    // This is the queue of the Standard shader, as the original never had one set.
    EXPECT_EQ(standard.renderQueue(), 2000);
    EXPECT_EQ(standard.getTag("RenderType"), "Opaque");
    EXPECT_EQ(standard.name(), "paint");
    // Textures are shared, not copied.
    EXPECT_EQ(copy->mainTexture(), texture);
}

TEST_F(MaterialTest, RenderQueueDefaultsFromTheShader) {
    struct Row {
        const char* shader;
        int queue;
    };
    const std::vector<Row> rows = {
        {"Standard", 2000},          {"Custom/TransparentVertexLit", 3000},
        {"Unlit/Transparent", 3000}, {"Unlit/Color", 2000},
        {"Skybox/6 Sided", 1000},    {"Particles/Additive", 3000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shader);
        // No queue is set on the new material, so the value read is the shader's own.
        pf::Material material(shaders.find(row.shader));
        EXPECT_EQ(material.renderQueue(), row.queue);
    }
    standard.setRenderQueue(pf::renderqueue::kAlphaTest);
    EXPECT_EQ(standard.renderQueue(), 2450);
    standard.setRenderQueue(99999);
    // Values above the maximum are clamped, not refused.
    EXPECT_EQ(standard.renderQueue(), pf::renderqueue::kMax);
    // -1: back to the shader's queue, which then follows a shader change.
    standard.setRenderQueue(-1);
    standard.setShader(shaders.find("Unlit/Transparent"));
    EXPECT_EQ(standard.renderQueue(), 3000);
}

TEST_F(MaterialTest, ShaderChangeKeepsValuesAndAddsDefaults) {
    standard.setColor(pf::Color::blue());
    standard.setShader(shaders.find("Legacy Shaders/Reflective/Specular"));
    EXPECT_EQ(standard.shaderName(), "Legacy Shaders/Reflective/Specular");
    EXPECT_EQ(standard.color(), pf::Color::blue());
    EXPECT_TRUE(standard.hasProperty("_Cube"));
    // Nothing in this test set "_Shininess", so the value can only be a default added by the new
    // shader. 0.078125 is 10 / 128.
    EXPECT_FLOAT_EQ(standard.getFloat("_Shininess"), 0.078125f);
    EXPECT_TRUE(standard.hasProperty("_Glossiness"));  // set before, kept
}

TEST_F(MaterialTest, TagsOverrideTheShader) {
    EXPECT_EQ(standard.getTag("RenderType"), "Opaque");
    // The fallback is returned when neither the material nor its shader has the tag.
    EXPECT_EQ(standard.getTag("Missing", "fallback"), "fallback");
    // The override hides the shader's tag without changing it, which is why "Opaque" can come back
    // at the end.
    standard.setOverrideTag("RenderType", "Transparent");
    EXPECT_EQ(standard.getTag("RenderType"), "Transparent");
    standard.setOverrideTag("RenderType", "");
    EXPECT_EQ(standard.getTag("RenderType"), "Opaque");
}
