#pragma once
// Turns the mesh of one node into one primitive collider on that node: an
// axis-aligned box fitted to the mesh's bounds, an oriented box for a mesh
// whose vertices are a box's corners, or, for a general lump, a sphere when its
// extent is nearly cubic and otherwise a box along the lump's principal
// directions. Welding first merges vertices at the same position (7
// significant digits), so a box with split faces counts as its 8 corners.
//
// Fitting: a box takes the mesh bounds' centre and size, each size component
// <= 0 raised to 0.001 m; a sphere the bounds' centre and the largest
// half-size. A size (sx, sy, sz) is near-cubic when every pair differs by less
// than (sx + sy + sz) * 0.033.
//
// The shape operations work on the node's own mesh and, when they fit a frame,
// re-express the mesh in it and move the node there (local position = frame
// origin, local rotation = frame rotation), so the shape lies where the mesh
// lay. A frame whose axes are degenerate (an axis shorter than 1e-6 m, a
// determinant off 1, non-finite numbers: collinear or coincident vertices) is
// refused with "Bad Inverted matrix: " + node name + first vertex, and the
// operation returns -1 leaving mesh and node as they were.
//
// The fields are the builder's state and survive between calls: the last
// frame's axes, its origin O (set only by the oriented box, used by the blob)
// and the debug segments of the axes.

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"

#include <span>

namespace pf = rcsim::platform;

namespace rcsim {

class CreateCollider {
public:
    pf::Vec3 X1, X2;       ///< m, segment of the last frame's X axis: origin, origin + X
    pf::Vec3 Y1, Y2;       ///< m, the same for Y
    pf::Vec3 Z1, Z2;       ///< m, the same for Z
    pf::Vec3 X, Y, Z;      ///< unit axes of the last frame
    pf::Vec3 O;            ///< m, frame origin
    int cgPointCount = 0;  ///< vertices averaged by the last findCG

    /// Welds the node's mesh; leaves it untouched when all vertices are distinct. No mesh: nothing.
    void cleanMesh(pf::Node& node);
    /// Vertex count of the node's mesh, 0 without one.
    int getVertCount(const pf::Node& node) const;
    /// Axis-aligned box fitted to the mesh; the node is not moved. No mesh: nothing.
    void createBoxCollider(pf::Node& node);
    /// Oriented box of a box-shaped mesh from vertex 0 and its two nearest vertices; 0, or -1 when no
    /// collider was added (no mesh, 2 vertices or fewer, degenerate frame).
    int createColFromBox(pf::Node& node);
    /// Sphere or principal-axes box; 0, or -1 when no collider was added (no mesh, fewer than 3 vertices,
    /// degenerate frame).
    int createColFromBlob(pf::Node& node);
    /// cleanMesh and createColFromBlob on every node of the tree, children before their parent.
    void addColliders(pf::Node& node);

    /// Mean of the vertices closer to fv than tv is (strictly), taken relative to tv; fv when none.
    pf::Vec3 findCG(std::span<const pf::Vec3> v, const pf::Vec3& fv, const pf::Vec3& tv);
    /// Foot of point on the line through linePoint along lineVec (unit).
    static pf::Vec3 ProjectPointOnLine(const pf::Vec3& linePoint, const pf::Vec3& lineVec, const pf::Vec3& point);
    static pf::Quat QuaternionFromMatrix(const pf::Mat4& m);
    /// True when a component is infinite or not a number.
    static bool checkInf(const pf::Vec3& pos);

private:
    /// Re-expresses the mesh in the frame (X, Y, Z, origin); false (logged) for a degenerate frame.
    bool reexpress(pf::Node& node, const pf::Vec3& origin);
    void placeNode(pf::Node& node, const pf::Vec3& origin) const;
    void storeAxes(const pf::Vec3& x, const pf::Vec3& y, const pf::Vec3& z, const pf::Vec3& origin);
    void addColliders(pf::Node& node, int depth);
};

}  // namespace rcsim
