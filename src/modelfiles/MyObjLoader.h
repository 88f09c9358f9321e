#pragma once
// Reads a Wavefront OBJ file and its MTL library into a root node (named after
// the file) with one child per object, each with a mesh of one sub-mesh per
// material, then rigs it by its pivot markers (organizeModel).
//
// Lines (the first character '#' makes a comment; a line is trimmed, each pair
// of blanks is read as one, and the rest split at blanks, so three blanks leave
// an empty token; tabs inside a line are part of a token; decimals use '.'):
//   v x y z [...]     position; z negated (right- to left-handed); extra values ignored
//   vn x y z          normal; z negated
//   vt u v            texture coordinate
//   f a b c [d]       a triangle or a quad of corners v, v/t, v/t/n or v//n (v from 1,
//                     t and n from 1); windings are reversed; other polygons are dropped
//   g name / o name   the current object (faces before the first one belong to
//                     "default", which exists only when there is none)
//   usemtl name       the current material; faces before the first one form a
//                     sub-mesh of their own, material ""
//   mtllib file       the material library
// MTL: newmtl, Kd (_Color), Ks (_SpecColor), Ka (_EmissionColor x 0.05,
// _EMISSION), map_Kd (_MainTex), map_Bump (_BumpMap, _NORMALMAP), d < 1
// (alpha, transparent blending, queue 3000), Ns (_Glossiness = Ns / 1000), on
// the shader "Standard (Specular setup)".
//
// Files named in the OBJ or MTL file are looked for at base / name, then
// model folder / name, then base / "<MTL or OBJ name>_Textures" / name, where
// base is the naming file's folder and the model folder the OBJ file's; every
// name goes through the checked join, so nothing outside the model folder is
// opened. A library or texture that is not found is skipped; a library that is
// found but cannot be read is logged with its file name, and the model gets
// default materials.
//
// LoadObjFile1 raises std::runtime_error naming file and line for an
// unreadable file, a number that does not parse, a v/vn/vt line with fewer
// than two numbers, a corner whose position lies outside the positions read
// so far (negative ones included), an MTL property before the first newmtl, or
// a bad TGA texture; no node is left behind then.

#include "platform/scene/NodeTable.h"

#include "platform/render/Material.h"
#include "platform/scene/Node.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Engine;
class ShaderRegistry;
}  // namespace rcsim::platform

namespace pf = rcsim::platform;

namespace rcsim {

class MyObjLoader {
public:
    static constexpr const char* kShaderName = "Standard (Specular setup)";

    pf::NodeTable ht;  ///< rotation nodes of the last organizeModel

    /// Reads the file into a new root node of engine (which needs a RenderWorld); not rigged.
    pf::Node& LoadObjFile1(pf::Engine& engine, const std::filesystem::path& path);
    /// Rigs the tree (names cut before their first '_', then the pivot markers); fills ht anew.
    pf::Node& organizeModel(pf::Node& root);

    /// The file a name in an OBJ or MTL file refers to (see above), or none.
    static std::optional<std::filesystem::path> OBJGetFilePath(std::string_view name, const std::filesystem::path& base,
                                                               std::string_view fileName,
                                                               const std::filesystem::path& modelFolder);
    /// The materials of an MTL file in file order.
    static std::vector<std::shared_ptr<pf::Material>> LoadMTLFile(const std::filesystem::path& file,
                                                                  const std::filesystem::path& modelFolder,
                                                                  pf::ShaderRegistry& shaders);
};

}  // namespace rcsim
