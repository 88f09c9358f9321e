#pragma once
// Hands out the lines of a text held in memory, counting them for error
// messages. A line ends at CR, LF or CR LF; a final line end adds no empty
// line. The lines are views into the text.

#include <string_view>

namespace rcsim {

class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    /// The next line, or false at the end of the text.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        ++lineNumber_;
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        line = text_.substr(pos_, end - pos_);
        if (end == text_.size()) {
            pos_ = end;
        } else {
            const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
            pos_ = end + (crlf ? 2 : 1);
        }
        return true;
    }
    /// Number of the line last handed out, from 1.
    int lineNumber() const { return lineNumber_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
};

}  // namespace rcsim
