#include "platform/io/ZipExtractor.h"

#include <set>
#include <system_error>

#include "platform/io/ConfinedDir.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"

namespace rcsim::platform {

namespace fs = std::filesystem;

namespace {

/// One entry that passed the checks: where it goes, relative to the target, '/'-separated.
struct PlannedEntry {
    std::size_t index = 0;
    std::string relative;
    bool isFolder = false;
};

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

/// "a/./b//" -> "a/b"; the name has passed joinChecked, so it holds no "..".
std::string normalRelative(std::string_view name) {
    std::string relative = fs::path(name).lexically_normal().generic_string();
    while (relative.ends_with('/')) relative.pop_back();
    return relative;
}

/// The reason the entry is refused, or empty; fills `planned` when it is fine.
std::string checkEntry(const ZipEntry& entry, const ConfinedDir& target, const ZipExtractOptions& options,
                       PlannedEntry& planned) {
    if (entry.isSymlink) return "is a symlink";
    if (entry.isSpecial) return "is neither a file nor a folder";
    if (!entry.isFolder && entry.size > options.maxEntryBytes)
        return "declares " + std::to_string(entry.size) + " bytes, over the limit of " +
               std::to_string(options.maxEntryBytes);
    std::string_view name = entry.name;
    if (entry.isFolder && name.ends_with('/')) name.remove_suffix(1);
    std::string error;
    if (!joinChecked(target.root(), name, &error)) return error;
    planned.relative = normalRelative(name);
    planned.isFolder = entry.isFolder;
    if (!target.resolve(planned.relative)) return "leads out of the target through a symlink";
    return {};
}

/// Refuses a file entry at a place another entry needs as a folder ("a" beside "a/b").
std::string findFolderConflict(const std::vector<PlannedEntry>& plan, const ZipReader& reader) {
    std::set<std::string> folders;
    for (const PlannedEntry& entry : plan) {
        if (entry.isFolder) folders.insert(entry.relative);
        for (std::size_t slash = entry.relative.find('/'); slash != std::string::npos;
             slash = entry.relative.find('/', slash + 1))
            folders.insert(entry.relative.substr(0, slash));
    }
    for (const PlannedEntry& entry : plan)
        if (!entry.isFolder && folders.contains(entry.relative))
            return "entry " + quoted(reader.entries()[entry.index].name) +
                   " is a file where other entries need a folder";
    return {};
}

ZipExtractResult failure(const fs::path& zipFile, const std::string& error) {
    Log::error("zip " + zipFile.string() + " not extracted: " + error);
    return {false, {}, error};
}

}  // namespace

ZipExtractResult ZipExtractor::extractAll(const fs::path& zipFile, const fs::path& targetDir,
                                          const ZipExtractOptions& options) {
    const std::optional<ZipReader> reader = ZipReader::open(zipFile);
    if (!reader) return failure(zipFile, "cannot open the archive");
    ConfinedDir target(targetDir);

    std::vector<PlannedEntry> plan;
    for (std::size_t i = 0; i < reader->entries().size(); ++i) {
        const ZipEntry& entry = reader->entries()[i];
        PlannedEntry planned{i, {}, false};
        const std::string reason = checkEntry(entry, target, options, planned);
        if (!reason.empty()) return failure(zipFile, "entry " + quoted(entry.name) + " refused: " + reason);
        plan.push_back(std::move(planned));
    }
    if (const std::string conflict = findFolderConflict(plan, *reader); !conflict.empty())
        return failure(zipFile, conflict);

    std::error_code ec;
    fs::create_directories(targetDir, ec);
    if (ec) return failure(zipFile, "cannot create " + targetDir.string() + ": " + ec.message());

    for (const PlannedEntry& entry : plan) {
        const std::string& name = reader->entries()[entry.index].name;
        if (entry.isFolder) {
            if (options.createEmptyFolders && !target.createFolders(entry.relative))
                return failure(zipFile, "entry " + quoted(name) + ": cannot create its folder");
            continue;
        }
        const std::size_t slash = entry.relative.rfind('/');
        if (slash != std::string::npos && !target.createFolders(std::string_view(entry.relative).substr(0, slash)))
            return failure(zipFile, "entry " + quoted(name) + ": cannot create its folder");
        const std::optional<fs::path> file = target.resolve(entry.relative);
        std::string error;
        if (!file) return failure(zipFile, "entry " + quoted(name) + " leads out of the target");
        if (!reader->extractEntry(entry.index, *file, options.maxEntryBytes, &error)) return failure(zipFile, error);
    }

    ZipExtractResult result{true, {}, {}};
    result.entryNames.reserve(reader->entries().size());
    for (const ZipEntry& entry : reader->entries()) result.entryNames.push_back(entry.name);
    return result;
}

std::optional<std::vector<std::string>> ZipExtractor::listEntries(const fs::path& zipFile) {
    const std::optional<ZipReader> reader = ZipReader::open(zipFile);
    if (!reader) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(reader->entries().size());
    for (const ZipEntry& entry : reader->entries()) names.push_back(entry.name);
    return names;
}

}  // namespace rcsim::platform
