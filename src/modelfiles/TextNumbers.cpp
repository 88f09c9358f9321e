#include "modelfiles/TextNumbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rcsim {

namespace {

bool isPadding(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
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
bool parseWhole(std::string_view text, T& out, int base) {
    text = withoutPlus(trimmed(text));
    if (text.empty()) return false;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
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

/// Appends the digits at p to digits, 8 at a time while it can; returns the end of the digits.
const char* readDigits(const char* p, const char* const end, std::uint64_t& digits) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8 && eightDigits(p)) {
            digits = digits * 100000000ull + valueOfEightDigits(p);
            p += 8;
        }
    }
    for (; p < end && *p >= '0' && *p <= '9'; ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    return p;
}

/// A decimal of at most 15 digits and an exponent of at most two digits ("-0.498178", "0.681180000305",
/// "12.5e-3") at the start of [p, end), rounded exactly as from_chars rounds it; the end of the number, or
/// null when the text does not start with such a number. The digits are an exact double; one
/// multiplication by the (rounded) power of ten leaves the double within a few units of its last place of
/// the true value, so its rounding to float is the true value's unless it lies that close to a point halfway
/// between two floats, which also gives null (from_chars decides then).
const char* simpleFloat(const char* p, const char* const end, float& out) {
    constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr double kInversePowers[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                         1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                         1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    constexpr int kMaxDigits = 15;  // below 2^53
    constexpr int kMaxScale = 22;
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
    p = readDigits(p, end, digits);
    count = static_cast<int>(p - integer);
    bool any = p != first;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        if (count == 0) {
            while (p < end && *p == '0') ++p;
        }
        const char* const significant = p;
        p = readDigits(p, end, digits);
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
    if (scale < -kMaxScale || scale > kMaxScale) return nullptr;
    const double exact = static_cast<double>(digits);
    const double value = scale >= 0 ? exact * kInversePowers[scale] : exact * kPowers[-scale];
    // The double bits below float precision; 2^28 of them is the halfway point between two floats.
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
    constexpr std::int64_t kHalfway = std::int64_t{1} << 28;
    constexpr std::int64_t kSlack = 8;  // units of the double's last place, with room for a binade edge
    const auto below = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value) & kBelowFloat);
    if (below > kHalfway - kSlack && below < kHalfway + kSlack) return nullptr;
    const auto rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) return nullptr;
    out = negative ? -rounded : rounded;
    return p;
}

}  // namespace

bool TextNumbers::parseFloat(std::string_view text, float& out) {
    text = withoutPlus(trimmed(text));
    if (text.empty()) return false;
    if (simpleFloat(text.data(), text.data() + text.size(), out) == text.data() + text.size()) return true;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

std::size_t TextNumbers::scanFloat(std::string_view text, float& out) {
    const char* const end = text.data() + text.size();
    const char* const stop = simpleFloat(text.data(), end, out);
    if (stop == nullptr || (stop != end && *stop != ' ')) return 0;
    return static_cast<std::size_t>(stop - text.data());
}

std::size_t TextNumbers::scanInt(std::string_view text, int& out) {
    constexpr int kMaxDigits = 9;  // always inside int
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t first = i;
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (i - first == kMaxDigits) return 0;
        value = value * 10 + (text[i] - '0');
    }
    if (i == first || (i < text.size() && text[i] != ' ')) return 0;
    out = negative ? -value : value;
    return i;
}

bool TextNumbers::parseInt(std::string_view text, int& out) {
    if (!text.empty() && scanInt(text, out) == text.size()) return true;
    return parseWhole(text, out, 10);
}

bool TextNumbers::parseHex(std::string_view text, int& out) {
    text = trimmed(text);
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    return parseWhole(text, out, 16);
}

}  // namespace rcsim
