// Any accepted part must land strictly inside the root.
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"

#include <cstdlib>
#include <string_view>

// Joins the input to a fixed root and aborts when an accepted path fails the containment check or
// compares equal to the root.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const std::filesystem::path root = "/srv/rcsim-root";
    const std::string_view part(reinterpret_cast<const char*>(data), size);
    const auto joined = pf::joinChecked(root, part);
    // An empty result means the part was refused, which is a valid outcome.
    if (joined && !pf::isLexicallyWithin(*joined, root)) std::abort();
    if (joined && joined->lexically_normal() == root.lexically_normal()) std::abort();
    return 0;
}
