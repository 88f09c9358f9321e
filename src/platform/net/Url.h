#pragma once
// Escaping text for a web address or a form body: every byte outside the
// unreserved set (A-Z, a-z, 0-9, '-', '.', '_', '~') becomes '%' and two
// upper-case hex digits, so UTF-8 text is escaped byte by byte and the result
// is plain ASCII. Safe from any thread.

#include <string>
#include <string_view>

namespace rcsim::platform {

class Url {
public:
    /// "a b/ü" gives "a%20b%2F%C3%BC".
    static std::string escape(std::string_view text);
};

}  // namespace rcsim::platform
