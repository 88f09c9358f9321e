#pragma once
// Builds zip archives for the content tests entry by entry (over
// support/ZipWriter.h), plus the bundle and picture bytes the server items hold.

#include "support/ZipWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rcsim::test {

class ZipBuilder {
public:
    ZipBuilder& file(std::string name, std::string content);
    /// A folder entry; the name ends with '/'.
    ZipBuilder& folder(std::string name);
    /// A unix symlink entry pointing at target.
    ZipBuilder& symlink(std::string name, std::string target);

    /// Writes the archive, creating its folder; throws when libzip fails.
    void write(const std::filesystem::path& zipFile) const;
    /// The archive's bytes.
    std::string bytes() const;

private:
    std::vector<ZipItem> items_;
};

/// An asset bundle holding a prefab "Prefab" whose root node is named rootName.
std::string bundleBytes(const std::string& rootName);
/// A small PNG picture (stored under the name "image.jpg" like the server's pictures; decoders go by content).
std::string pictureBytes();

}  // namespace rcsim::test
