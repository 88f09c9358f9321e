/*
 * Opens a zip archive as a named set of assets and loads them by name and type. open() goes from
 * archive to manifest bytes to JSON to ManifestReader's checks and returns null at the first
 * failure, so a bundle it returns has a fully checked entry list. Ownership of the archive then
 * passes to the AssetLibrary, which does the loading, while the bundle itself only maps asset
 * names to files. unload() sets a flag that is not cleared again, and from then on lookups find
 * nothing even though the entries remain stored.
 */
#include "platform/res/AssetBundle.h"

#include "platform/io/Log.h"
#include "platform/io/ZipReader.h"
#include "platform/res/JsonValues.h"
#include "platform/res/Resources.h"
#include "platform/res/ZipSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

namespace rcsim::platform {

namespace {

using jsonvalue::Json;

constexpr std::string_view kManifest = "manifest.json";
// 1 << 20 is 1048576 bytes (1 MiB), handed to readEntry() as the size limit for the manifest.
constexpr std::uint64_t kMaxManifestBytes = std::uint64_t{1} << 20;

// The spellings a manifest may use for "type", matched exactly and with case. A new row needs the
// array size raised as well.
constexpr std::array<std::pair<std::string_view, AssetType>, 8> kTypeNames{{
    {"text", AssetType::Text},
    {"texture", AssetType::Texture},
    {"material", AssetType::Material},
    {"physicsMaterial", AssetType::PhysicsMaterial},
    {"prefab", AssetType::Prefab},
    {"mesh", AssetType::Mesh},
    {"audio", AssetType::Audio},
    {"cubemap", AssetType::Cubemap},
}};

std::optional<AssetType> typeNamed(std::string_view name) {
    for (const auto& [typeName, type] : kTypeNames)
        if (typeName == name) return type;
    return std::nullopt;
}

struct Manifest {
    std::string name;
    std::vector<AssetBundle::Entry> entries;
};

/// Reads and checks the manifest; every problem refuses the bundle.
class ManifestReader {
public:
    ManifestReader(const ZipSource& archive, std::string source) : archive_(archive), source_(std::move(source)) {}

    std::optional<Manifest> read(const Json& document) {
        if (!check(document)) return std::nullopt;
        // Moves the result out, so a reader serves for one document only.
        return std::move(manifest_);
    }

private:
    bool check(const Json& manifest) {
        if (!manifest.is_object()) return fail("", "the manifest must be a JSON object");
        const auto name = manifest.find("name");
        // The order matters: get<std::string>() throws on a value that is not a string, so the
        // type is tested first.
        if (name == manifest.end() || !name->is_string() || name->get<std::string>().empty())
            return fail("/name", "expected the bundle's name, a non-empty string");
        manifest_.name = name->get<std::string>();
        const auto assets = manifest.find("assets");
        if (assets == manifest.end() || !assets->is_array()) return fail("/assets", "expected an array of assets");
        // One bad entry refuses the whole bundle; entries already collected are dropped because
        // read() then returns nullopt.
        for (std::size_t i = 0; i < assets->size(); ++i)
            if (!readEntry((*assets)[i], jsonvalue::pointerTo("/assets", i))) return false;
        return true;
    }

    // Returns false in every case, so a check can log and give up in a single return statement.
    bool fail(std::string_view pointer, std::string_view message) const {
        Log::error(source_ + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message) +
                   "; bundle refused");
        return false;
    }

