#pragma once
// Numbers in text files and messages, locale-independent and exact: every
// reader and writer of the program goes through here.
//
// Text -> number: a number is an optional sign ('-', or one '+') and decimal
// digits (floats: with an optional point, fraction and exponent, "1.5",
// "-2e3", ".5"; hexadecimal: digits only). It must fill the text after the
// given trimming. Floats are rounded exactly as std::from_chars rounds them
// and must be finite: "nan", "inf" and values beyond the float range do not
// parse, so nothing non-finite leaves a file. Integers must fit their type.
//
// Number -> text: the shortest decimal that reads back to the same value, or
// a given number of significant digits or decimals.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {

/// What around a number a parse accepts.
enum class Trim : std::uint8_t {
    Exact,       ///< nothing: the number fills the text
    WhiteSpace,  ///< blanks, tabs, CR, LF, VT and FF at either end are dropped first
};

class TextNumbers {
public:
    static std::optional<float> parseFloat(std::string_view text, Trim trim);
    static std::optional<int> parseInt(std::string_view text, Trim trim);
    static std::optional<std::int64_t> parseInt64(std::string_view text, Trim trim);
    /// Hexadecimal digits (either case) without prefix or sign, in 32 bits.
    static std::optional<std::uint32_t> parseHex(std::string_view text, Trim trim);

    /// For readers that scan a line: a plain decimal float (up to 15 digits, exponent up to 2 digits) at
    /// the start of text, ending at a blank or the text's end: its length, with out set as parseFloat
    /// would set it; 0 for anything else, which the caller then parses as a whole token.
    static std::size_t scanFloat(std::string_view text, float& out);
    /// The same for a decimal integer of at most 9 digits (no '+').
    static std::size_t scanInt(std::string_view text, int& out);
    /// The forms of both for readers that walk a text: the end of the number at p (before end), or null when
    /// no such number starts there; what follows the number is not looked at.
    static const char* scanFloat(const char* p, const char* end, float& out);
    static const char* scanInt(const char* p, const char* end, int& out);

    /// Shortest decimal text that reads back to the same value ("100", "0.5", "1e-07").
    static std::string format(float value);
    static std::string format(double value);
    template <std::integral T>
    static std::string format(T value) {
        char buffer[24];  // 20 digits of a 64-bit value and a sign
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, written.ptr);
    }
    /// At most `digits` (1 to 9) significant digits, without trailing zeros; the exponent form ("1e-05")
    /// for very small or large values.
    static std::string formatSignificant(float value, int digits);
    /// Exactly `decimals` (0 to 9) digits after the point ("0.5" with 1, "2" with 0).
    static std::string formatFixed(float value, int decimals);
};

}  // namespace rcsim::platform
