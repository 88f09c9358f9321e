#pragma once
// The kinds of asset the resource loaders know, the C++ type of each and the
// file extensions that hold it (tried in this order when a path names a file
// without its extension):
//   TextAsset            .txt
//   Texture2D            .png .jpg
//   Material             .mat      (JSON, see MaterialReader.h)
//   PhysicsMaterialData  .physmat  (JSON, see PhysicsMaterialReader.h)
//   Prefab               .prefab   (JSON, see PrefabReader.h)
//   Mesh                 .obj      (see ObjMeshReader.h)
//   AudioClip            .wav      (see audio/WavReader.h)
//   Cubemap              .cubemap  (JSON, see CubemapReader.h)

#include <span>
#include <string_view>

namespace rcsim::platform {

class TextAsset;
class Texture2D;
class Material;
struct PhysicsMaterialData;
class Prefab;
class Mesh;
class AudioClip;
class Cubemap;

enum class AssetType { Text, Texture, Material, PhysicsMaterial, Prefab, Mesh, Audio, Cubemap };

template <class T>
struct AssetTraits;
template <>
struct AssetTraits<TextAsset> {
    static constexpr AssetType kType = AssetType::Text;
};
template <>
struct AssetTraits<Texture2D> {
    static constexpr AssetType kType = AssetType::Texture;
};
template <>
struct AssetTraits<Material> {
    static constexpr AssetType kType = AssetType::Material;
};
template <>
struct AssetTraits<PhysicsMaterialData> {
    static constexpr AssetType kType = AssetType::PhysicsMaterial;
};
template <>
struct AssetTraits<Prefab> {
    static constexpr AssetType kType = AssetType::Prefab;
};
template <>
struct AssetTraits<Mesh> {
    static constexpr AssetType kType = AssetType::Mesh;
};
template <>
struct AssetTraits<AudioClip> {
    static constexpr AssetType kType = AssetType::Audio;
};
template <>
struct AssetTraits<Cubemap> {
    static constexpr AssetType kType = AssetType::Cubemap;
};

/// A C++ type the loaders can produce.
template <class T>
concept AssetClass = requires {
    AssetTraits<T>::kType;
};

/// The C++ type name, for log lines ("Texture2D").
std::string_view assetTypeName(AssetType type);
/// Extensions with their dot, in the order they are tried.
std::span<const std::string_view> assetExtensions(AssetType type);
/// True when the file name ends in one of the type's extensions.
bool hasExtensionOf(AssetType type, std::string_view file);

}  // namespace rcsim::platform
