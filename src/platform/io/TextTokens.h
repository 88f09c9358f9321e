#pragma once
// Lines of text files cut into tokens: trimming, splitting at separator
// characters, and a cursor that hands out blank-separated fields in place.
// Tokens are views into the line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

/// Whether split() keeps the empty pieces between two neighbouring separators (and at the ends).
enum class EmptyPieces : std::uint8_t { Drop, Keep };

class TextTokens {
public:
    /// Without white space (blank, tab, CR, LF, VT, FF) at either end.
    static std::string_view trim(std::string_view text);
    /// The pieces of text between the characters of separators ("a  b" at " ": "a", "b", or with the empty
    /// piece kept "a", "", "b"). An empty text gives no piece when empty ones are dropped, one empty piece
    /// when they are kept.
    static std::vector<std::string_view> split(std::string_view text, std::string_view separators, EmptyPieces empty);
    /// The same into tokens (cleared first), so a reader of many lines reuses one vector.
    static void split(std::string_view text, std::string_view separators, EmptyPieces empty,
                      std::vector<std::string_view>& tokens);
    /// The pieces of split() as strings of their own, for tables that outlive the line.
    static std::vector<std::string> splitCopies(std::string_view text, std::string_view separators, EmptyPieces empty);
};

/// The blank-separated fields of one line, taken in order without copying (runs of blanks count as one;
/// a tab is part of a field).
class TokenCursor {
public:
    void reset(std::string_view line) { rest_ = line; }
    /// The next field, or false when the line has none left.
    bool next(std::string_view& field) {
        skipBlanks();
        if (rest_.empty()) return false;
        std::size_t length = 0;
        while (length < rest_.size() && rest_[length] != ' ') ++length;
        field = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return true;
    }
    /// The rest of the line from the next field on, for readers that scan a number in place.
    std::string_view rest() {
        skipBlanks();
        return rest_;
    }
    /// Takes length characters of rest() as read.
    void consume(std::size_t length) { rest_.remove_prefix(length); }

private:
    void skipBlanks() {
        std::size_t blanks = 0;
        while (blanks < rest_.size() && rest_[blanks] == ' ') ++blanks;
        rest_.remove_prefix(blanks);
    }

    std::string_view rest_;
};

}  // namespace rcsim::platform
