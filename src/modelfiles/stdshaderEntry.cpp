#include "modelfiles/stdshaderEntry.h"

#include "platform/io/Log.h"

#include <array>
#include <charconv>

namespace rcsim {

namespace {

std::string numberText(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

bool stdshaderEntry::hasName(std::string_view oname) {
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
    for (const float value : {metallic, smoothness, c.r, c.b, c.g, c.a}) line += " " + numberText(value);
    line += " ";
    for (const std::string& object : objNames) line += " " + object;
    pf::Log::info(line);
}

}  // namespace rcsim
