/*
 * Fits box and sphere colliders to node meshes, either along the mesh's existing axes or in a
 * frame derived from its vertices. Both frame fits follow one path: pick three axes, store them
 * with storeAxes, rewrite the mesh with reexpress, size the collider from the fresh bounds, then
 * move the node with placeNode. That order is required, because reexpress and placeNode read X, Y
 * and Z from the object. The tree walk uses one object throughout, so O carries over from node to
 * node.
 */
#include "modelfiles/CreateCollider.h"

#include "modelfiles/PivotRigging.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace rcsim {

namespace {

constexpr float kMinBoxSize = 0.001f;    ///< m
constexpr float kMinAxisLength = 1e-6f;  ///< m
constexpr float kBlobSphereScale = 0.8f;
constexpr std::size_t kSphereVertexCount = 50;  ///< more vertices and near-cubic: a sphere at once
// The root is depth 0; nodes deeper than 256 get no collider, which bounds the recursion.
constexpr int kMaxDepth = 256;

pf::Mesh* meshOf(pf::Node& node) {
    auto* filter = node.getComponent<pf::MeshFilter>();
    if (filter == nullptr || filter->sharedMesh() == nullptr) return nullptr;
    return filter->mesh().get();
}

// Size (1, 1, 1.1) sums to 3.1, so the tolerance is 0.1023 and the 0.1 difference passes; (1, 1,
// 1.2) fails with 0.2 against 0.1056. A zero size fails too, since the comparison is strict.
bool nearCubic(const pf::Vec3& size) {
    const float tol = (size.x + size.y + size.z) * 0.33f * 0.1f;
    return std::fabs(size.x - size.y) < tol && std::fabs(size.x - size.z) < tol && std::fabs(size.y - size.z) < tol;
}

void addBox(pf::Node& node, const pf::Bounds& bounds) {
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setCenter(bounds.center);
    const pf::Vec3 size = bounds.size();
    // A NaN component fails the > 0 test and also takes the minimum.
    box.setSize({size.x > 0.0f ? size.x : kMinBoxSize, size.y > 0.0f ? size.y : kMinBoxSize,
                 size.z > 0.0f ? size.z : kMinBoxSize});
}

pf::SphereCollider& addSphere(pf::Node& node, const pf::Bounds& bounds) {
    auto& sphere = node.addComponent<pf::SphereCollider>();
    sphere.setCenter(bounds.center);
    sphere.setRadius(std::max({bounds.extents.x, bounds.extents.y, bounds.extents.z}));
    return sphere;
}

/// The coordinate rounded to 7 significant digits, as its general decimal text reads; -0 as 0.
float weldKey(float value) {
    // 0.12345671 and 0.12345674 both become 0.1234567 and so weld; a text that fails to parse
    // keeps the raw value.
    const float rounded =
        pf::TextNumbers::parseFloat(pf::TextNumbers::formatSignificant(value, 7), pf::Trim::Exact).value_or(value);
    // Keys compare bit patterns, and -0 differs from 0 there.
    return rounded == 0.0f ? 0.0f : rounded;
}

struct WeldKey {
    std::array<std::uint32_t, 3> bits;
    bool operator==(const WeldKey&) const = default;
};

struct WeldKeyHash {
    std::size_t operator()(const WeldKey& key) const {
        std::size_t h = key.bits[0];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[1];
        h = h * 0x9E3779B97F4A7C15ull ^ key.bits[2];
        return h ^ (h >> 29);
    }
};

WeldKey keyOf(const pf::Vec3& v) {
    WeldKey key{};
    const float rounded[3] = {weldKey(v.x), weldKey(v.y), weldKey(v.z)};
    std::memcpy(key.bits.data(), rounded, sizeof(rounded));
    return key;
}

std::string vectorText(const pf::Vec3& v) {
    const auto number = [](float value) { return pf::TextNumbers::formatFixed(value, 1); };
    return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}

}  // namespace

void CreateCollider::cleanMesh(pf::Node& node) {
    pf::Mesh* mesh = meshOf(node);
    if (mesh == nullptr) return;
    const std::vector<pf::Vec3>& vertices = mesh->vertices();
    std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash> welded;
    std::vector<std::uint32_t> newIndex(vertices.size());
    std::vector<pf::Vec3> kept;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The first vertex at a position keeps its unrounded coordinates: positions A, B, A give
        // kept = A, B and newIndex = 0, 1, 0.
        const auto [it, added] = welded.try_emplace(keyOf(vertices[i]), static_cast<std::uint32_t>(kept.size()));
        if (added) kept.push_back(vertices[i]);
        newIndex[i] = it->second;
    }
    if (kept.size() == vertices.size()) return;
    // Indices are rewritten before the vertex array shrinks: the new ones are valid against both
    // arrays, whereas old ones could point past the shortened one.
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        std::vector<std::uint32_t> triangles = mesh->triangles(s);
        for (std::uint32_t& index : triangles) index = newIndex[index];
        mesh->setTriangles(std::move(triangles), s);
    }
    mesh->setVertices(std::move(kept));
    mesh->recalculateBounds();
}

