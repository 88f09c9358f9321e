/*
 * Text helpers without state: trim returns a view into the caller's text, which must outlive it,
 * while the others return values of their own.
 */
#include "core/TextUtil.h"

#include <charconv>
#include <cmath>

namespace rcsim {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
}  // namespace

std::string_view TextUtil::trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// "a  b" gives "a" from 0 to 1, an empty piece at 2 that is dropped, then "b" from 3 to 4; start
// becomes 5, past the size, and the loop ends.
std::vector<std::string> TextUtil::splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::optional<float> TextUtil::parseFloat(std::string_view text) {
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5x" parses but stops before the x, so the end check refuses it; from_chars also reads
    // "inf" and "nan", which isfinite refuses.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string TextUtil::numberText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TextUtil::numberText(long long value) {
    // The longest value, the minimum of a 64-bit long long, takes 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace rcsim
