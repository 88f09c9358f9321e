#include "platform/io/TextNumbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rcsim::platform {

namespace {

bool isPadding(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text, Trim trim) {
    if (trim == Trim::Exact) return text;
    while (!text.empty() && isPadding(text.front())) text.remove_prefix(1);
    while (!text.empty() && isPadding(text.back())) text.remove_suffix(1);
    return text;
}

/// Drops one leading '+' that from_chars would refuse; a second sign stays and fails.
std::string_view withoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class T>
std::optional<T> parseWhole(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// True when the 8 bytes at p are all decimal digits (SWAR, as fast_float does it).
bool eightDigits(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
            0x3333333333333333ull);
}

/// The value of 8 decimal digits at p, the first the most significant (little-endian loads).
std::uint64_t valueOfEightDigits(const char* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    v -= 0x3030303030303030ull;
    v = (v * 10) + (v >> 8);
    return (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
}

struct DigitRun {
    const char* end;      ///< first byte after the digits
    std::uint64_t value;  ///< the digits appended to the value given
};

/// Appends the decimal digits at p to value, 8 at a time while it can. (Value and position travel by value:
/// through a reference the compiler must assume the text bytes may alias them.)
inline DigitRun readDigits(const char* p, const char* const end, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8 && eightDigits(p)) {
            value = value * 100000000ull + valueOfEightDigits(p);
            p += 8;
        }
    }
    for (; p < end && static_cast<unsigned char>(*p - '0') <= 9; ++p) {
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return {p, value};
}

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kInversePowers[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                                     1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr std::uint64_t kDigitPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr int kMaxDigits = 15;  // below 2^53
constexpr int kMaxScale = 22;

/// digits * 10^-scale rounded to float exactly as from_chars rounds it, for at most kMaxDigits digits and
/// |scale| <= kMaxScale; false when that cannot be told here or the float is not finite. The digits are an
/// exact double; one multiplication by the (rounded) power of ten leaves the double within a few units of
/// its last place of the true value, so its rounding to float is the true value's unless it lies that
/// close to a point halfway between two floats (from_chars decides then).
bool roundedFloat(std::uint64_t digits, int scale, bool negative, float& out) {
    if (scale < -kMaxScale || scale > kMaxScale) return false;
    const auto exact = static_cast<double>(digits);
    const double value = scale >= 0 ? exact * kInversePowers[scale] : exact * kPowers[-scale];
    // The double bits below float precision; 2^28 of them is the halfway point between two floats.
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
    constexpr std::int64_t kHalfway = std::int64_t{1} << 28;
    constexpr std::int64_t kSlack = 8;  // units of the double's last place, with room for a binade edge
    const auto below = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value) & kBelowFloat);
    if (below > kHalfway - kSlack && below < kHalfway + kSlack) return false;
    const auto rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) return false;
    out = negative ? -rounded : rounded;
    return true;
}

/// A decimal of at most 15 digits and an exponent of at most two digits ("-0.498178", "0.681180000305",
/// "12.5e-3") at the start of [p, end), rounded as from_chars rounds it; the end of the number, or null
/// when the text does not start with such a number or roundedFloat cannot tell.
const char* simpleFloat(const char* p, const char* const end, float& out) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (p == end) return nullptr;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* const first = p;
    std::uint64_t digits = 0;
    int count = 0;  // digits from the first non-zero one
    int scale = 0;
    while (p < end && *p == '0') ++p;
    const char* const integer = p;
    const DigitRun integerDigits = readDigits(p, end, digits);
    p = integerDigits.end;
    digits = integerDigits.value;
    count = static_cast<int>(p - integer);
    bool any = p != first;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        if (count == 0) {
            while (p < end && *p == '0') ++p;
        }
        const char* const significant = p;
        const DigitRun fractionDigits = readDigits(p, end, digits);
        p = fractionDigits.end;
        digits = fractionDigits.value;
        count += static_cast<int>(p - significant);
        scale = static_cast<int>(p - fraction);
        any = any || p != fraction;
    }
    if (!any || count > kMaxDigits) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
        int exponent = 0;
        int exponentDigits = 0;
        for (; p < end && isDigit(*p); ++p, ++exponentDigits) {
            if (exponentDigits == 2) return nullptr;  // a longer exponent is from_chars' to judge
            exponent = exponent * 10 + (*p - '0');
        }
        if (exponentDigits == 0) return nullptr;
        scale += negativeExponent ? exponent : -exponent;
    }
    return roundedFloat(digits, scale, negative, out) ? p : nullptr;
}

