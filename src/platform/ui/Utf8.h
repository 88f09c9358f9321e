#pragma once
// UTF-8 helpers for text layout and editing. Offsets are byte offsets into the
// text; a malformed or truncated sequence decodes as U+FFFD and counts as one
// code point of one byte, so every offset these functions return is a
// boundary the next call accepts.

#include <cstddef>
#include <string>
#include <string_view>

namespace rcsim::platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

/// The code point at offset (offset < text.size()); advances offset past it.
char32_t decode(std::string_view text, std::size_t& offset);
/// Number of code points.
std::size_t length(std::string_view text);
/// Offset of the code point after the one at offset (text.size() at the end).
std::size_t next(std::string_view text, std::size_t offset);
/// Offset of the code point before offset (0 at the start).
std::size_t previous(std::string_view text, std::size_t offset);
/// The code point boundary at or before offset (text.size() for offsets past the end).
std::size_t snap(std::string_view text, std::size_t offset);
/// Bytes taken by the first count code points (all of text when it has fewer).
std::size_t prefixBytes(std::string_view text, std::size_t count);

}  // namespace rcsim::platform::utf8
