/*
 * Serves asset files from the zip archive it owns, reading entries up to kMaxEntryBytes.
 */
#include "platform/res/ZipSource.h"

namespace rcsim::platform {

// Folders, symbolic links and special entries count as absent, although the archive lists them.
bool ZipSource::contains(const std::string& file) const {
    const std::optional<std::size_t> index = archive_.findEntry(file);
    if (!index) return false;
    const ZipEntry& entry = archive_.entries()[*index];
    return !entry.isFolder && !entry.isSymlink && !entry.isSpecial;
}

std::optional<std::vector<std::uint8_t>> ZipSource::read(const std::string& file) const {
    return archive_.readEntry(file, kMaxEntryBytes);
}

std::string ZipSource::describe(const std::string& file) const {
    return archive_.file().string() + ":" + file;
}

}  // namespace rcsim::platform
