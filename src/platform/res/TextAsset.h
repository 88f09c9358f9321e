#pragma once
// A text resource (.txt): the whole UTF-8 text and its lines. A leading
// byte-order mark is dropped; CR, LF and CRLF each end a line, a final line
// without a newline is kept and a final newline adds no empty line.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

class TextAsset {
public:
    TextAsset(std::string name, std::string text);
    /// Bytes as read from a file.
    static TextAsset fromBytes(std::string name, std::span<const std::uint8_t> bytes);

    /// The file name without folder and extension.
    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string name_;
    std::string text_;
    std::vector<std::string> lines_;
};

}  // namespace rcsim::platform
