#pragma once
// Loads typed assets from one AssetSource and caches them, so every load of
// the same file shares one object. The cache is strong: an asset stays loaded
// until unloadUnused() finds that only the cache still holds it (or clear()).
// References inside assets (a material's textures, a prefab's meshes,
// materials and resource fields, a cube map's faces) are paths without
// extension from the source's root, loaded through this same library; an
// asset that refers back to itself, directly or through others, is refused.
//
// Materials take their shader from the engine's RenderWorld; prefabs resolve
// component types through the registry given here. Main thread only.

#include "platform/res/AssetSource.h"
#include "platform/res/AssetType.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

class ComponentRegistry;
class Engine;

class AssetLibrary {
public:
    /// engine and components must outlive the library.
    AssetLibrary(std::unique_ptr<AssetSource> source, Engine& engine, const ComponentRegistry& components);

    /// The asset at path (relative to the root, without extension; the type's extensions are tried in order).
    /// Null with a log line when the path is refused, no file of that type exists or the file is bad.
    template <AssetClass T>
    std::shared_ptr<T> load(std::string_view path) {
        return std::static_pointer_cast<T>(load(AssetTraits<T>::kType, path));
    }
    std::shared_ptr<void> load(AssetType type, std::string_view path);
    /// The asset in a file named with its extension (as an asset bundle's manifest names it).
    std::shared_ptr<void> loadFile(AssetType type, std::string_view file);

    /// Drops every cached asset nothing outside the cache holds (repeatedly, so chains go too).
    void unloadUnused();
    /// Drops the whole cache; objects still held elsewhere live on.
    void clear();
    /// Drops the source: later loads fail with a log line.
    void closeSource();
    std::size_t cachedCount() const { return cache_.size(); }

    const ComponentRegistry& components() const { return components_; }

private:
    using Key = std::pair<AssetType, std::string>;

    std::shared_ptr<void> decode(AssetType type, const std::string& file, const std::vector<std::uint8_t>& bytes);
    std::shared_ptr<void> decodeMaterial(const std::string& file, const std::vector<std::uint8_t>& bytes);

    std::unique_ptr<AssetSource> source_;
    Engine& engine_;
    const ComponentRegistry& components_;
    std::map<Key, std::shared_ptr<void>> cache_;
    std::vector<Key> loading_;  ///< files being decoded, innermost last (cycle guard)
};

}  // namespace rcsim::platform
