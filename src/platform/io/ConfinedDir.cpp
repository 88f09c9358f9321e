/*
 * Turns paths given relative to one root into full ones, refuses those that lead out of it, and
 * lists, creates, moves or removes what they name. A request first passes resolve() or
 * resolveFolder(), which join it to the root and ask staysInside() about links; only a path that
 * comes back reaches the filesystem call. The root is the only state and these methods leave it as
 * it is, so they can be called in any order.
 */
#include "platform/io/ConfinedDir.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"

namespace rcsim::platform {

namespace fs = std::filesystem;

namespace {

EntryKind kindOf(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::regular:
            return EntryKind::File;
        case fs::file_type::directory:
            return EntryKind::Folder;
        case fs::file_type::symlink:
            return EntryKind::Symlink;
        default:
            return EntryKind::Other;
    }
}

}  // namespace

ConfinedDir::ConfinedDir(fs::path root) : root_(std::move(root)) {}

/// True when the path, with every existing link in it resolved, stays inside the root.
bool ConfinedDir::staysInside(const fs::path& path) const {
    std::error_code ec;
    // Works for paths not created yet: the part that exists is resolved and the rest is added in
    // normalised form. With root /data and /data/a linking to /tmp, /data/a/x becomes /tmp/x and
    // is refused below.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) {
        Log::warning("cannot resolve " + path.string() + ": " + ec.message());
        return false;
    }
    // The root may itself be reached through a link, so comparing with its unresolved form would
    // refuse valid paths.
    const fs::path realRoot = fs::weakly_canonical(root_, ec);
    if (ec) {
        Log::warning("cannot resolve " + root_.string() + ": " + ec.message());
        return false;
    }
    if (isLexicallyWithin(real, realRoot)) return true;
    Log::warning(path.string() + " leads out of " + root_.string() + " through a symlink");
    return false;
}

std::optional<fs::path> ConfinedDir::resolve(std::string_view relative) const {
    std::optional<fs::path> path = joinChecked(root_, relative);
    // Only the folder is checked, so the entry may itself be a link leading elsewhere; callers can
    // then remove or rename that link.
    if (!path || !staysInside(path->parent_path())) return std::nullopt;
    return path;
}

std::optional<fs::path> ConfinedDir::resolveFolder(std::string_view relative) const {
    // The full path is checked here, last part included, because callers go into the folder. Empty
    // means the root.
    std::optional<fs::path> path = relative.empty() ? std::optional(root_) : joinChecked(root_, relative);
    if (!path || !staysInside(*path)) return std::nullopt;
    return path;
}

bool ConfinedDir::createFolders(std::string_view relative) {
    const std::optional<fs::path> folder = relative.empty() ? std::nullopt : resolveFolder(relative);
    if (!folder) {
        if (relative.empty()) Log::warning("createFolders needs a folder below " + root_.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(*folder, ec);
    // An error from the first call skips the second, which would overwrite ec.
    if (ec || !fs::is_directory(*folder, ec)) {
        Log::warning("cannot create folder " + folder->string() + (ec ? ": " + ec.message() : ""));
        return false;
    }
    return true;
}

std::optional<std::vector<DirEntry>> ConfinedDir::list(std::string_view relative) const {
    const std::optional<fs::path> folder = resolveFolder(relative);
    if (!folder) return std::nullopt;
    std::error_code ec;
    fs::directory_iterator it(*folder, ec);
    std::vector<DirEntry> entries;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back({it->path().filename().string(), kindOf(it->symlink_status(ec))});
    if (ec) {
        Log::warning("cannot list " + folder->string() + ": " + ec.message());
        return std::nullopt;
    }
    // Directory order is unspecified; this compares bytes, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

bool ConfinedDir::removeFile(std::string_view relative) {
    const std::optional<fs::path> path = resolve(relative);
    if (!path) return false;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(*path, ec);
    // Tested before ec, since a missing entry can be reported through ec too, and here it counts
    // as success.
    if (status.type() == fs::file_type::not_found) return true;
    // fs::remove would delete an empty folder, so folders are turned away first.
    if (!ec && status.type() == fs::file_type::directory) {
        Log::warning("cannot remove " + path->string() + " as a file: it is a folder");
        return false;
    }
    if (!ec) fs::remove(*path, ec);
    if (ec) {
        Log::warning("cannot remove " + path->string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool ConfinedDir::removeAll(std::string_view relative) {
    const std::optional<fs::path> path = resolve(relative);
    if (!path) return false;
    std::error_code ec;
    fs::remove_all(*path, ec);
    if (ec) {
        Log::warning("cannot remove " + path->string() + ": " + ec.message());
        return false;
    }
    return true;
}

bool ConfinedDir::move(std::string_view from, std::string_view to) {
    const std::optional<fs::path> source = resolve(from);
    const std::optional<fs::path> target = source ? resolve(to) : std::nullopt;
    if (!target) return false;
    std::error_code ec;
    // Acts on a link itself, at either end, and fails across filesystems instead of copying.
    fs::rename(*source, *target, ec);
    if (ec) {
        Log::warning("cannot move " + source->string() + " to " + target->string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace rcsim::platform
