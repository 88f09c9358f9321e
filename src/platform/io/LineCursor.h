#pragma once
// Hands out the lines of a text held in memory, counting them for error
// messages. A line ends at CR, LF or CR LF; a final line end adds no empty
// line. The lines are views into the text.

#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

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
    /// Where the next line starts (textEnd() when there is none), for readers that scan it in place.
    const char* lineStart() const { return text_.data() + pos_; }
    const char* textEnd() const { return text_.data() + text_.size(); }
    /// Takes the next line, already read in place up to p (inside it or at its end), as next() would.
    void skipLine(const char* p) {
        const char* const end = textEnd();
        while (p < end && *p != '\n' && *p != '\r') ++p;
        ++lineNumber_;
        if (p < end) p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        pos_ = static_cast<std::size_t>(p - text_.data());
    }
    /// Takes `lines` lines read elsewhere; the next line starts at p.
    void skipLines(const char* p, int lines) {
        pos_ = static_cast<std::size_t>(p - text_.data());
        lineNumber_ += lines;
    }
    /// Number of the line last handed out, from 1.
    int lineNumber() const { return lineNumber_; }

    /// Every line of text, in order, as next() hands them out.
    static std::vector<std::string> allLines(std::string_view text) {
        std::vector<std::string> lines;
        LineCursor cursor(text);
        for (std::string_view line; cursor.next(line);) lines.emplace_back(line);
        return lines;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
};

}  // namespace rcsim::platform