std::uint64_t load8(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

/// How many of the 8 bytes of word (first byte lowest) are decimal digits before the first other byte. Of
/// c + 0x46 and c - 0x30 one has its top bit set just when c is no digit; carries and borrows only start at
/// such a byte, so the lowest byte flagged is the first that is no digit.
int leadingDigitCount(std::uint64_t word) {
    const std::uint64_t other =
        ((word + 0x4646464646464646ull) | (word - 0x3030303030303030ull)) & 0x8080808080808080ull;
    return other == 0 ? 8 : std::countr_zero(other) / 8;
}

/// The value of the first n (0 to 8) digits of word: the rest shifted out, the gap read as leading zeros.
std::uint64_t leadingDigitsValue(std::uint64_t word, int n) {
    if (n == 0) return 0;
    std::uint64_t v = (word - 0x3030303030303030ull) << (8 * (8 - n));
    v = (v * 10) + (v >> 8);
    return (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
            (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
           32;
}

/// The common short decimals ("-0.268688", "0.681180000305", "12") read 8 bytes at a time without a branch
/// per digit, which the varying lengths would mispredict; anything else goes to simpleFloat. Needs 32 bytes
/// of text from p: the longest number taken here (1 + 7 + 1 + 15 bytes) and the byte after it.
const char* quickFloat(const char* const start, const char* const end, float& out) {
    const char* p = start;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t word = load8(p);
    const int integerDigits = leadingDigitCount(word);
    if (integerDigits == 8) return simpleFloat(start, end, out);
    std::uint64_t digits = leadingDigitsValue(word, integerDigits);
    p += integerDigits;
    int fractionDigits = 0;
    if (*p == '.') {
        ++p;
        for (int chunk = 0; chunk < 2; ++chunk) {
            word = load8(p);
            const int n = leadingDigitCount(word);
            digits = digits * kDigitPowers[n] + leadingDigitsValue(word, n);
            p += n;
            fractionDigits += n;
            if (n < 8) break;
        }
    }
    const int count = integerDigits + fractionDigits;
    if (count == 0) return nullptr;
    if (count > kMaxDigits || *p == 'e' || *p == 'E' || (*p >= '0' && *p <= '9')) return simpleFloat(start, end, out);
    return roundedFloat(digits, fractionDigits, negative, out) ? p : nullptr;
}

/// Length of the number that ends at stop when a blank or the text's end follows it, else 0.
std::size_t endsAtBlank(std::string_view text, const char* stop) {
    if (stop == nullptr || (stop != text.data() + text.size() && *stop != ' ')) return 0;
    return static_cast<std::size_t>(stop - text.data());
}

/// Decimal text of value by to_chars with the given format and precision.
template <class... Format>
std::string written(float value, Format... format) {
    char buffer[64];  // the widest fixed float: 39 digits, a sign, a point and 9 decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<float> TextNumbers::parseFloat(std::string_view text, Trim trim) {
    text = withoutPlus(trimmed(text, trim));
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    if (simpleFloat(text.data(), text.data() + text.size(), value) == text.data() + text.size()) return value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> TextNumbers::parseInt(std::string_view text, Trim trim) {
    text = trimmed(text, trim);
    if (int value = 0; !text.empty() && scanInt(text, value) == text.size()) return value;
    return parseWhole<int>(withoutPlus(text), 10);
}

std::optional<std::int64_t> TextNumbers::parseInt64(std::string_view text, Trim trim) {
    return parseWhole<std::int64_t>(withoutPlus(trimmed(text, trim)), 10);
}

std::optional<std::uint32_t> TextNumbers::parseHex(std::string_view text, Trim trim) {
    text = trimmed(text, trim);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    return parseWhole<std::uint32_t>(text, 16);
}
const char* TextNumbers::scanFloat(const char* p, const char* end, float& out) {
    constexpr std::ptrdiff_t kQuickBytes = 32;
    return end - p >= kQuickBytes ? quickFloat(p, end, out) : simpleFloat(p, end, out);
}

const char* TextNumbers::scanInt(const char* p, const char* const end, int& out) {
    constexpr std::ptrdiff_t kMaxDigits = 9;  // always inside int
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* const first = p;
    int value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (p - first == kMaxDigits) return nullptr;
        value = value * 10 + (*p - '0');
    }
    if (p == first) return nullptr;
    out = negative ? -value : value;
    return p;
}

std::size_t TextNumbers::scanFloat(std::string_view text, float& out) {
    return endsAtBlank(text, scanFloat(text.data(), text.data() + text.size(), out));
}

std::size_t TextNumbers::scanInt(std::string_view text, int& out) {
    return endsAtBlank(text, scanInt(text.data(), text.data() + text.size(), out));
}

std::string TextNumbers::format(float value) {
    return written(value);
}

std::string TextNumbers::format(double value) {
    char buffer[32];  // the longest shortest double: "-2.2250738585072014e-308"
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TextNumbers::formatSignificant(float value, int digits) {
    return written(value, std::chars_format::general, std::clamp(digits, 1, 9));
}

std::string TextNumbers::formatFixed(float value, int decimals) {
    return written(value, std::chars_format::fixed, std::clamp(decimals, 0, 9));
}

}  // namespace rcsim::platform
