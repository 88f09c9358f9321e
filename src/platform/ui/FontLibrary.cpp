/*
 * Resolves a name to a file and the file to a shared Font, in two separate maps, so several names
 * for one file give the same Font.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/io/Log.h"
#include "platform/ui/Font.h"

#include <utility>

namespace rcsim::platform {

FontLibrary::FontLibrary(std::filesystem::path defaultFontFile) : defaultFile_(std::move(defaultFontFile)) {
    // Reads the member, because the parameter has already been moved from.
    addFont("Arial.ttf", defaultFile_);
    addFont("Arial", defaultFile_);
}

void FontLibrary::addFont(std::string name, std::filesystem::path file) {
    files_.insert_or_assign(std::move(name), std::move(file));
}

std::shared_ptr<Font> FontLibrary::font(std::string_view name) {
    if (auto found = files_.find(name); found != files_.end()) return openFile(found->second);
    // The insert succeeds only the first time a name is missing, which limits the warning to once.
    if (warnedNames_.insert(std::string(name)).second)
        Log::warning("FontLibrary: unknown font '" + std::string(name) + "', using " + defaultFile_.string());
    return openFile(defaultFile_);
}

std::shared_ptr<Font> FontLibrary::openFile(const std::filesystem::path& file) {
    if (auto found = opened_.find(file); found != opened_.end()) return found->second;
    std::shared_ptr<Font> font = Font::open(file);  // logs a failure; remembered so it is logged once
    // Stored even when null, so a failed file is not opened again.
    opened_.emplace(file, font);
    return font;
}

}  // namespace rcsim::platform
