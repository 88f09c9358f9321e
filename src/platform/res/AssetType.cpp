/*
 * Fixed tables that tie each asset type to its log name and file extensions, with a suffix test
 * built on the same tables.
 */
#include "platform/res/AssetType.h"

#include <algorithm>
#include <array>

namespace rcsim::platform {

namespace {
constexpr std::array<std::string_view, 1> kText{".txt"};
// Order matters: AssetLibrary::load() takes the first extension that matches, so .png wins over
// .jpg.
constexpr std::array<std::string_view, 2> kTexture{".png", ".jpg"};
constexpr std::array<std::string_view, 1> kMaterial{".mat"};
constexpr std::array<std::string_view, 1> kPhysicsMaterial{".physmat"};
constexpr std::array<std::string_view, 1> kPrefab{".prefab"};
constexpr std::array<std::string_view, 1> kMesh{".obj"};
constexpr std::array<std::string_view, 1> kAudio{".wav"};
constexpr std::array<std::string_view, 1> kCubemap{".cubemap"};
}  // namespace

std::string_view assetTypeName(AssetType type) {
    switch (type) {
        case AssetType::Text:
            return "TextAsset";
        case AssetType::Texture:
            return "Texture2D";
        case AssetType::Material:
            return "Material";
        case AssetType::PhysicsMaterial:
            return "PhysicsMaterialData";
        case AssetType::Prefab:
            return "Prefab";
        case AssetType::Mesh:
            return "Mesh";
        case AssetType::Audio:
            return "AudioClip";
        case AssetType::Cubemap:
            return "Cubemap";
    }
    return "unknown asset type";
}

// The span points into the constants above, which have static storage, so callers may keep it.
std::span<const std::string_view> assetExtensions(AssetType type) {
    switch (type) {
        case AssetType::Text:
            return kText;
        case AssetType::Texture:
            return kTexture;
        case AssetType::Material:
            return kMaterial;
        case AssetType::PhysicsMaterial:
            return kPhysicsMaterial;
        case AssetType::Prefab:
            return kPrefab;
        case AssetType::Mesh:
            return kMesh;
        case AssetType::Audio:
            return kAudio;
        case AssetType::Cubemap:
            return kCubemap;
    }
    // With an empty span hasExtensionOf() is false and a loop over the extensions does nothing.
    return {};
}

bool hasExtensionOf(AssetType type, std::string_view file) {
    const auto extensions = assetExtensions(type);
    return std::any_of(extensions.begin(), extensions.end(), [file](std::string_view extension) {
        // Needs a non-empty file name before the extension, and case must match. For .mat,
        // "sky.mat" passes, ".mat" fails the size test, and "env/.mat" fails because the character
        // at 8 - 4 - 1 = 3 is '/'. The size test comes first so that this index cannot wrap below
        // zero.
        return file.size() > extension.size() && file.ends_with(extension) &&
               file[file.size() - extension.size() - 1] != '/';
    });
}

}  // namespace rcsim::platform
