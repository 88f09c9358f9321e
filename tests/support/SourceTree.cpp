/*
 * Reads the environment on every call, so a later change takes effect.
 */
#include "support/SourceTree.h"

#include <cstdlib>

namespace rcsim::test {

std::filesystem::path sourceRoot() {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".");
}

}  // namespace rcsim::test
