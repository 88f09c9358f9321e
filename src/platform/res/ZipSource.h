#pragma once
// Asset files inside a zip archive (an asset bundle). Entries are looked up by
// their exact stored names, so only names already in normalised form are found.

#include "platform/io/ZipReader.h"
#include "platform/res/AssetSource.h"

namespace rcsim::platform {

class ZipSource : public AssetSource {
public:
    /// Largest entry read into memory, bytes.
    static constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{256} << 20;

    explicit ZipSource(ZipReader archive) : archive_(std::move(archive)) {}

    const ZipReader& archive() const { return archive_; }

    bool contains(const std::string& file) const override;
    std::optional<std::vector<std::uint8_t>> read(const std::string& file) const override;
    std::string describe(const std::string& file) const override;

private:
    ZipReader archive_;
};

}  // namespace rcsim::platform
