#include "modelfiles/TextNumbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rcsim {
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
        {" 3\t", true, 3.0f},                       // padding at either end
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
        float value = 0.0f;
        EXPECT_EQ(TextNumbers::parseFloat(row.text, value), row.parses) << row.text;
        if (row.parses) {
            EXPECT_FLOAT_EQ(value, row.value) << row.text;
        }
    }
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
        float value = 0.0f;
        ASSERT_TRUE(TextNumbers::parseFloat(text, value)) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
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
    float value = 0.0f;
    EXPECT_TRUE(TextNumbers::parseFloat("0.5", value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");  // back to the default when it was changed
}

TEST(TextNumbers, IntegersAndHex) {
    int value = 0;
    EXPECT_TRUE(TextNumbers::parseInt("+12", value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(TextNumbers::parseInt("1.0", value));
    EXPECT_FALSE(TextNumbers::parseInt("99999999999", value));  // outside int
    EXPECT_TRUE(TextNumbers::parseHex("b", value));
    EXPECT_EQ(value, 11);
    EXPECT_TRUE(TextNumbers::parseHex("30", value));
    EXPECT_EQ(value, 0x30);
    EXPECT_FALSE(TextNumbers::parseHex("-1", value));
    EXPECT_FALSE(TextNumbers::parseHex("", value));
    EXPECT_FALSE(TextNumbers::parseHex("0x10", value));  // the prefix is the caller's to skip
}

}  // namespace
}  // namespace rcsim
