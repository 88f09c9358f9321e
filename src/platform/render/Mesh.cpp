/*
 * Stores validated triangle geometry on the CPU and derives bounds, normals and merged meshes from
 * it. Positions come first: the channel setters and setTriangles check their input against the
 * current vertex count, and setVertices in turn refuses a count that the stored indices would
 * overrun. Each setter tests before it writes, so a refused call leaves the mesh as it was.
 * Changes to channels or triangles raise revision_, while bounds_ is refreshed separately, by
 * setTriangles, combine, clear or an explicit call. combine assembles its result in a temporary
 * mesh through appendPart and then moves it over this one.
 */
#include "platform/render/Mesh.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <algorithm>
#include <limits>

namespace rcsim::platform {

namespace {

/// Maps normals like the inverse-transpose of m's upper 3×3, up to a positive factor (normalise after):
/// the cofactor matrix, sign-corrected for mirroring, which needs no division and stays finite when m is
/// singular.
class NormalTransform {
public:
    // The cross products of the columns form the cofactor matrix. A scale of (2, 1, 1) gives x_ =
    // (1, 0, 0), y_ = (0, 2, 0) and z_ = (0, 0, 2), so the normal (1, 1, 0) becomes (1, 2, 0)
    // before normalising and tips away from the stretched axis.
    explicit NormalTransform(const Mat4& m) {
        const Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
        x_ = Vec3::cross(c1, c2);
        y_ = Vec3::cross(c2, c0);
        z_ = Vec3::cross(c0, c1);
        // This dot product is the determinant of the 3×3 part. It is negative for a mirroring
        // transform, where the cofactors alone would turn the normals inside out.
        if (Vec3::dot(c0, x_) < 0.0f) {
            x_ = -x_;
            y_ = -y_;
            z_ = -z_;
        }
    }
    Vec3 apply(const Vec3& n) const { return Vec3(x_ * n.x + y_ * n.y + z_ * n.z).normalized(); }

private:
    Vec3 x_, y_, z_;
};

// An empty channel passes whatever the vertex count, which lets callers drop a channel by setting
// an empty vector.
template <typename T>
bool channelSizeMatches(const std::vector<T>& channel, int vertexCount, const std::string& meshName,
                        const char* channelName) {
    if (channel.empty() || static_cast<int>(channel.size()) == vertexCount) return true;
    Log::error("Mesh '" + meshName + "': " + std::to_string(channel.size()) + " " + channelName + " for " +
               std::to_string(vertexCount) + " vertices");
    return false;
}

// An empty channel means "not present", so it must stay empty here; filling it would make the mesh
// appear to carry that channel.
template <typename T>
void resizeIfUsed(std::vector<T>& channel, std::size_t count, const T& fill) {
    if (!channel.empty()) channel.resize(count, fill);
}

}  // namespace

// Shrinking is allowed as long as no triangle refers to a removed vertex: with indices {0, 1, 5},
// six positions are accepted and five are refused. The other channels are cut or padded at the
// end, so surviving entries keep their vertex index. bounds_ keeps its old box until the next
// recalculation.
bool Mesh::setVertices(std::vector<Vec3> vertices) {
    if (vertices.size() < requiredVertexCount()) {
        Log::error("Mesh '" + name_ + "': " + std::to_string(vertices.size()) + " vertices, but the triangles use " +
                   std::to_string(requiredVertexCount()));
        return false;
    }
    vertices_ = std::move(vertices);
    ++revision_;
    resizeIfUsed(normals_, vertices_.size(), Vec3::zero());
    resizeIfUsed(uv_, vertices_.size(), Vec2::zero());
    resizeIfUsed(colors_, vertices_.size(), Color::white());
    return true;
}

bool Mesh::setNormals(std::vector<Vec3> normals) {
    if (!channelSizeMatches(normals, vertexCount(), name_, "normals")) return false;
    normals_ = std::move(normals);
    ++revision_;
    return true;
}

bool Mesh::setUv(std::vector<Vec2> uv) {
    if (!channelSizeMatches(uv, vertexCount(), name_, "UVs")) return false;
    uv_ = std::move(uv);
    ++revision_;
    return true;
}

bool Mesh::setColors(std::vector<Color> colors) {
    if (!channelSizeMatches(colors, vertexCount(), name_, "colours")) return false;
    colors_ = std::move(colors);
    ++revision_;
    return true;
}

// A count of 0 or less becomes 1, which keeps the rule that a mesh has at least one sub-mesh.
void Mesh::setSubMeshCount(int count) {
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
    ++revision_;
}

const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
    RCSIM_ASSERT(subMesh >= 0 && subMesh < subMeshCount());
    return subMeshes_[subMesh];
}

bool Mesh::setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::error("Mesh '" + name_ + "': sub-mesh " + std::to_string(subMesh) + " out of range (count " +
                   std::to_string(subMeshCount()) + ")");
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::error("Mesh '" + name_ + "': " + std::to_string(indices.size()) + " indices is not whole triangles");
        return false;
    }
    // Checking every index here is what lets recalculateNormals and appendPart index the vertex
    // arrays without checks of their own.
    const auto bad =
        std::find_if(indices.begin(), indices.end(), [this](std::uint32_t index) { return index >= vertices_.size(); });
    if (bad != indices.end()) {
        Log::error("Mesh '" + name_ + "': index " + std::to_string(*bad) + " >= vertex count " +
                   std::to_string(vertexCount()));
        return false;
    }
    subMeshes_[subMesh] = std::move(indices);
    ++revision_;
    recalculateBounds();
    return true;
}