int CreateCollider::getVertCount(const pf::Node& node) const {
    const auto* filter = node.getComponent<pf::MeshFilter>();
    return filter == nullptr || filter->sharedMesh() == nullptr ? 0 : filter->sharedMesh()->vertexCount();
}

void CreateCollider::createBoxCollider(pf::Node& node) {
    pf::Mesh* mesh = meshOf(node);
    if (mesh == nullptr) return;
    mesh->recalculateBounds();
    addBox(node, mesh->bounds());
}

// The two vertices nearest to a box corner are the far ends of its two shortest edges: with sides
// 1, 2 and 4 the distances start 1, 2, 2.24. The mesh must be welded first, as a duplicate of
// vertex 0 would be its nearest neighbour at distance 0.
int CreateCollider::createColFromBox(pf::Node& node) {
    pf::Mesh* mesh = meshOf(node);
    if (mesh == nullptr || mesh->vertexCount() <= 2) return -1;
    const std::vector<pf::Vec3>& v = mesh->vertices();
    std::vector<float> d(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) d[i] = pf::Vec3::distance(v[i], v[0]);
    std::vector<std::size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    // Exchange sort: only the first three places are needed.
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            if (d[order[j]] < d[order[i]]) std::swap(order[i], order[j]);
        }
    }
    const pf::Vec3 corner = v[order[0]];
    const pf::Vec3 a = v[order[1]];
    const pf::Vec3 b = v[order[2]];
    const pf::Vec3 y = pf::Vec3(corner - a).normalized();
    const pf::Vec3 toB = b - corner;
    // Removing the part of toB along y makes z perpendicular to y even when the corner is not
    // quite square; the cross product then completes a right-handed frame.
    const pf::Vec3 z = pf::Vec3(toB - y * pf::Vec3::dot(toB, y)).normalized();
    const pf::Vec3 x = pf::Vec3::cross(y, z);
    storeAxes(x, y, z, corner);
    O = corner;
    if (!reexpress(node, O)) return -1;
    addBox(node, mesh->bounds());
    placeNode(node, O);
    return 0;
}

// Takes the long axis from the farthest pair of vertices, smoothed by averaging around both ends,
// and the second axis from the vertex farthest off that line. The pair search is quadratic: 1000
// vertices cost 499,500 distances.
int CreateCollider::createColFromBlob(pf::Node& node) {
    pf::Mesh* mesh = meshOf(node);
    if (mesh == nullptr) return -1;
    pf::Log::debug(node.name() + "----ms.vertexCount " + pf::TextNumbers::format(mesh->vertexCount()));
    if (mesh->vertexCount() < 3) return -1;
    mesh->recalculateBounds();
    if (nearCubic(mesh->bounds().size()) && static_cast<std::size_t>(mesh->vertexCount()) > kSphereVertexCount) {
        addSphere(node, mesh->bounds());
        return 0;
    }

    const std::vector<pf::Vec3> v = mesh->vertices();
    pf::Vec3 mean;
    for (const pf::Vec3& p : v) mean = mean + p;
    mean = mean * (1.0f / static_cast<float>(v.size()));

    std::size_t far1 = 0;
    std::size_t far2 = 0;
    float farthest = -1.0f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            const float distance = pf::Vec3::distance(v[i], v[j]);
            if (distance > farthest) {
                farthest = distance;
                far1 = i;
                far2 = j;
            }
        }
    }
    const pf::Vec3 c1 = findCG(v, v[far1], mean);
    // findCG overwrites cgPointCount, so the count is saved before the next call.
    const int n1 = cgPointCount;
    const pf::Vec3 c2 = findCG(v, v[far2], mean);
    const int n2 = cgPointCount;
    const pf::Vec3 y = pf::Vec3(c1 - c2).normalized();

    pf::Vec3 side = v[0];
    float sideDistance = 0.0f;
    for (const pf::Vec3& p : v) {
        const float distance = pf::Vec3::distance(p, ProjectPointOnLine(c1, y, p));
        if (distance > sideDistance) {
            sideDistance = distance;
            side = p;
        }
    }
    // When the two ends averaged different numbers of vertices, the side vertex gives way to the
    // mean around it. A mean within 1e-5 m of c1 or c2 is rejected, because those lie on the axis
    // and would leave z without a direction.
    if (n1 != n2) {
        const pf::Vec3 c3 = findCG(v, side, mean);
        const auto same = [](const pf::Vec3& a, const pf::Vec3& b) { return pf::Vec3(a - b).sqrMagnitude() < 1e-10f; };
        if (!same(c3, c1) && !same(c3, c2)) side = c3;
    }
    const pf::Vec3 z = pf::Vec3(side - ProjectPointOnLine(c1, y, side)).normalized();
    const pf::Vec3 x = pf::Vec3::cross(y, z).normalized();
    // O is not computed here; it holds what createColFromBox last stored, or its initial value.
    // The vertices are shifted by it and the node is placed at it, so both steps must use the same
    // O.
    storeAxes(x, y, z, O);
    if (!reexpress(node, O)) return -1;

    // The bounds now run along the fitted axes, so a lump that failed the first test may pass
    // here; a half-size of 0.5 m then gives a radius of 0.4 m.
    if (nearCubic(mesh->bounds().size())) {
        auto& sphere = addSphere(node, mesh->bounds());
        sphere.setRadius(sphere.radius() * kBlobSphereScale);
    } else {
        addBox(node, mesh->bounds());
    }
    placeNode(node, O);
    return 0;
}

