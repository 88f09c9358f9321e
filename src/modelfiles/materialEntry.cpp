/*
 * Looks up node names in a material entry and logs the entry.
 */
#include "modelfiles/materialEntry.h"

#include "platform/io/Log.h"

#include <algorithm>

namespace pf = rcsim::platform;

namespace rcsim {

bool materialEntry::hasName(std::string_view oname) const {
    // A "*" has no special meaning here, unlike in stdshaderEntry.
    return std::find(objNames.begin(), objNames.end(), oname) != objNames.end();
}

void materialEntry::print() const {
    std::string line = "matertial " + name;
    for (const std::string& object : objNames) line += " " + object;
    pf::Log::info(line);
}

}  // namespace rcsim
