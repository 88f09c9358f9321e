#pragma once
// Unpacks a whole zip archive below a target folder.
//
// Every entry is checked before anything is written: names go through
// joinChecked (no "..", no absolute or drive-letter names, no backslashes),
// symlink and special-file entries are refused, so are entries declared larger
// than the cap and a file entry that another entry needs as a folder. One bad
// entry refuses the whole archive, so a hostile archive leaves nothing behind.
// So is an archive whose entries declare more in all than the total cap or
// than the ratio cap allows for its own size (a zip bomb). Files are then
// streamed one by one (never the whole archive in memory) into temp files
// beside their places, each only when its written size equals the declared
// size, and counted against the same caps while they are written. Only when
// every entry is written are the temp files renamed over any existing files;
// a failure before that removes the temp files and the folders this run
// created, so existing files stay as they were. Folder links already present
// in the target are not followed out of it.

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
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;           ///< bytes, all entries together
    /// Unpacked bytes per archive byte; real models stay far below it, deflate bombs far above.
    std::uint64_t maxRatio = 100;
    /// Bytes unpacked whatever the ratio, so small archives of repetitive text always pass.
    std::uint64_t ratioFreeBytes = std::uint64_t{16} << 20;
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
