#include "platform/ui/Utf8.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim::test {
namespace {

struct DecodeRow {
    const char* what;
    std::string text;
    std::vector<char32_t> codePoints;
};

TEST(Utf8, DecodesWellFormedTextAndReplacesBadBytes) {
    const std::vector<DecodeRow> rows = {
        // One to four bytes per code point.
        {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xA9", {U'a', 0xE9, 0x20AC, 0x1F6E9}},
        // A lone continuation byte and a truncated sequence: one replacement per byte.
        {"stray", "\x80z\xE2\x82", {0xFFFD, U'z', 0xFFFD, 0xFFFD}},
        // An overlong encoding of '/' and an encoded surrogate are not accepted.
        {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const DecodeRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<char32_t> decoded;
        for (std::size_t offset = 0; offset < row.text.size();) decoded.push_back(pf::utf8::decode(row.text, offset));
        EXPECT_EQ(decoded, row.codePoints);
        EXPECT_EQ(pf::utf8::length(row.text), row.codePoints.size());
    }
}

TEST(Utf8, StepsAndSnapsToCodePointBoundaries) {
    const std::string text = "a\xC3\xA9z";  // a é z: boundaries 0, 1, 3, 4
    EXPECT_EQ(pf::utf8::next(text, 1), 3u);
    EXPECT_EQ(pf::utf8::previous(text, 3), 1u);
    EXPECT_EQ(pf::utf8::previous(text, 0), 0u);
    EXPECT_EQ(pf::utf8::next(text, 4), 4u);
    EXPECT_EQ(pf::utf8::snap(text, 2), 1u);  // inside 'é'
    EXPECT_EQ(pf::utf8::snap(text, 3), 3u);
    EXPECT_EQ(pf::utf8::snap(text, 99), 4u);
    EXPECT_EQ(pf::utf8::prefixBytes(text, 2), 3u);
    EXPECT_EQ(pf::utf8::prefixBytes(text, 10), 4u);
}

}  // namespace
}  // namespace rcsim::test
