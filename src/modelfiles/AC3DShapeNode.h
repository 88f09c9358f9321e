#pragma once
// The triangles of one AC3D object that share a material index: one sub-mesh.

#include <cstdint>
#include <string>
#include <vector>

namespace rcsim {

struct AC3DShapeNode {
    std::vector<std::uint32_t> surfaces;  ///< positions in the object's surface list, file order
    bool isTwoSided = false;              ///< of the first triangle
    bool isLine = false;                  ///< of the first triangle
    int materialIndex = -1;
    std::string textureName;
};

}  // namespace rcsim
