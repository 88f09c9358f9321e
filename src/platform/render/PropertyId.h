#pragma once
// Id of a material property name ("_Color", "_MainTex"), so hot paths compare
// integers instead of strings. The id is a 64-bit FNV-1a hash of the name:
// the same name gives the same id in every material, shader and thread, with
// no shared table to fill.

#include <cstdint>
#include <string_view>

namespace rcsim::platform {

struct PropertyId {
    std::uint64_t value = 0;

    static constexpr PropertyId of(std::string_view name) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return PropertyId{hash};
    }

    constexpr bool operator==(const PropertyId&) const = default;
};

}  // namespace rcsim::platform
