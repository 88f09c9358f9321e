#pragma once
// The share sheet's stand-in: what would be shared is written to
// "<data folder>/share/": share-N.txt (the subject line, a blank line and the
// text; or the text alone without a subject) and, when an image is given,
// a copy of it as share-N.<its extension>. N is the first number free.

#include <filesystem>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class ShareService {
public:
    explicit ShareService(std::filesystem::path dataFolder);

    /// Returns the written files (text first, then the image); empty with a log line on failure,
    /// in which case nothing is left behind.
    std::vector<std::filesystem::path> share(const std::filesystem::path& imagePathOrEmpty, std::string_view text,
                                             std::string_view subject, std::string_view mimeType,
                                             std::string_view chooserTitle) const;

private:
    std::filesystem::path folder_;
};

}  // namespace rcsim::platform
