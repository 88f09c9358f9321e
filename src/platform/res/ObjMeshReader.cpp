/*
 * Converts OBJ text into a Mesh with one submesh per material group, mirroring x on the way.
 * prepare rewrites the text so that material names resolve from memory, tinyobjloader parses and
 * triangulates it, and MeshBuilder turns the parsed shapes into one shared vertex list and index
 * lists per group. The builder takes the shapes one after another and finish then moves the
 * gathered data into the Mesh, so finish comes last and is called once. A bad index or a
 * non-finite number that a face uses refuses the whole mesh with a log line.
 */
#include "platform/res/ObjMeshReader.h"

#include "platform/io/Log.h"
#include "platform/render/Mesh.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {

namespace {

/// The OBJ text with its `mtllib` lines dropped and one synthetic library naming every `usemtl` name in order
/// of first use, so material ids are those group indices without reading any .mtl file.
struct PreparedObj {
    std::string objText;
    std::string mtlText;
};

// Returns a view into text, so it lives no longer than text does. '\r' ends a token, which keeps
// the carriage return of a CRLF line out of material names; a blank line gives an empty view.
std::string_view firstToken(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(" \t\r", start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

PreparedObj prepare(std::string_view text) {
    PreparedObj prepared;
    // This line makes the parser ask for a material library. SyntheticLibrary ignores the file
    // name, so nothing by that name has to exist.
    prepared.objText = "mtllib rcsim-groups\n";
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const std::string_view keyword = firstToken(line);
        if (keyword == "mtllib") {
            // An empty line takes the place of the dropped one, so the lines after it keep their
            // distance from the start.
            prepared.objText += '\n';
        } else {
            if (keyword == "usemtl") {
                const std::string_view name = firstToken(line.substr(line.find("usemtl") + 6));
                // Keeps the first use of each name. The sequence "wood", "metal", "wood" gives two
                // entries, so wood gets id 0 and metal id 1.
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            }
            prepared.objText.append(line);
            prepared.objText += '\n';
        }
        // For a last line without a newline, end is text.size(), so start moves past the size and
        // the loop ends.
        start = end + 1;
    }
    for (const std::string_view name : names) prepared.mtlText += "newmtl " + std::string(name) + "\n";
    return prepared;
}

// Answers the parser's request for a material library from the text made by prepare. It holds a
// reference, so the PreparedObj must outlive it.
class SyntheticLibrary : public tinyobj::MaterialReader {
public:
    explicit SyntheticLibrary(const std::string& text) : text_(text) {}
    bool operator()(const std::string&, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warning, std::string* error) override {
        std::istringstream stream(text_);
        tinyobj::LoadMtl(materialMap, materials, &stream, warning, error);
        return true;
    }

private:
    const std::string& text_;
};

// An OBJ corner indexes position, normal and texture coordinate separately, while a mesh vertex
// has one index for them together. Each distinct triple therefore becomes one vertex. A negative
// normal or uv means that the corner has none.
struct VertexKey {
    int position;
    int normal;
    int uv;
    bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
    // The mixing depends on order, so swapped indices tend to hash differently. Collisions do no
    // harm, since the map still compares keys with operator==.
    std::size_t operator()(const VertexKey& key) const {
        const auto mix = [](std::size_t seed, int value) {
            return seed ^ (std::hash<int>{}(value) + 0x9e3779b9u + (seed << 6) + (seed >> 2));
        };
        return mix(mix(std::hash<int>{}(key.position), key.normal), key.uv);
    }
};

class MeshBuilder {
public:
    MeshBuilder(const tinyobj::attrib_t& attrib, std::string_view source) : attrib_(attrib), source_(source) {}

    bool addShape(const tinyobj::shape_t& shape) {
        const auto& indices = shape.mesh.indices;
        // Two triangles carry 2 material ids and 6 indices. The check also keeps the index face *
        // 3 + corner below within bounds.
        if (indices.size() != shape.mesh.material_ids.size() * 3) return fail("a face is not a triangle");
        for (std::size_t face = 0; face < shape.mesh.material_ids.size(); ++face) {
            // Looked up anew for each face, because groupFor may grow groups_ and invalidate
            // earlier references. vertexFor does not touch groups_, so this one stays valid
            // through the corners.
            std::vector<std::uint32_t>& group = groupFor(shape.mesh.material_ids[face]);
            std::uint32_t corners[3];
            for (int corner = 0; corner < 3; ++corner) {
                const std::optional<std::uint32_t> vertex = vertexFor(indices[face * 3 + corner]);
                if (!vertex) return false;
                corners[corner] = *vertex;
            }
            // Mirroring x turns the winding; swapping two corners turns it back to front-facing.
            group.insert(group.end(), {corners[0], corners[2], corners[1]});
        }
        return true;
    }

    std::shared_ptr<Mesh> finish(std::string name) {
        if (positions_.empty() || groups_.empty()) {
            fail("has no triangles");
            return nullptr;
        }
        auto mesh = std::make_shared<Mesh>();
        mesh->setName(std::move(name));
        mesh->setVertices(std::move(positions_));
        // One corner with a texture coordinate is enough to keep the list; corners without one
        // hold (0, 0).
        if (anyUv_) mesh->setUv(std::move(uv_));
        mesh->setSubMeshCount(static_cast<int>(groups_.size()));
        for (std::size_t i = 0; i < groups_.size(); ++i) mesh->setTriangles(std::move(groups_[i]), static_cast<int>(i));
        // Normals are used only if no vertex lacks one; otherwise those from the file are dropped
        // and recalculated. That call takes no arguments, so the vertices and triangles must be in
        // the mesh before it.
        if (allNormals_)
            mesh->setNormals(std::move(normals_));
        else
            mesh->recalculateNormals();
        return mesh;
    }

private:
    bool fail(std::string_view reason) const {
        Log::error(std::string(source_) + ": OBJ mesh " + std::string(reason));
        return false;
    }

    // Groups are numbered by the first face that uses them, not by material id: faces with ids 2,
    // 0, 2 give id 2 group 0 and id 0 group 1. A name without faces gets no submesh, and faces
    // before any usemtl, with id -1, form a group of their own.
    std::vector<std::uint32_t>& groupFor(int materialId) {
        const auto found = groupOfMaterial_.find(materialId);
        if (found != groupOfMaterial_.end()) return groups_[found->second];
        groupOfMaterial_.emplace(materialId, groups_.size());
        return groups_.emplace_back();
    }

    /// Element `index` of a flat array of width-vectors into out; false when outside or not finite.
    bool fetch(const std::vector<tinyobj::real_t>& values, int index, std::size_t width, float* out) const {
        // The division counts whole elements only: 7 floats of width 3 make 2 elements, so index 2
        // is refused. Index 1 reads floats 3 to 5.
        if (index < 0 || static_cast<std::size_t>(index) >= values.size() / width) return false;
        for (std::size_t i = 0; i < width; ++i) {
            out[i] = values[static_cast<std::size_t>(index) * width + i];
            if (!std::isfinite(out[i])) return false;
        }
        return true;
    }

    std::optional<std::uint32_t> vertexFor(const tinyobj::index_t& index) {
        const VertexKey key{index.vertex_index, index.normal_index, index.texcoord_index};
        // A repeated key has the same normal and uv indices, so it was already checked and counted
        // in the flags when its vertex was made.
        if (const auto found = vertexOfKey_.find(key); found != vertexOfKey_.end()) return found->second;
        float position[3];
        if (!fetch(attrib_.vertices, key.position, 3, position)) {
            fail("refers to a missing or non-finite position");
            return std::nullopt;
        }
        float normal[3] = {0.0f, 0.0f, 0.0f};
        // A negative index means no normal and keeps the zero vector; an index past the end is an
        // error. Texture coordinates follow the same rule.
        if (key.normal >= 0 && !fetch(attrib_.normals, key.normal, 3, normal)) {
            fail("refers to a missing or non-finite normal");
            return std::nullopt;
        }
        float uv[2] = {0.0f, 0.0f};
        if (key.uv >= 0 && !fetch(attrib_.texcoords, key.uv, 2, uv)) {
            fail("refers to a missing or non-finite texture coordinate");
            return std::nullopt;
        }
        allNormals_ = allNormals_ && key.normal >= 0;
        anyUv_ = anyUv_ || key.uv >= 0;
        // The index is taken before the appends below. The three arrays grow together, so it
        // addresses the same vertex in each.
        const auto vertex = static_cast<std::uint32_t>(positions_.size());
        positions_.emplace_back(-position[0], position[1], position[2]);
        normals_.emplace_back(-normal[0], normal[1], normal[2]);
        uv_.emplace_back(uv[0], uv[1]);
        vertexOfKey_.emplace(key, vertex);
        return vertex;
    }

    const tinyobj::attrib_t& attrib_;
    std::string_view source_;
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    // Starts true and is cleared by the first vertex without a normal; anyUv_ works the other way
    // round.
    bool allNormals_ = true;
    bool anyUv_ = false;
    std::unordered_map<VertexKey, std::uint32_t, VertexKeyHash> vertexOfKey_;
    std::unordered_map<int, std::size_t> groupOfMaterial_;
    std::vector<std::vector<std::uint32_t>> groups_;
};

}  // namespace

std::shared_ptr<Mesh> ObjMeshReader::read(std::string_view text, std::string name, std::string_view source) {
    const PreparedObj prepared = prepare(text);
    std::istringstream stream(prepared.objText);
    SyntheticLibrary library(prepared.mtlText);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    // The last two arguments ask for triangulation, which addShape depends on, and for no default
    // vertex colours.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, &library, true, false)) {
        Log::error(std::string(source) + ": unreadable OBJ mesh: " + error);
        return nullptr;
    }
    MeshBuilder builder(attrib, source);
    for (const tinyobj::shape_t& shape : shapes)
        if (!builder.addShape(shape)) return nullptr;
    return builder.finish(std::move(name));
}

}  // namespace rcsim::platform
