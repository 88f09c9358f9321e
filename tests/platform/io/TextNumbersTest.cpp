#include "platform/io/TextNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rcsim::platform {
namespace {

TEST(TextNumbers, FloatsParseWholeAndFiniteOnly) {
    struct Row {
        std::string text;
        bool parses;
        float value;
    };
    const std::vector<Row> rows = {
        {"1.5", true, 1.5f},                        // plain decimal
        {"-2e3", true, -2000.0f},                   // exponent
        {"+.25", true, 0.25f},                      // leading plus and no integer digits
        {"1,5", false, 0.0f},                       // a comma is no decimal point, whatever the locale
        {"1.5x", false, 0.0f},                      // trailing text
        {"", false, 0.0f},                          // empty
        {"nan", false, 0.0f},                       // not finite
        {"inf", false, 0.0f},                       // not finite
        {"1e39", false, 0.0f},                      // beyond the float range
        {"+-1", false, 0.0f},                       // two signs
        {"1e7777777777777777777777", false, 0.0f},  // an exponent of many digits
        {"1e-0000000000000000000001", true, 0.1f},  // leading zeros of the exponent
        {"25e-1", true, 2.5f},                      // exponent shifts the digits
    };
    for (const Row& row : rows) {
        for (const Trim trim : {Trim::Exact, Trim::WhiteSpace}) {
            const std::optional<float> value = TextNumbers::parseFloat(row.text, trim);
            EXPECT_EQ(value.has_value(), row.parses) << row.text;
            if (row.parses && value) {
                EXPECT_FLOAT_EQ(*value, row.value) << row.text;
            }
        }
    }
}

TEST(TextNumbers, TrimmingIsTheCallersChoice) {
    struct Row {
        std::string text;
        bool exact;  ///< parses without trimming
        bool white;  ///< parses with white space trimmed
    };
    const std::vector<Row> rows = {
        {"3", true, true},           // nothing to trim
        {" 3\t", false, true},       // blank and tab around it
        {"\r\n3\v\f", false, true},  // line ends and the rarer white space
        {"3 4", false, false},       // white space inside stays
        {" ", false, false},         // nothing but white space
        {"\xC2\xA0"
         "3",
         false, false},  // a no-break space is no white space
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextNumbers::parseFloat(row.text, Trim::Exact).has_value(), row.exact) << row.text;
        EXPECT_EQ(TextNumbers::parseFloat(row.text, Trim::WhiteSpace).has_value(), row.white) << row.text;
        EXPECT_EQ(TextNumbers::parseInt(row.text, Trim::Exact).has_value(), row.exact) << row.text;
        EXPECT_EQ(TextNumbers::parseInt(row.text, Trim::WhiteSpace).has_value(), row.white) << row.text;
        EXPECT_EQ(TextNumbers::parseInt64(row.text, Trim::WhiteSpace).has_value(), row.white) << row.text;
        EXPECT_EQ(TextNumbers::parseHex(row.text, Trim::WhiteSpace).has_value(), row.white) << row.text;
    }
    EXPECT_EQ(TextNumbers::parseInt(" -7 ", Trim::WhiteSpace), -7);
}

TEST(TextNumbers, FloatsRoundExactlyAsFromChars) {
    // Short decimals take a quick path; it must give the very float from_chars gives.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 9);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 200000; ++i) {
        std::string text = i % 2 == 0 ? "-" : "";
        const int before = length(random) % 4;
        for (int d = 0; d < before; ++d) text += static_cast<char>('0' + digit(random));
        text += ".";
        for (int d = length(random); d > 0; --d) text += static_cast<char>('0' + digit(random));
        if (i % 3 == 0) text += "e" + std::to_string(exponent(random));
        float expected = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const std::optional<float> value = TextNumbers::parseFloat(text, Trim::Exact);
        ASSERT_TRUE(value) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*value), std::bit_cast<std::uint32_t>(expected)) << text;
        float scanned = 0.0f;
        const std::size_t length = TextNumbers::scanFloat(text + " 7", scanned);
        if (length > 0) {  // the quick scan of a line either agrees or leaves the token to parseFloat
            ASSERT_EQ(length, text.size()) << text;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(scanned), std::bit_cast<std::uint32_t>(expected)) << text;
        }
    }
}

TEST(TextNumbers, ScanningALongTextAgreesWithFromChars) {
    // Inside a long text numbers are read 8 bytes at a time; each scan must stop at the number's end with
    // from_chars' float, or leave the number to parseFloat. Forms: signs, 0 to 10 integer digits, 0 to 18
    // fraction digits, exponents, and what may follow a number.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> digit(0, 9);
    const char* const followers[] = {" ", "\n", "\r\n", "x"};
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> numbers;  // start, length
    for (int i = 0; i < 60000; ++i) {
        std::string number = i % 3 == 0 ? "-" : "";
        for (int d = i % 11; d > 0; --d) number += static_cast<char>('0' + digit(random));
        if (i % 7 != 0) {
            number += '.';
            for (int d = (i / 11) % 19; d > 0; --d) number += static_cast<char>('0' + digit(random));
        }
        if (i % 13 == 0) number += "e" + std::to_string(i % 9 - 4);
        numbers.emplace_back(text.size(), number.size());
        text += number + followers[i % 4];
    }
    int quick = 0;
    for (const auto& [start, length] : numbers) {
        const char* const begin = text.data() + start;
        float expected = 0.0f;
        const auto [end, error] = std::from_chars(begin, begin + length, expected);
        float value = 0.0f;
        const char* const stop = TextNumbers::scanFloat(begin, text.data() + text.size(), value);
        if (stop == nullptr) continue;
        ++quick;
        ASSERT_TRUE(error == std::errc() && end == begin + length) << std::string(begin, length);
        ASSERT_EQ(stop, begin + length) << std::string(begin, length);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
            << std::string(begin, length);
    }
    EXPECT_GT(quick, 30000);  // most forms are scanned, not left to parseFloat
}

