#pragma once
// Unpacks a whole zip archive below a target folder.
//
// Every entry is checked before anything is written: names go through
// joinChecked (no "..", no absolute or drive-letter names, no backslashes),
// symlink and special-file entries are refused, so are entries declared larger
// than the cap and a file entry that another entry needs as a folder. One bad
// entry refuses the whole archive, so a hostile archive leaves nothing behind.
// Files are then streamed one by one (never the whole archive in memory),
// each through a temp file renamed over any existing file, and only when its
// written size equals the declared size. Folder links already present in the
// target are not followed out of it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/ZipReader.h"

namespace rcsim::platform {

struct ZipExtractOptions {
    bool createEmptyFolders = true;                                 ///< make folders of folder entries
    std::uint64_t maxEntryBytes = ZipReader::defaultMaxEntryBytes;  ///< bytes, per entry (declared size)
};

struct ZipExtractResult {
    bool ok = false;
    std::vector<std::string> entryNames;  ///< every entry of the archive as stored, when ok
    std::string error;                    ///< names the entry that failed, when not ok
};

class ZipExtractor {
public:
    /// Creates targetDir when missing; replaces existing files.
    static ZipExtractResult extractAll(const std::filesystem::path& zipFile, const std::filesystem::path& targetDir,
                                       const ZipExtractOptions& options = {});
    /// Entry names as stored, in archive order.
    static std::optional<std::vector<std::string>> listEntries(const std::filesystem::path& zipFile);
};

}  // namespace rcsim::platform

namespace pf = rcsim::platform;
