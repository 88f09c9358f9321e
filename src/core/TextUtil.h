#pragma once
// Small text helpers of the system code: trimming, splitting at spaces and
// locale-independent number parsing and printing (std::from_chars / to_chars).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

class TextUtil {
public:
    /// Without leading and trailing white space (space, tab, CR, LF, FF, VT).
    static std::string_view trim(std::string_view text);
    /// Pieces between single spaces, empty pieces dropped; tabs are not separators.
    static std::vector<std::string> splitWords(std::string_view text);
    /// A decimal number filling the whole text (a leading '+' allowed); nullopt when it does
    /// not parse or is not finite.
    static std::optional<float> parseFloat(std::string_view text);
    /// Shortest decimal form that reads back to the same float ("100", "0.5").
    static std::string numberText(float value);
    /// Shortest decimal form of an integer.
    static std::string numberText(long long value);
};

}  // namespace rcsim
