/*
 * Matches node names against a shader entry, wildcard included, and logs the entry.
 */
#include "modelfiles/stdshaderEntry.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"

namespace rcsim {

bool stdshaderEntry::hasName(std::string_view oname) {
    // The flag describes the latest call only. With the names "*" and "wing", a search for "wing"
    // stops at "*" and sets it.
    all = false;
    for (const std::string& object : objNames) {
        if (object == oname) return true;
        if (object == "*") {
            all = true;
            return true;
        }
    }
    return false;
}

void stdshaderEntry::print() const {
    std::string line = "stdshader";
    for (const float value : {metallic, smoothness, c.r, c.b, c.g, c.a}) line += " " + pf::TextNumbers::format(value);
    line += " ";
    for (const std::string& object : objNames) line += " " + object;
    pf::Log::info(line);
}

}  // namespace rcsim
