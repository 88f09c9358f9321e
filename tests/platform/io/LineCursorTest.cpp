/*
 * Checks how LineCursor splits text into lines and numbers them, both when it is stepped with next
 * and when a caller reads part of the text itself and reports back how far it got. The number
 * belongs to the line last taken, counting from 1.
 */
#include "platform/io/LineCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim::platform {
namespace {

using Lines = std::vector<std::string>;

TEST(LineCursor, LinesEndAtCrLfOrCrLf) {
    struct Row {
        const char* what;
        std::string text;
        Lines lines;
    };
    const std::vector<Row> rows = {
        {"LF", "a\nb\n", {"a", "b"}},  // a final line end adds no empty line
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty lines kept", "\n\na\n\n", {"", "", "a", ""}},
        {"blanks stay in the line", " a \t\n", {" a \t"}},
        {"empty text", "", {}},
        {"CR at the very end", "a\r", {"a"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LineCursor::allLines(row.text), row.lines) << row.what;
        LineCursor cursor(row.text);
        // Stepping by hand must give as many lines as allLines, with the number rising by one each
        // time.
        std::string_view line;
        int count = 0;
        while (cursor.next(line)) EXPECT_EQ(cursor.lineNumber(), ++count) << row.what;
        EXPECT_EQ(count, static_cast<int>(row.lines.size())) << row.what;
    }
}

TEST(LineCursor, ReadersThatScanInPlaceKeepTheCount) {
    const std::string text = "1 2 3\r\nnext\nlast";
    LineCursor cursor(text);
    // lineStart() + 3 lies just after "1 2"; the skip passes " 3" and its CR LF as one line end.
    cursor.skipLine(cursor.lineStart() + 3);  // read "1 2" in place, the rest of the line skipped
    EXPECT_EQ(cursor.lineNumber(), 1);
    std::string_view line;
    ASSERT_TRUE(cursor.next(line));
    EXPECT_EQ(line, "next");
    // Moves to the end and adds one line to the two already counted, hence 3.
    cursor.skipLines(cursor.textEnd(), 1);  // "last" read elsewhere
    EXPECT_EQ(cursor.lineNumber(), 3);
    EXPECT_FALSE(cursor.next(line));
}

}  // namespace
}  // namespace rcsim::platform
