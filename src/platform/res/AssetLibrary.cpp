/*
 * Turns a path or file name into a decoded asset shared through the cache. load() picks a file by
 * trying extensions and hands it to loadFile(), which checks the cache, the extension and the
 * cycle guard, then reads the bytes and passes them to decode(). The readers for prefabs,
 * materials and cube maps are given the library itself, so their references can re-enter load()
 * while the outer file is still on loading_.
 */
#include "platform/res/AssetLibrary.h"

#include "platform/io/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Cubemap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/CubemapReader.h"
#include "platform/res/JsonValues.h"
#include "platform/res/MaterialReader.h"
#include "platform/res/ObjMeshReader.h"
#include "platform/res/PhysicsMaterialReader.h"
#include "platform/res/Prefab.h"
#include "platform/res/PrefabReader.h"
#include "platform/res/TextAsset.h"
#include "platform/scene/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace rcsim::platform {

namespace {

/// The file name without folder and extension.
std::string stemOf(const std::string& file) {
    // Drops the last extension only: "sky/noon.day.png" gives "noon.day".
    return std::filesystem::path(file).stem().string();
}

/// Pops the cycle guard's entry however decoding ends.
class LoadingScope {
public:
    // Scopes nest like the recursive loads that create them, so pop_back() in the destructor
    // removes the entry pushed here.
    LoadingScope(std::vector<std::pair<AssetType, std::string>>& loading, std::pair<AssetType, std::string> key)
        : loading_(loading) {
        loading_.push_back(std::move(key));
    }
    ~LoadingScope() { loading_.pop_back(); }
    // A copy would pop a second entry that it never pushed.
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    std::vector<std::pair<AssetType, std::string>>& loading_;
};

}  // namespace

AssetLibrary::AssetLibrary(std::unique_ptr<AssetSource> source, Engine& engine, const ComponentRegistry& components)
    : source_(std::move(source)), engine_(engine), components_(components) {}

std::shared_ptr<void> AssetLibrary::load(AssetType type, std::string_view path) {
    const std::optional<std::string> stem = AssetSource::normalise(path);
    if (!stem) {
        Log::warning("no " + std::string(assetTypeName(type)) + " loaded for a refused path");
        return nullptr;
    }
    // Comes before the cache lookup, so after closeSource() even a cached asset is refused.
    if (!source_) {
        Log::warning("cannot load " + std::string(assetTypeName(type)) + " \"" + *stem + "\": the source is closed");
        return nullptr;
    }
    // The first extension with a cached or existing file decides. With both sky.png and sky.jpg
    // present, the texture "sky" is sky.png; if that file is bad the result is null and sky.jpg is
    // not tried.
    for (const std::string_view extension : assetExtensions(type)) {
        const std::string file = *stem + std::string(extension);
        if (const auto cached = cache_.find({type, file}); cached != cache_.end()) return cached->second;
        if (source_->contains(file)) return loadFile(type, file);
    }
    Log::warning("no " + std::string(assetTypeName(type)) + " at " + source_->describe(*stem));
    return nullptr;
}

std::shared_ptr<void> AssetLibrary::loadFile(AssetType type, std::string_view name) {
    const std::optional<std::string> file = AssetSource::normalise(name);
    if (!file) return nullptr;
    if (!source_) {
        Log::warning("cannot load " + std::string(assetTypeName(type)) + " \"" + *file + "\": the source is closed");
        return nullptr;
    }
    Key key{type, *file};
    if (const auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
    if (!hasExtensionOf(type, *file)) {
        Log::warning(source_->describe(*file) + " is not a " + std::string(assetTypeName(type)) + " file");
        return nullptr;
    }
    // An asset enters the cache only after decoding, so the cache cannot stop a cycle. If prefab A
    // loads B and B loads A, loading_ holds A and B when A is asked for again; without this test
    // the recursion would not end.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        Log::error(source_->describe(*file) + " refers to itself");
        return nullptr;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = source_->read(*file);
    if (!bytes) return nullptr;
    std::shared_ptr<void> asset;
    {
        // Takes a copy of key, which is still needed for the cache below.
        LoadingScope scope(loading_, key);
        asset = decode(type, *file, *bytes);
    }
    // Failures are not cached, so a bad file is read and decoded again on the next request.
    if (asset) cache_.emplace(std::move(key), asset);
    return asset;
}

std::shared_ptr<void> AssetLibrary::decode(AssetType type, const std::string& file,
                                           const std::vector<std::uint8_t>& bytes) {
    const std::string source = source_->describe(file);
    switch (type) {
        case AssetType::Text:
            return std::make_shared<TextAsset>(TextAsset::fromBytes(stemOf(file), bytes));
        case AssetType::Texture:
            return ImageCodec::decode(bytes, stemOf(file));
        case AssetType::Material:
            return decodeMaterial(file, bytes);
        case AssetType::PhysicsMaterial: {
            const std::optional<jsonvalue::Json> document = jsonvalue::parse(bytes, source);
            return document ? PhysicsMaterialReader::read(*document, source, stemOf(file)) : nullptr;
        }
        case AssetType::Prefab: {
            const std::optional<jsonvalue::Json> document = jsonvalue::parse(bytes, source);
            return document ? PrefabReader::read(*document, "", source, stemOf(file), *this) : nullptr;
        }
        case AssetType::Mesh: {
            // Views the bytes in place, so text is valid only while bytes lives.
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return ObjMeshReader::read(text, stemOf(file), source);
        }
        case AssetType::Audio: {
            auto clip = AudioClip::fromBytes(stemOf(file), bytes);
            // A failed clip is still an object; returning null keeps it out of the cache.
            return clip->isFailed() ? nullptr : clip;
        }
        case AssetType::Cubemap: {
            const std::optional<jsonvalue::Json> document = jsonvalue::parse(bytes, source);
            return document ? CubemapReader::read(*document, source, stemOf(file), *this) : nullptr;
        }
    }
    return nullptr;
}

std::shared_ptr<void> AssetLibrary::decodeMaterial(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    const std::string source = source_->describe(file);
    auto* world = engine_.module<RenderWorld>();
    if (world == nullptr) {
        Log::error(source + ": materials need the engine's RenderWorld for their shaders");
        return nullptr;
    }
    const std::optional<jsonvalue::Json> document = jsonvalue::parse(bytes, source);
    return document ? MaterialReader::read(*document, source, stemOf(file), world->shaders(), *this) : nullptr;
}

void AssetLibrary::unloadUnused() {
    // One pass can free the last outside reference to an entry already visited. Textures sort
    // before materials in the map, so a texture held only by an unused material survives the first
    // pass, goes in the second, and a third removes nothing and ends the loop.
    bool removed = true;
    while (removed) {
        removed = std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; }) > 0;
    }
}

void AssetLibrary::clear() {
    cache_.clear();
}

void AssetLibrary::closeSource() {
    source_.reset();
}

}  // namespace rcsim::platform
