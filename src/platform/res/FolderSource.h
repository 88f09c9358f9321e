/*
 * Serves assets from disk by joining the requested file name to a root folder set at construction;
 * the overrides build the same path, so describe names the file that read opens.
 */
#pragma once
// Asset files below a folder on disk.

#include "platform/res/AssetSource.h"

#include <filesystem>

namespace rcsim::platform {

class FolderSource : public AssetSource {
public:
    explicit FolderSource(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    bool contains(const std::string& file) const override;
    std::optional<std::vector<std::uint8_t>> read(const std::string& file) const override;
    std::string describe(const std::string& file) const override;

private:
    std::filesystem::path root_;
};

}  // namespace rcsim::platform
