#pragma once
// A zip archive of assets with a manifest.json at its root:
//   {"name": "Field42",
//    "assets": [{"name": "Prefab", "type": "prefab", "file": "Prefab.prefab"},
//               {"name": "SkyMat", "type": "material", "file": "sky.mat"}]}
// Types: "text", "texture", "material", "physicsMaterial", "prefab", "mesh", "audio", "cubemap"; a file's
// extension must be one of its type's (see AssetType.h). Asset names are unique and non-empty; every file name
// passes the checked join and exists in the archive. References inside the bundle's assets (a material's
// textures, a prefab's meshes and materials, a cube map's faces) are paths without extension from the bundle's
// root and resolve inside it.
// Loads are cached as in Resources.
//
// Unloading closes the archive: later loads fail with a log line. Objects already loaded stay valid for
// whoever holds them; unload(false) also keeps them in memory while the bundle object lives,
// unload(true) releases the bundle's hold at once.

#include "platform/res/AssetLibrary.h"
#include "platform/res/AssetType.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Resources;

class AssetBundle {
public:
    /// Null with a log line when the archive cannot be read or its manifest is missing or bad. The bundle uses
    /// the engine and component registry of resources, which must outlive it.
    static std::unique_ptr<AssetBundle> open(const std::filesystem::path& zipFile, Resources& resources);

    struct Entry {
        std::string name;  ///< as the manifest names it
        AssetType type = AssetType::Text;
        std::string file;  ///< normalised path inside the archive
    };

    AssetBundle(std::string name, std::vector<Entry> entries, std::unique_ptr<AssetLibrary> assets);

    /// The manifest's "name".
    const std::string& name() const { return name_; }
    /// False after unload.
    bool contains(std::string_view assetName) const;
    /// In manifest order; empty after unload.
    std::vector<std::string> assetNames() const;

    /// The named asset; null with a log line when unknown, of another type, bad, or the bundle is unloaded.
    template <AssetClass T>
    std::shared_ptr<T> load(std::string_view assetName) {
        return std::static_pointer_cast<T>(load(AssetTraits<T>::kType, assetName));
    }
    std::shared_ptr<void> load(AssetType type, std::string_view assetName);

    /// Closes the archive; see the file comment for unloadLoadedObjects.
    void unload(bool unloadLoadedObjects);
    bool unloaded() const { return unloaded_; }

private:
    const Entry* find(std::string_view assetName) const;

    std::string name_;
    std::vector<Entry> entries_;
    std::unique_ptr<AssetLibrary> assets_;
    bool unloaded_ = false;
};

}  // namespace rcsim::platform
