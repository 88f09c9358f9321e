#pragma once
// One kept triangle of an AC3D object: the reader cuts quads in two and drops
// lines and other polygons, so every surface here has three corners.

#include "platform/math/Vec2.h"

#include <array>
#include <cstdint>

namespace pf = rcsim::platform;

namespace rcsim {

class AC3DObject;

struct AC3DSurface {
    static constexpr int POLYGON = 0;
    static constexpr int CLOSED_LINE = 1;
    static constexpr int LINE = 2;

    int type = POLYGON;                    ///< flags & 0xF
    bool twoSided = false;                 ///< flag 0x20
    bool shaded = false;                   ///< flag 0x10
    int material = -1;                     ///< index into the material table, -1 without a "mat" line
    std::array<int, 3> surfVerts{};        ///< vertex index per corner (not yet range-checked)
    std::array<pf::Vec2, 3> textCoords{};  ///< u, v per corner
    AC3DObject* parentObject = nullptr;

    bool line() const { return type != POLYGON; }
    int vertexReferenceCount() const { return static_cast<int>(surfVerts.size()); }
};

}  // namespace rcsim
