/*
 * Turns marker meshes in a node tree into pivots with a rotation node below them. Names drive the
 * first pass, which hangs each marker's objects under it; the second reads a frame from the
 * marker's points and moves the meshes below into it; the third puts the rotation node between
 * pivot and objects and enters it in ht; the last strips the marker meshes. The passes recurse
 * down to kMaxDepth, and the later ones find their pivots by the "_mov" names the first one gives.
 */
#include "modelfiles/PivotRigging.h"

#include "platform/io/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim {

namespace {

constexpr std::string_view kMarker = ".XYZObject";
constexpr std::string_view kPivot = "_mov";
/// Below this |determinant| the marker's axes span no usable frame (unit axes give 1 when perpendicular).
constexpr float kMinFrameDeterminant = 1e-3f;

// Returns a snapshot of the child list, because callers reparent nodes while they go through it.
std::vector<pf::Node*> childrenOf(const pf::Node& node) {
    std::vector<pf::Node*> children;
    children.reserve(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) children.push_back(node.child(i));
    return children;
}

/// Index of "_mov" when the name holds it after its first character, else npos.
std::size_t pivotIndex(const std::string& name) {
    const std::size_t index = name.find(kPivot);
    return index == 0 ? std::string::npos : index;
}

const std::vector<pf::Vec3>* meshVertices(const pf::Node& node) {
    const auto* filter = node.getComponent<pf::MeshFilter>();
    if (filter == nullptr || filter->sharedMesh() == nullptr) return nullptr;
    return &filter->sharedMesh()->vertices();
}

/// The compare-and-swap sort of three distances (first-second, first-third, second-third), moving the
/// points p[1..3] along with them.
void sortByDistance(std::array<float, 3>& d, std::array<pf::Vec3, 4>* p) {
    // Distance a belongs to point a + 1, since p[0] is the centre. Distances 3, 2, 1 become 2, 3,
    // 1, then 1, 3, 2 and at last 1, 2, 3.
    const auto exchange = [&](int a, int b) {
        if (d[a] > d[b]) {
            std::swap(d[a], d[b]);
            if (p != nullptr) std::swap((*p)[a + 1], (*p)[b + 1]);
        }
    };
    exchange(0, 1);
    exchange(0, 2);
    exchange(1, 2);
}

// Zero gives 1 and not 0: in a half turn the off-diagonal differences vanish, and a factor of 0
// would wipe out the axis.
float signOf(float difference) {
    return difference < 0.0f ? -1.0f : 1.0f;
}

}  // namespace

void PivotRigging::rig(pf::Node& root) {
    // The marker meshes must last until transformObjects has read their points, so clearing comes
    // at the end.
    nestObjects(root);
    transformObjects(root);
    insertRotNodes(root);
    clearXYZObject(root);
}

// Uses its own stack instead of recursion, so kMaxDepth does not apply. It must run before
// nestObjects, since it would cut the "_mov" suffix as well. "wing_12" becomes "wing", while
// "_wing" stays whole.
void PivotRigging::cleanupNames(pf::Node& node) {
    std::vector<pf::Node*> pending{&node};
    while (!pending.empty()) {
        pf::Node* current = pending.back();
        pending.pop_back();
        const std::size_t cut = current->name().find('_');
        if (cut != std::string::npos && cut > 0) current->setName(current->name().substr(0, cut));
        for (std::size_t i = 0; i < current->childCount(); ++i) pending.push_back(current->child(i));
    }
}

void PivotRigging::nestObjects(pf::Node& node) {
    nestObjects(node, 0);
}

void PivotRigging::nestObjects(pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    const std::vector<pf::Node*> children = childrenOf(node);

    // Markers get their bare part names before any prefix is matched, so "A.B.XYZObject" is
    // already "A.B" and can itself become a member of "A".
    std::vector<pf::Node*> markers;
    for (pf::Node* child : children) {
        const std::size_t index = child->name().find(kMarker);
        if (index == std::string::npos || index == 0) continue;
        child->setName(child->name().substr(0, index));
        markers.push_back(child);
    }

    // All members are collected before anything is reparented, and a match strips the prefix at
    // once. With markers A and A.B and an object A.B.C, A takes the other two as "B" and "B.C"; B
    // then takes "B.C" as "C". C is in both lists, and the later setParent leaves it under B.
    std::vector<std::vector<pf::Node*>> members(markers.size());
    for (std::size_t m = 0; m < markers.size(); ++m) {
        const std::string prefix = markers[m]->name() + ".";
        for (pf::Node* child : children) {
            if (child == markers[m]) continue;
            const std::string& name = child->name();
            if (name.size() > prefix.size() && name.starts_with(prefix)) {
                child->setName(name.substr(prefix.size()));
                members[m].push_back(child);
            }
        }
    }

    for (std::size_t m = 0; m < markers.size(); ++m) {
        for (pf::Node* member : members[m]) member->setParent(markers[m], true);
        // The suffix goes on only now, because the prefixes above are built from the bare names.
        markers[m]->setName(markers[m]->name() + std::string(kPivot));
        nestObjects(*markers[m], depth + 1);
    }
    // The child list is read again since members have moved away. Markers are skipped because the
    // loop above has already descended into them.
    for (pf::Node* child : childrenOf(node)) {
        if (std::find(markers.begin(), markers.end(), child) == markers.end()) nestObjects(*child, depth + 1);
    }
}

