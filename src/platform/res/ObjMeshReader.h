#pragma once
// Reads a Wavefront OBJ mesh (engine assets, not model files) with
// tinyobjloader. Polygons are triangulated. OBJ space is right-handed with
// counter-clockwise front faces, so x is mirrored (positions and normals) and
// each triangle's winding reversed, which gives the engine's left-handed
// space with clockwise fronts. UVs are kept (v = 0 at the bottom, as in our
// textures). Faces are grouped into sub-meshes by their `usemtl` name, in the
// order each name is first used (faces before any `usemtl` form a group of
// their own); .mtl files are not read — a prefab's "materials" fill the slots.
// Normals come from the file when every vertex has one, else they are
// recalculated; UVs are kept when any vertex has one (missing ones are 0).

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

class Mesh;

class ObjMeshReader {
public:
    /// Null with an error line naming source for unreadable text, bad indices, non-finite numbers or a file
    /// without triangles.
    static std::shared_ptr<Mesh> read(std::string_view text, std::string name, std::string_view source);
};

}  // namespace rcsim::platform
