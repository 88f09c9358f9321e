#pragma once
// Reads a prefab node tree from JSON (a .prefab file is one node object; a
// scene file lists several). Every key is optional:
//   {
//     "name": "Plane",                 default: the file name for a prefab's root, "Node" below it
//     "tag": "Player", "layer": 8,     layer 0..31
//     "active": true,
//     "position": [x, y, z],           m, local
//     "rotation": [x, y, z],           Euler degrees (z, then x, then y) — or
//     "rotationQuat": [x, y, z, w],    which wins when both are given
//     "scale": [x, y, z],
//     "mesh": "models/Templates/wing", an .obj resource → MeshFilter with the shared mesh
//     "materials": ["materials/red"],  → MeshRenderer, slot i for sub-mesh i
//     "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "clearFlags": "SolidColor"}}],
//                                      a node or component reference field holds a node path from the
//                                      prefab's root ("Body/Wing", "" for the root itself); a component
//                                      reference takes the first component of its type on that node
//     "children": [ ...nodes... ]
//   }
// Resource paths (mesh, materials, resource fields) are without extension, from the root of the library
// the prefab comes from. An unknown key, component type or field, a value of the wrong type or a resource
// that cannot be loaded is logged with the source and the JSON pointer and skipped; the rest is read. A
// tree nested deeper than kMaxDepth nodes, or whose root is not an object, is refused as a whole.

#include "platform/res/JsonValues.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

class AssetLibrary;
class Prefab;

class PrefabReader {
public:
    static constexpr int kMaxDepth = 64;  ///< nodes from the root down, the root included

    /// tree sits at pointer in its document (for log lines); source names the file. Component types come from
    /// assets.components(). Null with an error line when refused.
    static std::shared_ptr<Prefab> read(const jsonvalue::Json& tree, std::string_view pointer, std::string source,
                                        std::string defaultName, AssetLibrary& assets);
};

}  // namespace rcsim::platform