void PivotRigging::transformObjects(pf::Node& node) {
    transformObjects(node, 0);
}

void PivotRigging::transformObjects(pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    const std::size_t count = node.childCount();
    for (std::size_t i = 0; i < count; ++i) {
        pf::Node& child = *node.child(i);
        if (pivotIndex(child.name()) != std::string::npos) {
            const auto* vertices = meshVertices(child);
            // A pivot without a mesh gets the identity frame, which leaves the vertices below it
            // unchanged.
            const pf::Mat4 frame = vertices == nullptr ? pf::Mat4::identity() : getRotMatrix2(*vertices, child.name());
            child.setLocalPosition(pf::Vec3(frame.column(3)));
            child.setLocalRotation(QuaternionFromMatrix(frame));
            child.setLocalScale(pf::Vec3::one());
            // The marker's own mesh and all meshes below become relative to the pivot. This has to
            // precede the recursion: a nested marker is read from the moved vertices, so its frame
            // comes out relative to this pivot. With unrotated axes, an outer centre at x = 1 and
            // an inner one at x = 3 give the inner pivot a local x of 2.
            transformGO(frame.inverse(), child);
        }
        transformObjects(child, depth + 1);
    }
}

void PivotRigging::insertRotNodes(pf::Node& node) {
    insertRotNodes(node, 0);
}

void PivotRigging::insertRotNodes(pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    pf::Engine& engine = node.engine();
    const std::size_t count = node.childCount();
    for (std::size_t i = 0; i < count; ++i) {
        pf::Node& pivot = *node.child(i);
        const std::size_t index = pivotIndex(pivot.name());
        if (index == std::string::npos) {
            insertRotNodes(pivot, depth + 1);
            continue;
        }
        const std::string prefix = pivot.name().substr(0, index);
        // New nodes are made under the pivot at the identity pose: they take the pivot's world pose.
        if (pivot.childCount() == 0) engine.createNode(prefix + "-empty", &pivot);
        // The parts are listed before the rotation node exists; otherwise it would be in the list
        // and be made its own parent.
        const std::vector<pf::Node*> parts = childrenOf(pivot);
        pf::Node& rotation = engine.createNode(prefix + "_rot", &pivot);
        ht.add(rotation);
        for (pf::Node* part : parts) part->setParent(&rotation, false);
        insertRotNodes(rotation, depth + 1);
    }
}

void PivotRigging::clearXYZObject(pf::Node& node) {
    clearXYZObject(node, 0);
}

void PivotRigging::clearXYZObject(pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    const bool pivot = node.name().find(kPivot) != std::string::npos;
    pf::Engine& engine = node.engine();
    if (pivot) {
        if (auto* renderer = node.getComponent<pf::MeshRenderer>()) {
            renderer->setEnabled(false);
            engine.destroyImmediate(*renderer);
        }
    }
    if (auto* filter = node.getComponent<pf::MeshFilter>()) {
        // The bounds are computed anew because transformGO may have replaced the vertices.
        if (filter->sharedMesh() != nullptr) filter->mesh()->recalculateBounds();
        if (pivot) engine.destroyImmediate(*filter);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) clearXYZObject(*node.child(i), depth + 1);
}

pf::Mat4 PivotRigging::getRotMatrix2(std::span<const pf::Vec3> vertices, const std::string& nodeName) const {
    std::array<pf::Vec3, 4> p{};
    if (vertices.size() == 4) {
        std::copy(vertices.begin(), vertices.end(), p.begin());
    } else {
        // Meshes with another vertex count may repeat points, so the first four distinct positions
        // are taken. With fewer than four, the rest of p stays value-initialised and still goes
        // into the centre test.
        std::size_t found = 0;
        for (const pf::Vec3& vertex : vertices) {
            if (found == p.size()) break;
            if (std::find(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(found), vertex) ==
                p.begin() + static_cast<std::ptrdiff_t>(found)) {
                p[found++] = vertex;
            }
        }
    }

    const int centre = getCoordIndex(p);
    if (centre < 0) {
        pf::Log::debug(source_ + ":getRotMatrix: wrong proportions in XYZObject " + nodeName);
        return pf::Mat4::identity();
    }
    // With the centre in slot 0, sorting leaves the short arm's end in p[1], the medium one in
    // p[2] and the long one in p[3]. A centre (1, 1, 1) with ends (1, 2, 1), (3, 1, 1) and (1, 1,
    // -2) gives the three unit axes and the translation (1, 1, 1).
    std::swap(p[0], p[static_cast<std::size_t>(centre)]);
    std::array<float, 3> d = getDist(p[0], p[1], p[2], p[3]);
    sortByDistance(d, &p);

    const pf::Vec3 x = pf::Vec3(p[2] - p[0]).normalized();
    const pf::Vec3 y = pf::Vec3(p[1] - p[0]).normalized();
    const pf::Vec3 z = -pf::Vec3(p[3] - p[0]).normalized();
    const pf::Mat4 frame(pf::Vec4(x, 0.0f), pf::Vec4(y, 0.0f), pf::Vec4(z, 0.0f), pf::Vec4(p[0], 1.0f));
    // The centre test looks at lengths only, so three arms on one line pass it and are caught
    // here. The negated comparison also sends a NaN determinant to the identity frame.
    if (!(std::fabs(frame.determinant()) >= kMinFrameDeterminant)) {
        pf::Log::debug(source_ + ":getRotMatrix: degenerate axes in XYZObject " + nodeName);
        return pf::Mat4::identity();
    }
    return frame;
}

