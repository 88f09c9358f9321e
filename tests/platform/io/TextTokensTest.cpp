/*
 * Checks cutting text into pieces, trimming its ends and stepping through a line field by field.
 * The pieces are string views, so the text they were cut from has to outlive them; splitCopies is
 * the variant that yields strings of their own.
 */
#include "platform/io/TextTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim::platform {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(TextTokens, SplitDropsOrKeepsEmptyPieces) {
    struct Row {
        std::string text;
        std::string separators;
        Pieces dropped;
        Pieces kept;
    };
    // With Keep, n separators give n + 1 pieces: the second text has 6 blanks and yields 7 pieces,
    // 5 of them empty.
    const std::vector<Row> rows = {
        {"a b", " ", {"a", "b"}, {"a", "b"}},
        {"  a   b ", " ", {"a", "b"}, {"", "", "a", "", "", "b", ""}},  // runs and blanks at the ends
        {"a\tb c", " ", {"a\tb", "c"}, {"a\tb", "c"}},                  // a tab is no blank
        {"a\tb \rc", " \t\r", {"a", "b", "c"}, {"a", "b", "", "c"}},    // any of several separators
        {"", " ", {}, {""}},
        {"   ", " ", {}, {"", "", "", ""}},
        {"abc", " ", {"abc"}, {"abc"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextTokens::split(row.text, row.separators, EmptyPieces::Drop), row.dropped) << row.text;
        EXPECT_EQ(TextTokens::split(row.text, row.separators, EmptyPieces::Keep), row.kept) << row.text;
        const std::vector<std::string> copies = TextTokens::splitCopies(row.text, row.separators, EmptyPieces::Keep);
        EXPECT_EQ(Pieces(copies.begin(), copies.end()), row.kept) << row.text;
    }
}

TEST(TextTokens, SplitIntoReusesTheVector) {
    // The old content must go first: appending would leave five pieces instead of two.
    std::vector<std::string_view> tokens = {"stale", "pieces", "left"};
    TextTokens::split("x y", " ", EmptyPieces::Drop, tokens);
    EXPECT_EQ(tokens, (Pieces{"x", "y"}));
}

TEST(TextTokens, TrimDropsWhiteSpaceAtTheEndsOnly) {
    EXPECT_EQ(TextTokens::trim(" \t\r\n\v\fa b\t \n"), "a b");
    EXPECT_EQ(TextTokens::trim(" \t "), "");
    EXPECT_EQ(TextTokens::trim("\xC2\xA0x"), "\xC2\xA0x");  // a no-break space stays
}

TEST(TokenCursor, HandsOutFieldsBetweenRunsOfBlanks) {
    TokenCursor cursor;
    // Only the blank separates fields here, so the tab stays inside "1\t2".
    cursor.reset("  loc 1\t2   3 ");
    std::string_view field;
    Pieces fields;
    while (cursor.next(field)) fields.push_back(field);
    EXPECT_EQ(fields, (Pieces{"loc", "1\t2", "3"}));
    EXPECT_FALSE(cursor.next(field));  // stays at the end

    cursor.reset("numvert   12 rest");
    ASSERT_TRUE(cursor.next(field));
    EXPECT_EQ(cursor.rest(), "12 rest");  // from the next field on
    // Counts from the start of rest(), so 2 characters step over "12" and the next field is
    // "rest".
    cursor.consume(2);
    ASSERT_TRUE(cursor.next(field));
    EXPECT_EQ(field, "rest");
}

}  // namespace
}  // namespace rcsim::platform
