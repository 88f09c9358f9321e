#pragma once
// Fonts by the names content uses. "Arial.ttf" and "Arial" (the names UI
// templates carry) map to the default font, DejaVu Sans from
// fonts-dejavu-core; any other name not added with addFont also gives the
// default font, with one warning per name. Each file is opened once, on first
// use, and shared.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace rcsim::platform {

class Font;

class FontLibrary {
public:
    static constexpr std::string_view kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit FontLibrary(std::filesystem::path defaultFontFile = std::filesystem::path(kDefaultFontFile));

    /// Maps name to a font file (replacing an earlier mapping).
    void addFont(std::string name, std::filesystem::path file);
    /// The font for name (see the file comment); null, logged once per file, when it cannot be opened.
    std::shared_ptr<Font> font(std::string_view name);

private:
    std::shared_ptr<Font> openFile(const std::filesystem::path& file);

    std::filesystem::path defaultFile_;
    std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::map<std::filesystem::path, std::shared_ptr<Font>> opened_;  ///< null for a file that failed
    std::set<std::string, std::less<>> warnedNames_;
};

}  // namespace rcsim::platform
