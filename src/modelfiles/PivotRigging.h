#pragma once
// Turns the flat node tree of a mesh file into moving parts by its pivot
// markers. Both mesh readers hand over a root whose object nodes sit at the
// identity pose with their vertices in the root's frame.
//
// Node names (compared case-sensitively):
//   X.XYZObject   pivot marker of part X (X not empty): a mesh of four points,
//                 a centre and three perpendicular arm ends at distances
//                 1 : 2 : 3 (each ratio within 0.1); the short arm is the Y
//                 axis, the medium one X, the long one Z (negated: the readers
//                 mirror z into the left-handed frame)
//   X.Y           object Y of part X, a sibling of the marker (Y not empty);
//                 Y may start with a nested part's prefix (X.Z.XYZObject, X.Z.W)
//   X_mov         pivot node made from the marker, at the marker's frame, no mesh
//   X_rot         rotation node under the pivot (identity pose), parent of X's
//                 objects and nested parts; entered in ht (the first of two
//                 equal names keeps the entry)
//   X-empty       placeholder under X_rot when X has no objects
// Any node whose name contains "_mov" after its first character is taken for a
// pivot, and every node with "_mov" in its name loses its mesh and renderer.
// A marker whose points fail the proportions, or whose arms span no volume
// (determinant near 0), gives the identity frame. Children of ordinary nodes
// (AC3D groups) are rigged like the root's. Parts nest at most kMaxDepth deep;
// deeper markers stay ordinary objects.
//
// Order: cleanupNames (OBJ only), nestObjects, transformObjects,
// insertRotNodes, clearXYZObject; rig() runs the last four.

#include "platform/scene/NodeTable.h"

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Node.h"

#include <array>
#include <span>
#include <string>

namespace pf = rcsim::platform;

namespace rcsim {

class PivotRigging {
public:
    static constexpr int kMaxDepth = 128;  ///< deepest node level the rigging visits

    /// source names the reader in log lines ("AC3DModel", "MyOBJLoader").
    explicit PivotRigging(std::string source) : source_(std::move(source)) {}

    pf::NodeTable ht;  ///< rotation nodes made by this rigging

    void rig(pf::Node& root);

    /// Cuts every name below and including node before its first '_' at an index above 0.
    void cleanupNames(pf::Node& node);
    void nestObjects(pf::Node& node);
    void transformObjects(pf::Node& node);
    void insertRotNodes(pf::Node& node);
    void clearXYZObject(pf::Node& node);

    /// Marker frame: columns X, Y, Z (unit) and the centre; identity when no point passes the centre test
    /// or the axes are degenerate.
    pf::Mat4 getRotMatrix2(std::span<const pf::Vec3> vertices, const std::string& nodeName) const;
    /// Index of the first point that passes the centre test against the other three, else -1.
    static int getCoordIndex(const std::array<pf::Vec3, 4>& p);
    /// Sorted distances d1 <= d2 <= d3 from p0 with 1.9 < d2/d1 < 2.1 and 2.9 < d3/d1 < 3.1.
    static bool checkCoordCenter(const pf::Vec3& p0, const pf::Vec3& p1, const pf::Vec3& p2, const pf::Vec3& p3);
    /// Distances from p0 to p1, p2, p3.
    static std::array<float, 3> getDist(const pf::Vec3& p0, const pf::Vec3& p1, const pf::Vec3& p2, const pf::Vec3& p3);
    /// Rotation of the upper 3x3 of m (assumed orthonormal), signs from the off-diagonal differences.
    static pf::Quat QuaternionFromMatrix(const pf::Mat4& m);
    /// Every mesh at and below node: positions by m as points, normals by its rotation part.
    static void transformGO(const pf::Mat4& m, pf::Node& node);

private:
    void nestObjects(pf::Node& node, int depth);
    void transformObjects(pf::Node& node, int depth);
    void insertRotNodes(pf::Node& node, int depth);
    void clearXYZObject(pf::Node& node, int depth);
    static void transformGO(const pf::Mat4& m, pf::Node& node, int depth);

    std::string source_;
};

}  // namespace rcsim
