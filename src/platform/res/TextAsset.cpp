/*
 * Builds a text asset from a string or raw bytes; both ways end in the constructor, which cleans
 * and splits the text.
 */
#include "platform/res/TextAsset.h"

#include "platform/io/LineCursor.h"

#include <string_view>

namespace rcsim::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextAsset::TextAsset(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {
    // The mark goes before the split; otherwise it would stick to the first line.
    if (std::string_view(text_).starts_with(kByteOrderMark)) text_.erase(0, kByteOrderMark.size());
    lines_ = LineCursor::allLines(text_);
}

TextAsset TextAsset::fromBytes(std::string name, std::span<const std::uint8_t> bytes) {
    return TextAsset(std::move(name), std::string(bytes.begin(), bytes.end()));
}

}  // namespace rcsim::platform
