/*
 * Splits UTF-8 text into code points with strict checking, and builds counting and cursor movement
 * on that one decoder. Since the other functions all step through decode(), they agree on where
 * boundaries lie, even in malformed text. Finding a boundary backwards means walking from the
 * start, so its cost grows with the offset.
 */
#include "platform/ui/Utf8.h"

namespace rcsim::platform::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

/// Length of a well-formed sequence starting at offset, 0 when malformed.
std::size_t sequenceLength(std::string_view text, std::size_t offset, char32_t& codePoint) {
    // The caller guarantees offset < text.size(); nothing checks it here.
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t count = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80u) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0u) == 0xC0u) {
        // minimum is the smallest value that needs this length, so overlong forms such as C0 80
        // are refused below.
        count = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        count = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        count = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return 0;
    }
    if (offset + count > text.size()) return 0;
    for (std::size_t i = 1; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!isContinuation(byte)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < minimum || value > 0x10FFFF || surrogate) return 0;
    codePoint = value;
    return count;
}

}  // namespace

char32_t decode(std::string_view text, std::size_t& offset) {
    char32_t codePoint = kReplacement;
    const std::size_t count = sequenceLength(text, offset, codePoint);
    // Advancing by at least one byte is what lets the loops below end. A truncated E2 82 yields
    // two replacements.
    offset += count == 0 ? 1 : count;
    return count == 0 ? kReplacement : codePoint;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); ++count) decode(text, offset);
    return count;
}

std::size_t next(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    decode(text, offset);
    return offset;
}

std::size_t previous(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    // Walk from the start so malformed bytes split the same way as when decoding forwards.
    std::size_t boundary = 0;
    // Stops before offset, so for "a" followed by the two-byte C3 A9, offset 3 gives 1 and offset
    // 1 gives 0.
    for (std::size_t at = 0; at < offset;) {
        boundary = at;
        decode(text, at);
    }
    return boundary;
}

std::size_t snap(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    std::size_t boundary = 0;
    // With <= an offset already on a boundary stays put: in the same text, offsets 1 and 2 both
    // give 1.
    for (std::size_t at = 0; at <= offset;) {
        boundary = at;
        decode(text, at);
    }
    return boundary;
}

std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count && offset < text.size(); ++i) decode(text, offset);
    return offset;
}

}  // namespace rcsim::platform::utf8
