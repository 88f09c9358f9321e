#pragma once
// Triangle mesh on the CPU: vertex channels (positions, normals, UVs,
// optional colours) and sub-meshes, each a list of 32-bit triangle indices
// (one material slot per sub-mesh). Front faces wind clockwise seen from the
// front (left-handed world), so a face normal is cross(b − a, c − a).
// Meshes are shared through std::shared_ptr<Mesh>; copying one copies its data.

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::platform {

class Mesh {
public:
    /// One part of Mesh::combine.
    struct CombineInstance {
        std::shared_ptr<const Mesh> mesh;
        Mat4 transform;    ///< this part's space → the combined mesh's space
        int subMesh = -1;  ///< the sub-mesh to take, or -1 for all of them
    };

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vec3>& vertices() const { return vertices_; }  ///< m
    /// Replaces the positions (m); other non-empty channels are resized to match (new entries zero, colours
    /// white). False with a log line when an index in use would no longer fit.
    bool setVertices(std::vector<Vec3> vertices);

    /// Channels are empty or hold one entry per vertex; the setters refuse other sizes (false + log line).
    const std::vector<Vec3>& normals() const { return normals_; }  ///< unit
    bool setNormals(std::vector<Vec3> normals);
    const std::vector<Vec2>& uv() const { return uv_; }
    bool setUv(std::vector<Vec2> uv);
    const std::vector<Color>& colors() const { return colors_; }
    bool setColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    /// At least 1; new sub-meshes are empty, dropped ones lose their triangles.
    void setSubMeshCount(int count);
    /// Index list of a sub-mesh (checked), three per triangle.
    const std::vector<std::uint32_t>& triangles(int subMesh) const;
    /// Replaces a sub-mesh's triangles and recalculates the bounds. False with a log line for a sub-mesh out
    /// of range, a count not a multiple of 3 or an index >= vertexCount.
    bool setTriangles(std::vector<std::uint32_t> indices, int subMesh);

    /// Box around all vertices (m), as of the last recalculation.
    const Bounds& bounds() const { return bounds_; }
    void recalculateBounds();
    /// Each vertex normal = the normalised sum of its triangles' cross(b − a, c − a), i.e. face normals
    /// weighted by area; a vertex with no usable face (unused or only degenerate ones) gets up (0, 1, 0).
    void recalculateNormals();

    /// Replaces this mesh with the parts moved into place: positions through each transform, normals through
    /// its inverse-transpose, indices offset. mergeSubMeshes puts every triangle into one sub-mesh; otherwise
    /// each part's sub-mesh becomes a sub-mesh of its own. Missing channels of a part are filled (zero normals
    /// and UVs, white colours); a null mesh or a sub-mesh out of range is skipped with a log line.
    void combine(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true);

    /// Removes all vertices and triangles, leaving one empty sub-mesh; the name stays.
    void clear();

    /// Grows with every change of the vertex channels or triangles (not of the name or bounds), so a GPU copy
    /// knows when to refresh.
    std::uint64_t revision() const { return revision_; }

private:
    /// Which vertex channels a combined mesh carries.
    struct Channels {
        bool normals = false;
        bool uv = false;
        bool colors = false;
    };
    static bool isCombinable(const CombineInstance& part);
    void appendPart(const CombineInstance& part, Channels channels, bool mergeSubMeshes);
    /// 1 + the largest index any sub-mesh uses (0 without triangles).
    std::size_t requiredVertexCount() const;

    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::uint32_t>> subMeshes_{1};
    Bounds bounds_;
    std::uint64_t revision_ = 0;
};

}  // namespace rcsim::platform
