#pragma once
// Folder operations confined to a root folder. Every target is given relative
// to the root and resolved through joinChecked; on top of that lexical check,
// the resolved folder a target lives in must stay inside the root after
// symlinks are resolved, and the target itself is never followed when it is a
// symlink (removing a link removes the link, not what it points at).
// The checks are made before each operation; they do not guard against
// another process swapping folders for links at the same moment.
// Failures return false / nullopt and log.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

enum class EntryKind { File, Folder, Symlink, Other };

struct DirEntry {
    std::string name;  ///< file name only, no folder
    EntryKind kind = EntryKind::Other;
};

class ConfinedDir {
public:
    explicit ConfinedDir(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    /// Checked path of an entry strictly below the root whose folder resolves inside the root.
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;

    /// Creates the root and the folder with every missing parent (true when it already exists).
    bool createFolders(std::string_view relative);
    /// Entries of a folder sorted by name; an empty `relative` lists the root itself.
    std::optional<std::vector<DirEntry>> list(std::string_view relative = {}) const;
    /// Removes a file or a symlink, not a folder; true when the entry is gone (or never was).
    bool removeFile(std::string_view relative);
    /// Removes a folder with everything in it (links inside are removed, not followed);
    /// refuses the root itself. True when the entry is gone (or never was).
    bool removeAll(std::string_view relative);
    /// Renames within the root; replaces an existing file (or empty folder) at `to`,
    /// whose folder must exist.
    bool move(std::string_view from, std::string_view to);

private:
    bool staysInside(const std::filesystem::path& path) const;
    std::optional<std::filesystem::path> resolveFolder(std::string_view relative) const;

    std::filesystem::path root_;
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