void CreateCollider::addColliders(pf::Node& node) {
    addColliders(node, 0);
}

void CreateCollider::addColliders(pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < node.childCount(); ++i) addColliders(*node.child(i), depth + 1);
    cleanMesh(node);
    // The result is ignored: a node without a mesh or with a refused frame gets no collider and
    // the walk goes on.
    createColFromBlob(node);
}

// For points 0, 1, 9, 10 on a line with tv = 5 and fv = 10, r is 5; 9 and 10 qualify, their
// offsets 4 and 5 average 4.5, and the result is 9.5. With fv equal to tv, r is 0 and fv comes
// back.
pf::Vec3 CreateCollider::findCG(std::span<const pf::Vec3> v, const pf::Vec3& fv, const pf::Vec3& tv) {
    const float r = pf::Vec3::distance(fv, tv);
    pf::Vec3 sum;
    int count = 0;
    for (const pf::Vec3& p : v) {
        if (pf::Vec3::distance(p, fv) < r) {
            sum = sum + (p - tv);
            ++count;
        }
    }
    cgPointCount = count;
    return count == 0 ? fv : pf::Vec3(tv + sum * (1.0f / static_cast<float>(count)));
}

pf::Vec3 CreateCollider::ProjectPointOnLine(const pf::Vec3& linePoint, const pf::Vec3& lineVec, const pf::Vec3& point) {
    return linePoint + lineVec * pf::Vec3::dot(point - linePoint, lineVec);
}

pf::Quat CreateCollider::QuaternionFromMatrix(const pf::Mat4& m) {
    return PivotRigging::QuaternionFromMatrix(m);
}

bool CreateCollider::checkInf(const pf::Vec3& pos) {
    return !std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z);
}

void CreateCollider::storeAxes(const pf::Vec3& x, const pf::Vec3& y, const pf::Vec3& z, const pf::Vec3& origin) {
    X = x;
    Y = y;
    Z = z;
    X1 = Y1 = Z1 = origin;
    X2 = origin + x;
    Y2 = origin + y;
    Z2 = origin + z;
}

bool CreateCollider::reexpress(pf::Node& node, const pf::Vec3& origin) {
    // Callers have already made sure of a mesh with vertices; neither is tested here.
    pf::Mesh& mesh = *meshOf(node);
    const pf::Mat4 frame(pf::Vec4(X, 0.0f), pf::Vec4(Y, 0.0f), pf::Vec4(Z, 0.0f), pf::Vec4(origin, 1.0f));
    // A left-handed frame has determinant -1 and is refused as well.
    const bool axesUsable = X.magnitude() > kMinAxisLength && Y.magnitude() > kMinAxisLength &&
                            Z.magnitude() > kMinAxisLength && !checkInf(origin) &&
                            std::fabs(frame.determinant() - 1.0f) < 1e-3f;
    // Works on a copy, so a refusal can return without undoing anything.
    std::vector<pf::Vec3> vertices = mesh.vertices();
    if (axesUsable) {
        const pf::Mat4 inverse = frame.inverse();
        for (pf::Vec3& p : vertices) p = inverse.transformPoint(p);
    }
    if (!axesUsable || checkInf(vertices[0])) {
        pf::Log::warning("Bad Inverted matrix: " + node.name() + " " + vectorText(vertices[0]));
        return false;
    }
    mesh.setVertices(std::move(vertices));
    mesh.recalculateBounds();
    return true;
}

void CreateCollider::placeNode(pf::Node& node, const pf::Vec3& origin) const {
    const pf::Mat4 frame(pf::Vec4(X, 0.0f), pf::Vec4(Y, 0.0f), pf::Vec4(Z, 0.0f), pf::Vec4(origin, 1.0f));
    node.setLocalPosition(origin);
    node.setLocalRotation(QuaternionFromMatrix(frame));
}

}  // namespace rcsim