TEST(TextNumbers, ScanningStopsAtABlankOnly) {
    struct Row {
        std::string text;
        std::size_t length;
    };
    const std::vector<Row> rows = {
        {"0.5 1", 3},   // ends at the blank
        {"-12", 3},     // ends at the text's end
        {"0.5\t1", 0},  // a tab is part of the token: left to parseFloat
        {"0.5x", 0},    // not a whole number
        {"+1", 0},      // a plus sign: left to parseFloat
        {"1e123 ", 0},  // exponent too long for the scan
        {"", 0},
    };
    for (const Row& row : rows) {
        float value = 0.0f;
        EXPECT_EQ(TextNumbers::scanFloat(row.text, value), row.length) << row.text;
    }
    int value = 0;
    EXPECT_EQ(TextNumbers::scanInt("-42 7", value), 3u);
    EXPECT_EQ(value, -42);
    EXPECT_EQ(TextNumbers::scanInt("1234567890", value), 0u);  // ten digits: left to parseInt
    EXPECT_EQ(TextNumbers::scanInt("4.2", value), 0u);
    EXPECT_EQ(TextNumbers::scanInt("-", value), 0u);
}

TEST(TextNumbers, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(TextNumbers::parseFloat("0.5", Trim::Exact), 0.5f);
    EXPECT_EQ(TextNumbers::format(0.5f), "0.5");
    EXPECT_EQ(TextNumbers::formatFixed(2.25f, 2), "2.25");
    if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");  // back to the default when it was changed
}

TEST(TextNumbers, IntegersAndHex) {
    struct Row {
        std::string text;
        std::optional<int> decimal;
        std::optional<std::int64_t> wide;
        std::optional<std::uint32_t> hex;
    };
    const std::vector<Row> rows = {
        {"+12", 12, 12, std::nullopt},                             // a plus sign for decimals only
        {"-12", -12, -12, std::nullopt},                           // a sign is no hexadecimal digit
        {"1.0", std::nullopt, std::nullopt, std::nullopt},         // no point in an integer
        {"2147483647", 2147483647, 2147483647, std::nullopt},      // the largest int; ten hexadecimal digits
        {"99999999999", std::nullopt, 99999999999, std::nullopt},  // beyond int, inside 64 bits
        {"b", std::nullopt, std::nullopt, 11u},                    // hexadecimal digits
        {"30", 30, 30, 0x30u},
        {"80000010", 80000010, 80000010, 0x80000010u},  // the top bit is a digit like any other
        {"ffffffff", std::nullopt, std::nullopt, 0xffffffffu},
        {"100000000", 100000000, 100000000, std::nullopt},   // nine hexadecimal digits: beyond 32 bits
        {"0x10", std::nullopt, std::nullopt, std::nullopt},  // the prefix is the caller's to skip
        {"+-1", std::nullopt, std::nullopt, std::nullopt},   // two signs
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextNumbers::parseInt(row.text, Trim::Exact), row.decimal) << row.text;
        EXPECT_EQ(TextNumbers::parseInt64(row.text, Trim::Exact), row.wide) << row.text;
        EXPECT_EQ(TextNumbers::parseHex(row.text, Trim::Exact), row.hex) << row.text;
    }
}

TEST(TextNumbers, FormatsReadBackExactly) {
    const std::vector<float> floats = {0.0f,        -0.0f,    0.5f,          100.0f,
                                       1.0f / 3.0f, -2.5e-7f, 3.4028235e38f, std::numeric_limits<float>::denorm_min()};
    for (const float value : floats) {
        const std::string text = TextNumbers::format(value);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*TextNumbers::parseFloat(text, Trim::Exact)),
                  std::bit_cast<std::uint32_t>(value))
            << text;
    }
    struct Row {
        std::string text;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {TextNumbers::format(100.0f), "100"},  // no point for a whole value
        {TextNumbers::format(0.1f), "0.1"},    // shortest, not the float's exact binary value
        {TextNumbers::format(0.1), "0.1"},
        {TextNumbers::format(-42), "-42"},
        {TextNumbers::format(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {TextNumbers::format(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {TextNumbers::formatSignificant(1.0f / 3.0f, 7), "0.3333333"},
        {TextNumbers::formatSignificant(0.5f, 7), "0.5"},  // no trailing zeros
        {TextNumbers::formatSignificant(1e-5f, 7), "1e-05"},
        {TextNumbers::formatSignificant(123456789.0f, 3), "1.23e+08"},
        {TextNumbers::formatFixed(0.25f, 1), "0.2"},  // halfway: to even
        {TextNumbers::formatFixed(-1.96f, 1), "-2.0"},
        {TextNumbers::formatFixed(7.0f, 0), "7"},
        {TextNumbers::formatFixed(3.4028235e38f, 1), "340282346638528859811704183484516925440.0"},  // widest
    };
    for (const Row& row : rows) EXPECT_EQ(row.text, row.expected);
}

}  // namespace
}  // namespace rcsim::platform