    /// The member as a non-empty string, or nullopt.
    static std::optional<std::string> text(const Json& entry, std::string_view key) {
        const auto found = entry.find(key);
        if (found == entry.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
        return found->get<std::string>();
    }

    bool readEntry(const Json& entry, const std::string& pointer) {
        if (!entry.is_object()) return fail(pointer, "expected an asset object");
        const std::optional<std::string> name = text(entry, "name");
        if (!name) return fail(jsonvalue::pointerTo(pointer, "name"), "expected a non-empty string");
        // insert() reports false in second when the name is already there. Unique names are what
        // let find() stop at its first match.
        if (!names_.insert(*name).second) return fail(pointer, "asset name \"" + *name + "\" given twice");
        const std::optional<std::string> typeName = text(entry, "type");
        // A missing type and an unknown one both end as nullopt and share the message below.
        const std::optional<AssetType> type = typeName ? typeNamed(*typeName) : std::nullopt;
        if (!type) return fail(jsonvalue::pointerTo(pointer, "type"), "expected an asset type name");
        const std::optional<std::string> rawFile = text(entry, "file");
        if (!rawFile) return fail(jsonvalue::pointerTo(pointer, "file"), "expected a file name");
        // The later checks and the stored entry use the normalised name, so load() asks for the
        // same file that was checked here.
        const std::optional<std::string> file = AssetSource::normalise(*rawFile);
        if (!file) return fail(jsonvalue::pointerTo(pointer, "file"), "file name \"" + *rawFile + "\" refused");
        // type is set only when typeName is, so *typeName can be read in the message.
        if (!hasExtensionOf(*type, *file))
            return fail(jsonvalue::pointerTo(pointer, "file"), "\"" + *file + "\" is not a " + *typeName + " file");
        if (!archive_.contains(*file))
            return fail(jsonvalue::pointerTo(pointer, "file"), "\"" + *file + "\" is not in the archive");
        manifest_.entries.push_back({*name, *type, *file});
        return true;
    }

    const ZipSource& archive_;
    std::string source_;
    Manifest manifest_;
    std::set<std::string, std::less<>> names_;
};

}  // namespace

std::unique_ptr<AssetBundle> AssetBundle::open(const std::filesystem::path& zipFile, Resources& resources) {
    std::optional<ZipReader> reader = ZipReader::open(zipFile);
    if (!reader) {
        Log::error("asset bundle " + zipFile.string() + " cannot be opened");
        return nullptr;
    }
    auto archive = std::make_unique<ZipSource>(std::move(*reader));
    const std::string manifestSource = archive->describe(std::string(kManifest));
    if (!archive->contains(std::string(kManifest))) {
        Log::error("asset bundle " + zipFile.string() + " has no " + std::string(kManifest));
        return nullptr;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = archive->archive().readEntry(kManifest, kMaxManifestBytes);
    if (!bytes) return nullptr;
    const std::optional<Json> manifest = jsonvalue::parse(*bytes, manifestSource);
    if (!manifest) return nullptr;
    std::optional<Manifest> checked = ManifestReader(*archive, manifestSource).read(*manifest);
    if (!checked) return nullptr;
    // The archive can be moved only now: ManifestReader held a reference to it, and that temporary
    // is gone once read() has returned.
    auto assets = std::make_unique<AssetLibrary>(std::move(archive), resources.engine(), resources.components());
    return std::make_unique<AssetBundle>(std::move(checked->name), std::move(checked->entries), std::move(assets));
}

AssetBundle::AssetBundle(std::string name, std::vector<Entry> entries, std::unique_ptr<AssetLibrary> assets)
    : name_(std::move(name)), entries_(std::move(entries)), assets_(std::move(assets)) {}

// The pointer refers into entries_, so it is valid no longer than the bundle. It is also null for
// every name once the bundle is unloaded.
const AssetBundle::Entry* AssetBundle::find(std::string_view assetName) const {
    if (unloaded_) return nullptr;
    for (const Entry& entry : entries_)
        if (entry.name == assetName) return &entry;
    return nullptr;
}

bool AssetBundle::contains(std::string_view assetName) const {
    return find(assetName) != nullptr;
}

std::vector<std::string> AssetBundle::assetNames() const {
    std::vector<std::string> names;
    if (unloaded_) return names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

std::shared_ptr<void> AssetBundle::load(AssetType type, std::string_view assetName) {
    const std::string wanted = std::string(assetTypeName(type)) + " \"" + std::string(assetName) + "\"";
    // Tested before find(), which returns null for an unloaded bundle too and would lead to the
    // misleading message that the asset does not exist.
    if (unloaded_) {
        Log::warning("asset bundle " + name_ + " is unloaded; cannot load " + wanted);
        return nullptr;
    }
    const Entry* entry = find(assetName);
    if (entry == nullptr) {
        Log::warning("asset bundle " + name_ + " has no asset \"" + std::string(assetName) + "\"");
        return nullptr;
    }
    // The result is a shared_ptr<void> that no longer tells its type, so a mismatch has to stop
    // here, before a caller casts the object to the type it asked for.
    if (entry->type != type) {
        Log::warning("asset bundle " + name_ + ": \"" + entry->name + "\" is a " +
                     std::string(assetTypeName(entry->type)) + ", not a " + std::string(assetTypeName(type)));
        return nullptr;
    }
    return assets_->loadFile(type, entry->file);
}

// With false, the library is not cleared and only its source is closed. A later call with true
// still reaches clear(), so the two steps can be made separately.
void AssetBundle::unload(bool unloadLoadedObjects) {
    unloaded_ = true;
    assets_->closeSource();
    if (unloadLoadedObjects) assets_->clear();
}

}  // namespace rcsim::platform
