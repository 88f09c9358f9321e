/*
 * Saves shared text, and optionally a copy of an image, under one numbered stem. share() checks
 * the image, creates the folder, picks the stem, writes the text and then copies the image. Each
 * step that fails logs its reason and ends the call with an empty list.
 */
#include "platform/services/ShareService.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace rcsim::platform {

namespace {

constexpr int kMaxShares = 100'000;  ///< share-N numbers tried before giving up

bool isFree(const std::filesystem::path& file) {
    std::error_code error;
    // exists() also returns false when the check itself fails, so a name that cannot be examined
    // counts as taken.
    return !std::filesystem::exists(file, error) && !error;
}

/// "share-N" with the first N for which neither the text nor the image file exists.
std::optional<std::string> firstFreeStem(const std::filesystem::path& folder, bool withImage,
                                         const std::string& imageExtension) {
    // Both files must be free under the same number: with share-1.txt and share-2.png present, a
    // .png share gets share-3, while a text-only share gets share-2.
    for (int n = 1; n <= kMaxShares; ++n) {
        std::string stem = "share-" + std::to_string(n);
        if (isFree(folder / (stem + ".txt")) && (!withImage || isFree(folder / (stem + imageExtension)))) return stem;
    }
    return std::nullopt;
}

std::string textContent(std::string_view subject, std::string_view text) {
    if (subject.empty()) return std::string(text);
    return std::string(subject) + "\n\n" + std::string(text);
}

}  // namespace

ShareService::ShareService(std::filesystem::path dataFolder) : folder_(std::move(dataFolder) / "share") {}

std::vector<std::filesystem::path> ShareService::share(const std::filesystem::path& imagePathOrEmpty,
                                                       std::string_view text, std::string_view subject,
                                                       std::string_view mimeType, std::string_view chooserTitle) const {
    const auto fail = [](const std::string& why) {
        Log::warning("share: " + why);
        return std::vector<std::filesystem::path>{};
    };
    std::error_code error;
    // An empty path means no image and skips the check. A missing file or a directory stops here,
    // before anything is created.
    if (!imagePathOrEmpty.empty() && !std::filesystem::is_regular_file(imagePathOrEmpty, error))
        return fail("no image at " + imagePathOrEmpty.string());
    // The error code decides, not the return value, which is also false when the folder already
    // exists.
    std::filesystem::create_directories(folder_, error);
    if (error) return fail("cannot create " + folder_.string() + ": " + error.message());

    // The extension keeps its dot, so photo.png gives ".png" and a file like share-4.png; an image
    // without an extension is copied to plain share-4.
    const std::string imageExtension = imagePathOrEmpty.extension().string();
    const std::optional<std::string> stem = firstFreeStem(folder_, !imagePathOrEmpty.empty(), imageExtension);
    if (!stem) return fail("no free file name in " + folder_.string());
    const std::filesystem::path textFile = folder_ / (*stem + ".txt");
    const std::filesystem::path imageFile = imagePathOrEmpty.empty() ? "" : folder_ / (*stem + imageExtension);

    if (!FileIO::writeText(textFile, textContent(subject, text), WriteMode::CreateNew))
        return fail("cannot write " + textFile.string());
    std::vector<std::filesystem::path> written{textFile};
    if (!imageFile.empty()) {
        if (!std::filesystem::copy_file(imagePathOrEmpty, imageFile, error)) {
            // Takes back the text file written above, so that a failed copy does not leave text
            // without its image. The call reuses error, so the copy's own reason would have to be
            // read before it.
            std::filesystem::remove(textFile, error);
            return fail("cannot copy " + imagePathOrEmpty.string() + " to " + imageFile.string());
        }
        written.push_back(imageFile);
    }

    std::string line = "share: \"" + std::string(chooserTitle) + "\" (" + std::string(mimeType) + ") wrote";
    for (const auto& file : written) line += " " + file.string();
    Log::info(line);
    return written;
}

}  // namespace rcsim::platform