int PivotRigging::getCoordIndex(const std::array<pf::Vec3, 4>& p) {
    // Each point is tried as the centre. With perpendicular arms of 1, 2 and 3, the short arm's
    // end sees the others at 1, 2.24 and 3.16 and fails, as 2.24 is above the limit.
    if (checkCoordCenter(p[0], p[1], p[2], p[3])) return 0;
    if (checkCoordCenter(p[1], p[0], p[2], p[3])) return 1;
    if (checkCoordCenter(p[2], p[0], p[1], p[3])) return 2;
    if (checkCoordCenter(p[3], p[0], p[1], p[2])) return 3;
    return -1;
}

bool PivotRigging::checkCoordCenter(const pf::Vec3& p0, const pf::Vec3& p1, const pf::Vec3& p2, const pf::Vec3& p3) {
    std::array<float, 3> d = getDist(p0, p1, p2, p3);
    sortByDistance(d, nullptr);
    // Refuses coincident points and a NaN before the divisions.
    if (!(d[0] > 0.0f)) return false;
    // Only ratios count, so a marker may have any size: arms of 0.5, 1 and 1.5 give 2 and 3 and
    // pass.
    const float medium = d[1] / d[0];
    const float longest = d[2] / d[0];
    return medium > 1.9f && medium < 2.1f && longest > 2.9f && longest < 3.1f;
}

std::array<float, 3> PivotRigging::getDist(const pf::Vec3& p0, const pf::Vec3& p1, const pf::Vec3& p2,
                                           const pf::Vec3& p3) {
    return {pf::Vec3::distance(p0, p1), pf::Vec3::distance(p0, p2), pf::Vec3::distance(p0, p3)};
}

pf::Quat PivotRigging::QuaternionFromMatrix(const pf::Mat4& m) {
    // m[c][r] is row r, column c.
    const float m00 = m[0][0], m11 = m[1][1], m22 = m[2][2];
    // The max keeps a sum that rounding has pushed just below zero out of the square root. A
    // quarter turn about z has the diagonal 0, 0, 1, which gives w = z = 0.707 and x = y = 0.
    const float w = 0.5f * std::sqrt(std::max(0.0f, 1.0f + m00 + m11 + m22));
    const float x = 0.5f * std::sqrt(std::max(0.0f, 1.0f + m00 - m11 - m22)) * signOf(m[1][2] - m[2][1]);
    const float y = 0.5f * std::sqrt(std::max(0.0f, 1.0f - m00 + m11 - m22)) * signOf(m[2][0] - m[0][2]);
    const float z = 0.5f * std::sqrt(std::max(0.0f, 1.0f - m00 - m11 + m22)) * signOf(m[0][1] - m[1][0]);
    return {x, y, z, w};
}

void PivotRigging::transformGO(const pf::Mat4& m, pf::Node& node) {
    transformGO(m, node, 0);
}

void PivotRigging::transformGO(const pf::Mat4& m, pf::Node& node, int depth) {
    if (depth > kMaxDepth) return;
    if (auto* filter = node.getComponent<pf::MeshFilter>(); filter != nullptr && filter->sharedMesh() != nullptr) {
        pf::Mesh& mesh = *filter->mesh();
        std::vector<pf::Vec3> vertices = mesh.vertices();
        for (pf::Vec3& v : vertices) v = m.transformPoint(v);
        std::vector<pf::Vec3> normals = mesh.normals();
        for (pf::Vec3& n : normals) n = m.transformDirection(n);
        mesh.setVertices(std::move(vertices));
        mesh.setNormals(std::move(normals));
    }
    // The same matrix serves each level because nested nodes are still at the identity pose when
    // their outer pivot is handled.
    for (std::size_t i = 0; i < node.childCount(); ++i) transformGO(m, *node.child(i), depth + 1);
}

}  // namespace rcsim
