#include "platform/res/AssetSource.h"

#include "platform/io/PathJoin.h"

#include <filesystem>

namespace rcsim::platform {

std::optional<std::string> AssetSource::normalise(std::string_view relative) {
    // Joined onto an empty root the checked join gives the clean relative path itself.
    const std::optional<std::filesystem::path> joined = joinChecked(std::filesystem::path(), relative);
    if (!joined) return std::nullopt;
    return joined->generic_string();
}

}  // namespace rcsim::platform
