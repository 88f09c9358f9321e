#pragma once
// A material: a shader plus named properties (colour, float, int, texture,
// cube map, and each texture's offset and scale), keywords, render queue and
// tags. A new material starts with its shader's property defaults. Copying a
// material (copy constructor or clone()) gives an independent instance whose
// textures are still shared. Properties are found by PropertyId; the string
// overloads hash the name on each call, so keep ids in per-frame code.

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/Cubemap.h"
#include "platform/render/PropertyId.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

class Material {
public:
    /// shader must not be null (take it from the ShaderRegistry).
    explicit Material(std::shared_ptr<const Shader> shader, std::string name = {});

    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    static constexpr PropertyId propertyId(std::string_view name) { return PropertyId::of(name); }
    static constexpr PropertyId kColor = PropertyId::of("_Color");
    static constexpr PropertyId kMainTex = PropertyId::of("_MainTex");

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    const std::string& shaderName() const { return shader_->name; }
    /// Switches shader (not null); properties already set keep their values, the new shader's others are added.
    void setShader(std::shared_ptr<const Shader> shader);

    /// True for properties of the shader and for any property set on this material.
    bool hasProperty(PropertyId id) const { return find(id) != nullptr; }
    bool hasProperty(std::string_view name) const { return hasProperty(propertyId(name)); }

    // Getters of a missing property return transparent black, 0, null, offset (0, 0) and scale (1, 1).
    // Float and Int properties read as each other (a Float read as Int truncates towards zero, saturating);
    // other type mismatches read
    // as missing. A setter replaces the property whatever its previous type.
    void setColor(PropertyId id, const Color& value);
    void setColor(std::string_view name, const Color& value) { setColor(propertyId(name), value); }
    Color getColor(PropertyId id) const;
    Color getColor(std::string_view name) const { return getColor(propertyId(name)); }
    void setFloat(PropertyId id, float value);
    void setFloat(std::string_view name, float value) { setFloat(propertyId(name), value); }
    float getFloat(PropertyId id) const;
    float getFloat(std::string_view name) const { return getFloat(propertyId(name)); }
    void setInt(PropertyId id, int value);
    void setInt(std::string_view name, int value) { setInt(propertyId(name), value); }
    int getInt(PropertyId id) const;
    int getInt(std::string_view name) const { return getInt(propertyId(name)); }
    void setTexture(PropertyId id, std::shared_ptr<Texture2D> texture);
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
        setTexture(propertyId(name), std::move(texture));
    }
    std::shared_ptr<Texture2D> getTexture(PropertyId id) const;
    std::shared_ptr<Texture2D> getTexture(std::string_view name) const { return getTexture(propertyId(name)); }
    void setCubemap(PropertyId id, std::shared_ptr<Cubemap> cubemap);
    void setCubemap(std::string_view name, std::shared_ptr<Cubemap> cubemap) {
        setCubemap(propertyId(name), std::move(cubemap));
    }
    std::shared_ptr<Cubemap> getCubemap(PropertyId id) const;
    std::shared_ptr<Cubemap> getCubemap(std::string_view name) const { return getCubemap(propertyId(name)); }
    /// Offset and scale of a texture's UVs (uv' = uv · scale + offset); setting them on a property that is
    /// not a texture makes it a texture property without a texture.
    void setTextureOffset(PropertyId id, const Vec2& offset);
    void setTextureOffset(std::string_view name, const Vec2& offset) { setTextureOffset(propertyId(name), offset); }
    Vec2 getTextureOffset(PropertyId id) const;
    Vec2 getTextureOffset(std::string_view name) const { return getTextureOffset(propertyId(name)); }
    void setTextureScale(PropertyId id, const Vec2& scale);
    void setTextureScale(std::string_view name, const Vec2& scale) { setTextureScale(propertyId(name), scale); }
    Vec2 getTextureScale(PropertyId id) const;
    Vec2 getTextureScale(std::string_view name) const { return getTextureScale(propertyId(name)); }

    /// "_Color".
    Color color() const { return getColor(kColor); }
    void setColor(const Color& value) { setColor(kColor, value); }
    /// "_MainTex".
    std::shared_ptr<Texture2D> mainTexture() const { return getTexture(kMainTex); }
    void setMainTexture(std::shared_ptr<Texture2D> texture) { setTexture(kMainTex, std::move(texture)); }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& keywords() const { return keywords_; }

    /// The queue set on this material, or the shader's when none is (-1).
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
    /// -1 (any negative value) returns to the shader's queue; others are clamped to renderqueue::kMax.
    void setRenderQueue(int queue);

    /// Overrides a shader tag for this material; an empty value removes the override.
    void setOverrideTag(std::string_view tag, std::string_view value);
    /// The override, else the shader's tag, else defaultValue.
    std::string getTag(std::string_view tag, std::string_view defaultValue = {}) const;

private:
    struct Property {
        PropertyId id;
        PropertyType type = PropertyType::Float;
        Color color;
        float number = 0.0f;
        int integer = 0;
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<Cubemap> cubemap;
        Vec2 offset{0.0f, 0.0f};
        Vec2 scale{1.0f, 1.0f};
    };

    static Property makeProperty(PropertyId id, PropertyType type);
    const Property* find(PropertyId id) const;
    /// The property, created or re-typed to `type` (a texture property keeps its offset and scale).
    Property& slot(PropertyId id, PropertyType type);
    void addShaderDefaults();

    std::string name_;
    std::shared_ptr<const Shader> shader_;
    std::vector<Property> properties_;
    std::vector<std::string> keywords_;
    int renderQueue_ = -1;
    std::vector<std::pair<std::string, std::string>> overrideTags_;
};

}  // namespace rcsim::platform
