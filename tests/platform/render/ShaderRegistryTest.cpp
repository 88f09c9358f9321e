/*
 * Checks which shader names the registry knows and how its two lookups treat an unknown one: find
 * returns null silently, while findOrDefault returns the standard shader and logs the name the
 * first time.
 */
#include "platform/render/ShaderRegistry.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;

TEST(ShaderRegistry, KnowsTheShadersContentUses) {
    const std::vector<std::string> names = {
        "Standard",
        "Standard (Specular setup)",
        "Custom/Standard2Sided",
        "Custom/Standard2SidedSpec",
        "Custom/TransparentVertexLit",
        "Legacy Shaders/Transparent/VertexLit",
        "Unlit/Texture",
        "Unlit/Color",
        "Unlit/Transparent",
        "Skybox/6 Sided",
        "Skybox/Cubemap",
        "Legacy Shaders/Reflective/Specular",
        "Custom/ReflectiveSpecular",
        "FX/Water",
        "Particles/Alpha Blended",
        "Particles/Additive",
        "UI/Default",
        "Sprites/Default",
    };
    pf::ShaderRegistry registry;
    // Comparing sizes makes the list exact, so a shader added to the registry must be added here
    // too.
    EXPECT_EQ(registry.size(), names.size());
    for (const std::string& name : names) {
        const auto shader = registry.find(name);
        // Must be an ASSERT, since the next lines dereference the pointer.
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->name, name);
        EXPECT_FALSE(shader->tag("RenderType").empty()) << name;
    }
    EXPECT_EQ(registry.find("standard"), nullptr);  // names are case-sensitive
}

TEST(ShaderRegistry, UnknownNamesFallBackToStandardLoggedOncePerName) {
    pf::ShaderRegistry registry;
    pf::LogCapture log;
    // This silent miss must not use up the one message that findOrDefault owes for the same name
    // below.
    EXPECT_EQ(registry.find("Custom/Missing"), nullptr);
    EXPECT_EQ(log.lines().size(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(registry.findOrDefault("Custom/Missing"), registry.standard());
    EXPECT_EQ(log.count("Custom/Missing"), 1);
    EXPECT_EQ(registry.findOrDefault("Other/Missing")->name, "Standard");
    EXPECT_EQ(log.count("Other/Missing"), 1);
    EXPECT_EQ(registry.findOrDefault("Unlit/Color")->name, "Unlit/Color");
    // One line for each of the two unknown names; finding a known shader adds none.
    EXPECT_EQ(log.lines().size(), 2u);
}
