/*
 * Runs a table of raw strings through pf::Url::escape and compares each result with its exact
 * percent-encoded form.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace {

TEST(Url, EscapeKeepsOnlyUnreservedBytes) {
    struct Row {
        std::string text;
        std::string escaped;
        const char* why;
    };
    // The NUL row passes its length, 3, because building the string from the bare literal would
    // stop at the NUL and test only "a". The newline row expects %0A, so hex below 16 keeps its
    // leading zero.
    const std::vector<Row> rows = {
        {"", "", "nothing to escape"},
        {"AZaz09-._~", "AZaz09-._~", "the unreserved set stays as it is"},
        {"Pilot One", "Pilot%20One", "a space is %20, not '+'"},
        {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f", "address delimiters are escaped"},
        {"100%+", "100%25%2B", "'%' and '+' are escaped, so decoding gives them back"},
        {"Flügel", "Fl%C3%BCgel", "UTF-8 byte by byte, upper-case hex"},
        {std::string("a\0b", 3), "a%00b", "a NUL byte"},
        {"\xFF\x7F\n", "%FF%7F%0A", "high, delete and control bytes"},
    };
    // EXPECT_EQ lets later rows run after a mismatch.
    for (const Row& row : rows) EXPECT_EQ(pf::Url::escape(row.text), row.escaped) << row.why;
}

}  // namespace
