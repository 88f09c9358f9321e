/*
 * Builds a Material from a parsed JSON document and keeps whatever part of it is usable. A Reader
 * first settles the name and the shader, which the Material's constructor needs, then passes each
 * top-level member to readEntry, which picks a handler by key. Values go through check, which runs
 * a jsonvalue reader and logs a mismatch with its JSON pointer, so the setters receive just values
 * that were read successfully. Textures and cube maps are also loaded through the AssetLibrary.
 * Once the document is known to be an object, a bad entry costs that entry and not the material.
 */
#include "platform/res/MaterialReader.h"

#include "platform/io/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/res/AssetLibrary.h"

#include <nlohmann/json.hpp>

#include <type_traits>

namespace rcsim::platform {

namespace {

using jsonvalue::Json;
using jsonvalue::pointerTo;

class Reader {
public:
    Reader(std::string_view source, ShaderRegistry& shaders, AssetLibrary& assets)
        : source_(source), shaders_(shaders), assets_(assets) {}

    std::shared_ptr<Material> read(const Json& document, std::string defaultName) {
        if (!document.is_object()) {
            Log::error(std::string(source_) + ": a material must be a JSON object");
            return nullptr;
        }
        // Name and shader are looked up ahead of the general loop, so their place in the document
        // does not matter. If one has the wrong type, check warns and the default set here stays.
        std::string name = std::move(defaultName);
        if (const auto found = document.find("name"); found != document.end())
            if (auto text = check(jsonvalue::readString, *found, "/name")) name = std::move(*text);
        std::string shaderName(ShaderRegistry::kDefaultShader);
        if (const auto found = document.find("shader"); found != document.end())
            if (auto text = check(jsonvalue::readString, *found, "/shader")) shaderName = std::move(*text);
        auto material = std::make_shared<Material>(shaders_.findOrDefault(shaderName), std::move(name));
        for (const auto& [key, value] : document.items()) readEntry(*material, key, value);
        return material;
    }

private:
    void warn(std::string_view pointer, std::string_view message) const {
        Log::warning(std::string(source_) + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message));
    }

    // Runs one of the jsonvalue readers and turns its error text into a warning at pointer. The
    // result has the reader's own optional type, so callers can test and use it in one if
    // statement.
    template <class ReadFn>
    std::invoke_result_t<ReadFn, const Json&, std::string&> check(ReadFn readValue, const Json& value,
                                                                  std::string_view pointer) const {
        std::string error;
        auto result = readValue(value, error);
        if (!result) warn(pointer, error);
        return result;
    }

    /// Calls apply(name, value, pointer) for each member of the object at key.
    template <class Apply>
    void forEachMember(const Json& object, std::string_view key, Apply apply) const {
        const std::string pointer = pointerTo("", key);
        if (!object.is_object()) {
            warn(pointer, "expected an object");
            return;
        }
        // Each member gets its own pointer, such as "/floats/_Glossiness", so a warning from apply
        // names the exact entry and the loop continues with the next one.
        for (const auto& [name, value] : object.items()) apply(name, value, pointerTo(pointer, name));
    }

    void readEntry(Material& material, const std::string& key, const Json& value) {
        // Already handled in read; without this line both would reach the last branch and be
        // reported as unknown keys.
        if (key == "name" || key == "shader") return;
        if (key == "colors") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                if (auto color = check(jsonvalue::readColor, item, at)) material.setColor(name, *color);
            });
        } else if (key == "floats") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                if (auto number = check(jsonvalue::readFloat, item, at)) material.setFloat(name, *number);
            });
        } else if (key == "ints") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                if (auto number = check(jsonvalue::readInt, item, at)) material.setInt(name, *number);
            });
        } else if (key == "textures") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                readTexture(material, name, item, at);
            });
        } else if (key == "cubemaps") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                if (auto path = check(jsonvalue::readString, item, at)) setCubemap(material, name, *path, at);
            });
        } else if (key == "keywords") {
            // The list is taken whole or not at all: readStringList refuses it if one item is not
            // a string, and then no keyword is enabled. The object-valued keys differ, as they
            // lose just the bad member.
            if (auto keywords = check(jsonvalue::readStringList, value, "/keywords"))
                for (const std::string& keyword : *keywords) material.enableKeyword(keyword);
        } else if (key == "renderQueue") {
            if (auto queue = check(jsonvalue::readInt, value, "/renderQueue")) material.setRenderQueue(*queue);
        } else if (key == "tags") {
            forEachMember(value, key, [&](const std::string& name, const Json& item, const std::string& at) {
                if (auto text = check(jsonvalue::readString, item, at)) material.setOverrideTag(name, *text);
            });
        } else {
            warn(pointerTo("", key), "unknown key \"" + key + "\"");
        }
    }

    // Accepts the short form, a path alone, and the object form. In the object form the keys are
    // applied independently, so offset and scale are set even when the texture is absent or cannot
    // be loaded.
    void readTexture(Material& material, const std::string& name, const Json& item, const std::string& at) {
        if (item.is_string()) {
            setTexture(material, name, item.get<std::string>(), at);
            return;
        }
        if (!item.is_object()) {
            warn(at, "expected a texture path or an object with \"texture\", \"offset\", \"scale\"");
            return;
        }
        for (const auto& [key, value] : item.items()) {
            // Warnings inside the object form point one level deeper, for example at
            // "/textures/_DetailTex/offset", while the short form reports at the texture's own
            // entry.
            const std::string keyAt = pointerTo(at, key);
            if (key == "texture") {
                if (auto path = check(jsonvalue::readString, value, keyAt)) setTexture(material, name, *path, keyAt);
            } else if (key == "offset") {
                if (auto offset = check(jsonvalue::readVec2, value, keyAt)) material.setTextureOffset(name, *offset);
            } else if (key == "scale") {
                if (auto scale = check(jsonvalue::readVec2, value, keyAt)) material.setTextureScale(name, *scale);
            } else {
                warn(keyAt, "unknown key \"" + key + "\"");
            }
        }
    }

    // On a failed load the material's setter is not called, so the property stays as it was.
    void setTexture(Material& material, const std::string& name, const std::string& path, const std::string& at) {
        if (auto texture = assets_.load<Texture2D>(path))
            material.setTexture(name, std::move(texture));
        else
            warn(at, "cannot load texture \"" + path + "\"");
    }

    // Loads as a Cubemap, not as a Texture2D, so the path must name a cube map resource. Failure
    // is handled as in setTexture: a warning, and the property is left alone.
    void setCubemap(Material& material, const std::string& name, const std::string& path, const std::string& at) {
        if (auto cubemap = assets_.load<Cubemap>(path))
            material.setCubemap(name, std::move(cubemap));
        else
            warn(at, "cannot load cube map \"" + path + "\"");
    }

    // The view and both references are borrowed from the caller for the single call that creates
    // this Reader.
    std::string_view source_;
    ShaderRegistry& shaders_;
    AssetLibrary& assets_;
};

}  // namespace

std::shared_ptr<Material> MaterialReader::read(const jsonvalue::Json& document, std::string_view source,
                                               std::string defaultName, ShaderRegistry& shaders, AssetLibrary& assets) {
    return Reader(source, shaders, assets).read(document, std::move(defaultName));
}

}  // namespace rcsim::platform
