#include "platform/res/TextAsset.h"

#include <string_view>

namespace rcsim::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace

TextAsset::TextAsset(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {
    if (std::string_view(text_).starts_with(kByteOrderMark)) text_.erase(0, kByteOrderMark.size());
    lines_ = splitLines(text_);
}

TextAsset TextAsset::fromBytes(std::string name, std::span<const std::uint8_t> bytes) {
    return TextAsset(std::move(name), std::string(bytes.begin(), bytes.end()));
}

}  // namespace rcsim::platform
