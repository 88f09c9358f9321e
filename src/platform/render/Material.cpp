/*
 * Stores a material's properties in a flat list that is searched by id. Setters go through slot,
 * which creates or re-types an entry, while getters go through find and fall back to a default
 * when the entry is missing or of an unsuitable type. Shader defaults are added by the same route,
 * filling only the gaps. Keywords and override tags are kept in lists without duplicates.
 */
#include "platform/render/Material.h"

#include "platform/Assert.h"

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

// Converting a float outside the int range is undefined, hence the clamp: 1e10 gives 2147483520
// and -2.7 gives -2. NaN and both infinities give 0, so an infinity does not saturate.
int truncateToInt(float value) {
    constexpr float kLimit = 2147483520.0f;  // largest float below 2^31
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

Material::Property Material::makeProperty(PropertyId id, PropertyType type) {
    Property property;
    property.id = id;
    property.type = type;
    return property;
}

Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : name_(std::move(name)), shader_(std::move(shader)) {
    // Checked before addShaderDefaults, which dereferences the shader.
    RCSIM_ASSERT(shader_ != nullptr);
    addShaderDefaults();
}

void Material::setShader(std::shared_ptr<const Shader> shader) {
    RCSIM_ASSERT(shader != nullptr);
    shader_ = std::move(shader);
    addShaderDefaults();
}

void Material::addShaderDefaults() {
    for (const ShaderProperty& defaults : shader_->properties) {
        // An existing entry wins even if the new shader declares the id with another type; it then
        // keeps its old type and value. Entries of the previous shader are not removed.
        if (find(defaults.id)) continue;
        Property& property = slot(defaults.id, defaults.type);
        property.color = defaults.color;
        property.number = defaults.number;
        // Number and integer are both filled whatever the type is, so an Int property with default
        // 3.7 starts as 3.
        property.integer = truncateToInt(defaults.number);
    }
}

const Material::Property* Material::find(PropertyId id) const {
    for (const Property& property : properties_) {
        if (property.id == id) return &property;
    }
    return nullptr;
}

// The returned reference points into properties_, so it is valid only until another property is
// added, which may move the vector's storage.
Material::Property& Material::slot(PropertyId id, PropertyType type) {
    auto it = std::find_if(properties_.begin(), properties_.end(), [id](const Property& p) { return p.id == id; });
    if (it == properties_.end()) {
        properties_.push_back(makeProperty(id, type));
        return properties_.back();
    }
    // Re-typing starts from a fresh entry, so nothing of the old value survives. With the same
    // type the other fields stay, which lets setTexture keep the offset and scale, and
    // setTextureOffset keep the texture.
    if (it->type != type) *it = makeProperty(id, type);
    return *it;
}

void Material::setColor(PropertyId id, const Color& value) {
    slot(id, PropertyType::Color).color = value;
}

Color Material::getColor(PropertyId id) const {
    const Property* property = find(id);
    return property && property->type == PropertyType::Color ? property->color : Color();
}

void Material::setFloat(PropertyId id, float value) {
    slot(id, PropertyType::Float).number = value;
}

float Material::getFloat(PropertyId id) const {
    const Property* property = find(id);
    if (!property) return 0.0f;
    if (property->type == PropertyType::Float) return property->number;
    // Integers beyond 2^24 in magnitude may be rounded here, as a float cannot hold them all.
    if (property->type == PropertyType::Int) return static_cast<float>(property->integer);
    return 0.0f;
}

void Material::setInt(PropertyId id, int value) {
    slot(id, PropertyType::Int).integer = value;
}

int Material::getInt(PropertyId id) const {
    const Property* property = find(id);
    if (!property) return 0;
    if (property->type == PropertyType::Int) return property->integer;
    if (property->type == PropertyType::Float) return truncateToInt(property->number);
    return 0;
}

void Material::setTexture(PropertyId id, std::shared_ptr<Texture2D> texture) {
    // A null texture still leaves a Texture property behind, so hasProperty stays true.
    slot(id, PropertyType::Texture).texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::getTexture(PropertyId id) const {
    const Property* property = find(id);
    return property && property->type == PropertyType::Texture ? property->texture : nullptr;
}

void Material::setCubemap(PropertyId id, std::shared_ptr<Cubemap> cubemap) {
    slot(id, PropertyType::Cubemap).cubemap = std::move(cubemap);
}

std::shared_ptr<Cubemap> Material::getCubemap(PropertyId id) const {
    const Property* property = find(id);
    return property && property->type == PropertyType::Cubemap ? property->cubemap : nullptr;
}

void Material::setTextureOffset(PropertyId id, const Vec2& offset) {
    slot(id, PropertyType::Texture).offset = offset;
}

Vec2 Material::getTextureOffset(PropertyId id) const {
    const Property* property = find(id);
    return property && property->type == PropertyType::Texture ? property->offset : Vec2(0.0f, 0.0f);
}

void Material::setTextureScale(PropertyId id, const Vec2& scale) {
    slot(id, PropertyType::Texture).scale = scale;
}

Vec2 Material::getTextureScale(PropertyId id) const {
    const Property* property = find(id);
    // The fallback scale is 1, not 0, so that together with a zero offset the UVs stay unchanged.
    return property && property->type == PropertyType::Texture ? property->scale : Vec2(1.0f, 1.0f);
}

void Material::enableKeyword(std::string_view keyword) {
    // The check keeps each keyword in the list once, so enabling it twice still needs only one
    // disable.
    if (!isKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [keyword](const std::string& k) { return k == keyword; });
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::setRenderQueue(int queue) {
    // Every negative value is stored as -1, the mark for the shader's queue; 0 counts as a queue
    // of its own because renderQueue() tests for >= 0.
    renderQueue_ = queue < 0 ? -1 : std::min(queue, renderqueue::kMax);
}

void Material::setOverrideTag(std::string_view tag, std::string_view value) {
    // The old entry goes first, so a tag has at most one override, and an empty value simply adds
    // nothing back.
    std::erase_if(overrideTags_, [tag](const auto& entry) { return entry.first == tag; });
    if (!value.empty()) overrideTags_.emplace_back(tag, value);
}

std::string Material::getTag(std::string_view tag, std::string_view defaultValue) const {
    for (const auto& [key, value] : overrideTags_) {
        if (key == tag) return value;
    }
    // An empty shader tag counts as absent and gives way to defaultValue. The result is copied
    // into a string, so the caller does not depend on the life of the shader or the argument.
    const std::string_view fromShader = shader_->tag(tag);
    return std::string(fromShader.empty() ? defaultValue : fromShader);
}

}  // namespace rcsim::platform