std::size_t Mesh::requiredVertexCount() const {
    std::size_t required = 0;
    for (const auto& indices : subMeshes_) {
        // The index is widened before adding 1, so with a 64-bit size_t the largest 32-bit index
        // does not wrap to 0.
        for (const std::uint32_t index : indices) required = std::max(required, std::size_t{index} + 1);
    }
    return required;
}

// The box covers all vertices, including those no triangle uses; without vertices it falls back to
// a default Bounds.
void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vec3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vec3& v : vertices_) {
        lo = Vec3::min(lo, v);
        hi = Vec3::max(hi, v);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

// Sums are kept per vertex index, not per position, so vertices duplicated at one point keep
// separate normals and a hard edge stays hard. The triangle (0,0,0), (0,0,1), (1,0,0) adds (0, 1,
// 0) to each of its three corners.
void Mesh::recalculateNormals() {
    std::vector<Vec3> sums(vertices_.size(), Vec3::zero());
    for (const auto& indices : subMeshes_) {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vec3& a = vertices_[indices[i]];
            const Vec3& b = vertices_[indices[i + 1]];
            const Vec3& c = vertices_[indices[i + 2]];
            // |cross| is twice the area, so larger faces weigh more.
            const Vec3 face = Vec3::cross(b - a, c - a);
            for (std::size_t k = 0; k < 3; ++k) sums[indices[i + k]] = sums[indices[i + k]] + face;
        }
    }
    for (Vec3& n : sums) {
        n = n.normalized();
        // Faces that cancel each other out can also leave a zero sum, not just unused vertices.
        if (n == Vec3::zero()) n = Vec3::up();
    }
    normals_ = std::move(sums);
    ++revision_;
}

// The first pass must see all parts before any is appended, because a channel found only in the
// last part still has to be filled in for the earlier ones. Building into a separate mesh also
// allows this mesh to be among the sources.
void Mesh::combine(const std::vector<CombineInstance>& parts, bool mergeSubMeshes) {
    std::vector<const CombineInstance*> kept;
    Channels channels;
    for (const CombineInstance& part : parts) {
        if (!isCombinable(part)) continue;
        kept.push_back(&part);
        channels.normals = channels.normals || !part.mesh->normals_.empty();
        channels.uv = channels.uv || !part.mesh->uv_.empty();
        channels.colors = channels.colors || !part.mesh->colors_.empty();
    }
    Mesh result;
    result.name_ = name_;
    // A new mesh starts with one sub-mesh; unless merging, it has to go, or the parts' sub-meshes
    // would follow an empty one.
    result.subMeshes_.clear();
    if (mergeSubMeshes) result.subMeshes_.resize(1);
    for (const CombineInstance* part : kept) result.appendPart(*part, channels, mergeSubMeshes);
    if (result.subMeshes_.empty()) result.subMeshes_.resize(1);
    result.recalculateBounds();
    // Continues this mesh's own count, since the temporary started from 0 and a holder of an older
    // revision could miss the change.
    result.revision_ = revision_ + 1;
    *this = std::move(result);
}

bool Mesh::isCombinable(const CombineInstance& part) {
    if (!part.mesh) {
        Log::warning("Mesh::combine: skipped a part without a mesh");
        return false;
    }
    if (part.subMesh < -1 || part.subMesh >= part.mesh->subMeshCount()) {
        Log::warning("Mesh::combine: skipped '" + part.mesh->name() + "', sub-mesh " + std::to_string(part.subMesh) +
                     " out of range");
        return false;
    }
    return true;
}

// Copies all of the source's vertices even when only one sub-mesh is taken, so adding one offset
// is enough to remap the indices. If 4 vertices are already present, the part's index 2 becomes 6.
void Mesh::appendPart(const CombineInstance& part, Channels channels, bool mergeSubMeshes) {
    const Mesh& source = *part.mesh;
    const std::size_t offset = vertices_.size();
    RCSIM_ASSERT(offset + source.vertices_.size() <= std::numeric_limits<std::uint32_t>::max());
    for (const Vec3& v : source.vertices_) vertices_.push_back(part.transform.transformPoint(v));
    if (channels.normals) {
        const NormalTransform normalTransform(part.transform);
        for (std::size_t i = 0; i < source.vertices_.size(); ++i) {
            normals_.push_back(source.normals_.empty() ? Vec3::zero() : normalTransform.apply(source.normals_[i]));
        }
    }
    if (channels.uv) {
        // vertices_ has already grown by this part, so resizing to its size adds exactly one
        // default entry per new vertex. This relies on earlier parts having filled the channel
        // too.
        if (source.uv_.empty())
            uv_.resize(vertices_.size(), Vec2::zero());
        else
            uv_.insert(uv_.end(), source.uv_.begin(), source.uv_.end());
    }
    if (channels.colors) {
        if (source.colors_.empty())
            colors_.resize(vertices_.size(), Color::white());
        else
            colors_.insert(colors_.end(), source.colors_.begin(), source.colors_.end());
    }
    const int first = part.subMesh < 0 ? 0 : part.subMesh;
    const int last = part.subMesh < 0 ? source.subMeshCount() - 1 : part.subMesh;
    for (int s = first; s <= last; ++s) {
        if (!mergeSubMeshes) subMeshes_.emplace_back();
        // When merging, this is the single sub-mesh that combine created beforehand; otherwise it
        // is the one just added.
        std::vector<std::uint32_t>& target = subMeshes_.back();
        for (const std::uint32_t index : source.subMeshes_[s])
            target.push_back(static_cast<std::uint32_t>(index + offset));
    }
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    subMeshes_.assign(1, {});
    bounds_ = Bounds();
    ++revision_;
}

}  // namespace rcsim::platform
