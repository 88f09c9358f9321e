#include "platform/res/FolderSource.h"

#include "platform/io/FileIO.h"

namespace rcsim::platform {

// Files arrive normalised (AssetSource::normalise), so appending them keeps inside the root.
bool FolderSource::contains(const std::string& file) const {
    return FileIO::isFile(root_ / file);
}

std::optional<std::vector<std::uint8_t>> FolderSource::read(const std::string& file) const {
    return FileIO::readBytes(root_ / file);
}

std::string FolderSource::describe(const std::string& file) const {
    return (root_ / file).string();
}

}  // namespace rcsim::platform
