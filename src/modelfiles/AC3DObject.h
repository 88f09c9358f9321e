#pragma once
// One OBJECT block of an AC3D file with its kept triangles and its kids.
// After reading, setParent(nullptr) on the world object links the tree,
// adjustVertices() expresses every object's vertices in the world object's
// frame (each object's own rot and loc, and those of its ancestors below the
// world object, applied) and organizeSurfaces() groups each object's
// triangles by material index.

#include "modelfiles/AC3DShapeNode.h"
#include "modelfiles/AC3DSurface.h"

#include "platform/io/HugePageAllocator.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class AC3DObject {
public:
    /// Kept triangles; large files have millions, which huge pages fault in far faster.
    using SurfaceList = std::vector<AC3DSurface, pf::HugePageAllocator<AC3DSurface>>;

    static constexpr int TYPE_WORLD = 0;
    static constexpr int TYPE_POLY = 1;
    static constexpr int TYPE_GROUP = 2;
    static constexpr int TYPE_LIGHT = 200;

    int type = TYPE_POLY;
    std::string name;         ///< "world" for a world block without a name line, else "" without one
    std::string textureName;  ///< empty for none
    std::string texturePath;  ///< folder of the ".ac" file
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< row-major, as converted by the reader
    pf::Vec3 location;                                         ///< m, as converted by the reader
    std::vector<pf::Vec3> verts;                               ///< m, as read
    float textureRepeatX = 1.0f;
    float textureRepeatY = 1.0f;
    float textureOffsetx = 0.0f;
    float textureOffsety = 0.0f;
    float crease = 45.0f;  ///< degrees, stored only
    SurfaceList surfaces;
    std::vector<std::unique_ptr<AC3DObject>> kids;
    AC3DObject* parentObject = nullptr;
    std::vector<AC3DShapeNode> shapeNodes;  ///< one per material index, in order of first use
    pf::Mat4 adjustedTransformMatrix;       ///< rows (rot1 rot2 rot3 locx) ... (0 0 0 1) until adjustVertices
    std::vector<pf::Vec3> adjustedVerts;    ///< m, in the world object's frame

    /// Sets adjustedTransformMatrix from rotation and location.
    void buildAdjustedTransformMatrix();
    /// Appends the triangle and makes this object its parent.
    void addSurface(AC3DSurface surface);
    void addObject(std::unique_ptr<AC3DObject> kid);
    /// Sets parentObject, then makes this object the parent of every kid, recursively.
    void setParent(AC3DObject* parent);
    /// The world object (no parent) gets the identity and no adjusted vertices. A kid of the world applies
    /// its own matrix; a deeper kid also its ancestors' up to the world, composed in the file's
    /// right-handed frame and mirrored once (the reader's conversion negated z in each matrix).
    void adjustVertices();
    void organizeSurfaces();

private:
    void adjustVertices(const pf::Mat4* parentFrame);
};

}  // namespace rcsim
