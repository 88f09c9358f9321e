/*
 * Builds the table of shader records that materials are created from and answers lookups by name.
 * Small helpers assemble each record from property defaults, a queue and a render type, and the
 * constructor adds them all before it looks up the default one. After that the table does not
 * change: find() reports an unknown name as null, while findOrDefault() replaces it with the
 * default shader and remembers the name so that it warns once. Records are shared and const, so
 * every material of a shader sees the same defaults.
 */
#include "platform/render/ShaderRegistry.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <initializer_list>

namespace rcsim::platform {

namespace {

// The id is hashed before the name is moved into the result, since a moved-from string can no
// longer be relied on to hold its text. The other property helpers keep the same order.
ShaderProperty color(std::string name, const Color& value) {
    const PropertyId id = PropertyId::of(name);
    return {std::move(name), id, PropertyType::Color, value, 0.0f};
}

ShaderProperty number(std::string name, float value) {
    const PropertyId id = PropertyId::of(name);
    return {std::move(name), id, PropertyType::Float, Color(), value};
}

// Textures have no default value, so the colour and number are only fillers.
ShaderProperty texture(std::string name) {
    const PropertyId id = PropertyId::of(name);
    return {std::move(name), id, PropertyType::Texture, Color(), 0.0f};
}

ShaderProperty cubemap(std::string name) {
    const PropertyId id = PropertyId::of(name);
    return {std::move(name), id, PropertyType::Cubemap, Color(), 0.0f};
}

// The render type becomes the record's single tag, under the key "RenderType". The properties are
// copied, as the elements of an initializer list are const.
Shader shader(std::string name, int queue, std::string renderType, std::initializer_list<ShaderProperty> properties) {
    return {std::move(name), queue, {{"RenderType", std::move(renderType)}}, properties};
}

/// The physically based shaders: metallic or specular workflow.
Shader standardShader(std::string name, bool specularSetup) {
    Shader result = shader(std::move(name), renderqueue::kGeometry, "Opaque",
                           {color("_Color", Color::white()), texture("_MainTex"), number("_Cutoff", 0.5f),
                            number("_Glossiness", 0.5f), number("_BumpScale", 1.0f), texture("_BumpMap"),
                            color("_EmissionColor", Color::black()), texture("_EmissionMap"), number("_Mode", 0.0f)});
    // Nine shared properties come first, then two for the chosen workflow, so both variants end
    // with eleven. A material finds either the specular pair or the metallic pair here, never
    // both.
    if (specularSetup) {
        result.properties.push_back(color("_SpecColor", Color(0.2f, 0.2f, 0.2f, 1.0f)));
        result.properties.push_back(texture("_SpecGlossMap"));
    } else {
        result.properties.push_back(number("_Metallic", 0.0f));
        result.properties.push_back(texture("_MetallicGlossMap"));
    }
    return result;
}

Shader vertexLitTransparent(std::string name) {
    return shader(std::move(name), renderqueue::kTransparent, "Transparent",
                  {color("_Color", Color::white()), color("_SpecColor", Color::white()),
                   color("_Emission", Color::black()), number("_Shininess", 0.7f), texture("_MainTex")});
}

// The texture properties follow the three shared ones: "Skybox/6 Sided" ends with 3 + 6 = 9
// properties and "Skybox/Cubemap" with 3 + 1 = 4.
Shader skybox(std::string name, std::initializer_list<ShaderProperty> faces) {
    Shader result =
        shader(std::move(name), renderqueue::kBackground, "Background",
               {color("_Tint", Color(0.5f, 0.5f, 0.5f, 0.5f)), number("_Exposure", 1.0f), number("_Rotation", 0.0f)});
    result.properties.insert(result.properties.end(), faces);
    return result;
}

Shader reflectiveSpecular(std::string name) {
    return shader(std::move(name), renderqueue::kGeometry, "Opaque",
                  {color("_Color", Color::white()), color("_SpecColor", Color::grey()), number("_Shininess", 0.078125f),
                   color("_ReflectColor", Color(1.0f, 1.0f, 1.0f, 0.5f)), texture("_MainTex"), cubemap("_Cube")});
}

Shader particles(std::string name) {
    return shader(std::move(name), renderqueue::kTransparent, "Transparent",
                  {color("_TintColor", Color(0.5f, 0.5f, 0.5f, 0.5f)), texture("_MainTex"), number("_InvFade", 1.0f)});
}

}  // namespace

// Names that differ only in prefix or sidedness share a helper and so get the same defaults; a
// change in a helper reaches all of its names.
ShaderRegistry::ShaderRegistry() {
    add(standardShader("Standard", false));
    add(standardShader("Standard (Specular setup)", true));
    add(standardShader("Custom/Standard2Sided", false));
    add(standardShader("Custom/Standard2SidedSpec", true));
    add(vertexLitTransparent("Custom/TransparentVertexLit"));
    add(vertexLitTransparent("Legacy Shaders/Transparent/VertexLit"));
    add(shader("Unlit/Texture", renderqueue::kGeometry, "Opaque", {texture("_MainTex")}));
    add(shader("Unlit/Color", renderqueue::kGeometry, "Opaque", {color("_Color", Color::white())}));
    add(shader("Unlit/Transparent", renderqueue::kTransparent, "Transparent", {texture("_MainTex")}));
    add(skybox("Skybox/6 Sided", {texture("_FrontTex"), texture("_BackTex"), texture("_LeftTex"), texture("_RightTex"),
                                  texture("_UpTex"), texture("_DownTex")}));
    add(skybox("Skybox/Cubemap", {cubemap("_Tex")}));
    add(reflectiveSpecular("Legacy Shaders/Reflective/Specular"));
    add(reflectiveSpecular("Custom/ReflectiveSpecular"));
    // ReflectiveWater asks for this shader by name; if the name changed here, its material would
    // fall back to the default shader. It sits in the geometry queue, so it counts as opaque and
    // not as transparent.
    add(shader("FX/Water", renderqueue::kGeometry, "Opaque",
               {number("_WaveScale", 0.063f), number("_ReflDistort", 0.44f), number("_RefrDistort", 0.4f),
                color("_RefrColor", Color(0.34f, 0.85f, 0.92f, 1.0f)),
                color("_HorizonColor", Color(0.172f, 0.463f, 0.435f, 1.0f)), texture("_Fresnel"), texture("_BumpMap"),
                texture("_ReflectiveColor"), texture("_ReflectionTex"), texture("_RefractionTex")}));
    add(particles("Particles/Alpha Blended"));
    add(particles("Particles/Additive"));
    add(shader("UI/Default", renderqueue::kTransparent, "Transparent",
               {texture("_MainTex"), color("_Color", Color::white())}));
    add(shader("Sprites/Default", renderqueue::kTransparent, "Transparent",
               {texture("_MainTex"), color("_Color", Color::white())}));
    // This must follow the add() calls, and one of them must use the name in kDefaultShader:
    // findOrDefault() returns this pointer without checking it.
    standard_ = find(kDefaultShader);
    RCSIM_ASSERT(standard_ != nullptr);
}

// The key is copied out first because the record itself is moved in the same call. Emplacing keeps
// an existing entry, so a second record with the same name would be dropped silently.
void ShaderRegistry::add(Shader shader) {
    std::string name = shader.name;
    shaders_.emplace(std::move(name), std::make_shared<const Shader>(std::move(shader)));
}

std::shared_ptr<const Shader> ShaderRegistry::find(std::string_view name) const {
    const auto it = shaders_.find(name);
    return it == shaders_.end() ? nullptr : it->second;
}

// Inserting into the set succeeds only the first time, which limits the log to one warning per
// name: two requests for an unknown "Foo" both return the default, but only the first one logs.
// Recording the name is why this lookup is not const.
std::shared_ptr<const Shader> ShaderRegistry::findOrDefault(std::string_view name) {
    if (auto shader = find(name)) return shader;
    if (reportedUnknown_.emplace(name).second) {
        Log::warning("ShaderRegistry: unknown shader '" + std::string(name) + "', using " +
                     std::string(kDefaultShader));
    }
    return standard_;
}

}  // namespace rcsim::platform
