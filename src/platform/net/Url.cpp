/*
 * Percent-encodes text one byte at a time, copying unreserved bytes unchanged.
 */
#include "platform/net/Url.h"

namespace rcsim::platform {

namespace {

bool unreserved(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string Url::escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; the cast keeps the shift and table index non-negative. Byte
        // 0xC3 splits into 12 and 3, giving "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (unreserved(byte)) {
            escaped += c;
            continue;
        }
        escaped += '%';
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 0xF];
    }
    return escaped;
}

}  // namespace rcsim::platform
