#pragma once
// Line 1 of an AC3D file: "AC3D" and the format version in hexadecimal ("AC3Db" = 11).

#include <string>

namespace rcsim {

struct AC3DHeader {
    std::string filetype;  ///< the first four characters of line 1
    int version = 1;       ///< 1 when the rest of the line is not hexadecimal
};

}  // namespace rcsim
