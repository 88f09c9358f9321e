#pragma once
// Locale-independent number parsing for model files (std::from_chars). A text
// parses only when all of it, after blanks, tabs and line ends at either end, is
// one number; a leading '+' is accepted. Floats must be finite: "nan", "inf"
// and values beyond the float range count as not parsing, so nothing
// non-finite ever leaves a model file.

#include <cstddef>
#include <string_view>

namespace rcsim {

class TextNumbers {
public:
    /// Decimal float with optional exponent ("1.5", "-2e3", ".5").
    static bool parseFloat(std::string_view text, float& out);
    /// A plain decimal float (up to 15 digits, exponent up to 2 digits) at the start of text, ending at a
    /// blank or the text's end: its length, with out set as parseFloat would set it; 0 for anything else,
    /// which the caller then parses as a whole token. For readers that scan a line.
    static std::size_t scanFloat(std::string_view text, float& out);
    /// The same for a decimal integer of at most 9 digits.
    static std::size_t scanInt(std::string_view text, int& out);
    /// The forms of both for readers that walk a text: the end of the number at p (before end), or null when
    /// no such number starts there; what follows the number is not looked at.
    static const char* scanFloat(const char* p, const char* end, float& out);
    static const char* scanInt(const char* p, const char* end, int& out);
    /// Decimal integer in the int range.
    static bool parseInt(std::string_view text, int& out);
    /// Hexadecimal digits without prefix or sign, in the int range.
    static bool parseHex(std::string_view text, int& out);
};

}  // namespace rcsim
