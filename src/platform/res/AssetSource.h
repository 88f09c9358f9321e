#pragma once
// Where an AssetLibrary reads its files: a folder (the shipped resources) or
// a zip archive (an asset bundle). Files are named by normalised relative
// paths (see normalise()), never by what content wrote directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class AssetSource {
public:
    virtual ~AssetSource() = default;

    /// The content path through the checked join ('/'-separated, no "." or empty parts), or nullopt with a
    /// log line for a hostile or empty path.
    static std::optional<std::string> normalise(std::string_view relative);

    /// True when the file exists; quiet otherwise.
    virtual bool contains(const std::string& file) const = 0;
    /// The whole file, or nullopt with a log line.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& file) const = 0;
    /// The file as a log line names it (the folder or archive included).
    virtual std::string describe(const std::string& file) const = 0;
};

}  // namespace rcsim::platform
