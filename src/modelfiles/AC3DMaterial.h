#pragma once
// One MATERIAL line of an AC3D file, numbered in file order:
//   MATERIAL name rgb r g b amb r g b emis r g b spec r g b shi s trans t

#include "platform/math/Color.h"

#include <string>

namespace pf = rcsim::platform;

namespace rcsim {

struct AC3DMaterial {
    int index = 0;  ///< running number, the index surfaces name with "mat"
    std::string name;
    pf::Color colour;           ///< rgb, alpha = trans
    pf::Color amb;              ///< alpha 1
    pf::Color emis;             ///< alpha 1
    pf::Color spec;             ///< alpha 1
    float shininess = 0.0f;     ///< "shi", 0..128
    float translucency = 0.0f;  ///< "trans", 0 = opaque, 1 = invisible
};

}  // namespace rcsim
