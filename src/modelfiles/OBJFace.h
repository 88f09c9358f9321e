#pragma once
// One triangle read from an OBJ "f" line: indices into the file's corner
// lists, and the material and object current when it was read (positions in
// the reader's material-name and object-name tables).

#include <array>
#include <cstdint>

namespace rcsim {

struct OBJFace {
    std::uint32_t materialName = 0;  ///< index in the material-name table
    std::uint32_t meshName = 0;      ///< index in the object-name table
    std::array<std::uint32_t, 3> indexes{};
};

}  // namespace rcsim
