#pragma once
// One square floor tile of a tile course. A tile name is "CODE-FILE",
// optionally followed by a blank and a height step in metres ("LR-Hor1",
// "RU-SECorner1 0.5"); CODE (the first two characters) gives the kind: the
// edge the course enters by and the edge it leaves by (U +z, D -z, R +x,
// L -x), FILE (everything after the third character) the resource. A FILE
// longer than six characters that contains "Custom" is a composite tile: a
// tile text (TileText) in the course's tile folder listing sub-tiles, which
// are chained exit edge to entry edge and may be composites themselves.
// Any other FILE is a resource tile, a prefab in the tile folder laid out as
//   root
//     Tile           floor and walls, scaled by scaleVector; its direct child
//                    "Floor1x1sq" gives the floor square by its rendered bounds;
//                    optional "Water" (box collider + FluidVolume) and
//                    "WaterSurface" meshes (merged by the sector)
//     TileObjects    decoration, targets, on gate tiles the bars "LGate", "RGate"
// and, on gate tiles, a GateControl on the root.
//
// Hostile content is refused with an error text (error()) instead of being
// followed: a FILE must be a plain file name (no folders, no ".."), a
// composite may not name itself directly or through others, nesting is at
// most kMaxDepth deep and one load instantiates at most kMaxResourceTiles
// resource tiles. Tiles never rotate at their roots; a course turns only
// through corner tiles. Main thread only; the tile's scene objects are held
// by handle.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Material;
class Node;
class Prefab;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class Context;

class TileObject {
public:
    /// Tile kinds by CODE.
    enum TileType { DU = 0, UD, LR, RL, UR, UL, DR, DL, LD, RD, LU, RU, BAD };
    /// The run of a kind.
    enum TileType1 { VER = 0, HOR, COR, BAD1 };
    /// Load results kept in tileState.
    enum TileState { ERR_INIT = -1, ERR_LOAD = -2, ERR_SIZE = -3, ERR_COMP = -4 };

    static constexpr int kNoEdge = -1;             ///< edge index of a BAD tile
    static constexpr int kMaxDepth = 16;           ///< composite nesting a load follows
    static constexpr int kMaxResourceTiles = 512;  ///< resource tiles one load instantiates at most
    static constexpr float kMaxStepY = 1000;       ///< m, largest height step a name may give
    static constexpr std::string_view kWallMaterial = "Common/WallMaterials/WallMaterial";

    /// Counter of instantiated tiles, shared by all tiles, never reset (names "007_LR-Hor1").
    static inline int count = 0;

    explicit TileObject(std::string_view tileName);

    // --- parsed name -------------------------------------------------------------------------------
    std::string name = "BD_111";  ///< the tile name as parsed
    std::string objectName;       ///< name of the instantiated scene object
    std::string filename = "none";
    int type = BAD;
    std::array<int, 3> nextType{};  ///< kinds that may follow
    int type1 = BAD1;
    float direction = 1;  ///< +1 when the course runs toward +x or +z through the entry edge
    float stepY = 0;      ///< m, raises the tile when it is attached
    float camMode = 0;    ///< 1 for "&C1" tiles: the course camera keeps to the centre line

    // --- state -------------------------------------------------------------------------------------
    bool composite = false;
    int tileState = ERR_INIT;
    std::array<pf::Vec3, 4> lPos{};  ///< m, edge points (+z, +x, -z, -x) in the tile's frame
    std::array<pf::Vec3, 4> wPos{};  ///< m, the same in the world after the last attach
    pf::Vec3 worldPos;               ///< m, where the tile was placed
    std::shared_ptr<pf::Prefab> tileObject;
    pf::Handle<pf::Node> tile;             ///< the scene object (a composite: the sub-tile's of the last name lookup)
    std::vector<TileObject*> tileObjects;  ///< resource tiles in course order (this tile or owned sub-tiles)
    std::vector<std::shared_ptr<TileObject>> to;  ///< sub-tiles of a composite
    std::vector<std::string> tn;                  ///< their names
    int numTiles = 0;
    int curInd = -1;
    TileObject* curTile = nullptr;  ///< sub-tile of the last name lookup (owned through to)
    bool destroyed = false;
    pf::Handle<pf::Node> gateObject;  ///< scene object of the first gate sub-tile
    std::shared_ptr<pf::Material> wallMat;
    pf::Vec3 scaleVector{2, 2, 2};
    std::string lGateName = "LR-CustomGateL";
    std::string rGateName = "LR-CustomGateR";

    // --- kind tables -------------------------------------------------------------------------------
    int entryEdge() const;
    int exitEdge() const;
    pf::Vec3 getEntryAxis() const;
    pf::Vec3 getExitAxis() const;
    /// The default tile name of a kind ("LR-Hor1"), "BAD" for any other number.
    static std::string genNextName(int tileType);
    /// Whether FILE names a composite tile text.
    bool namesComposite() const;

    // --- loading -----------------------------------------------------------------------------------
    /// Loads the tile from the resource folder `path`: 0 on success, negative on failure (-6 composite
    /// text missing or without sub-tiles, -4 a sub-tile failed or the composite was refused (it names
    /// itself, nests too deep or is too large), -1 resource missing or FILE not a plain file name, -3 no
    /// floor square). error() tells why.
    float load(std::string_view path);
    /// Why the last load failed ("" after a success).
    const std::string& error() const { return error_; }
    /// Reads the composite tile text at the resource path: sets the gate names and the scale vector;
    /// the sub-tile names, or none when the text is missing or lists none.
    std::optional<std::vector<std::string>> readResourceText(std::string_view respath);
    /// The leaf tile names of a tile name: a composite's texts expanded in course order (none when a
    /// text is missing or a composite names itself), else the name itself.
    static std::optional<std::vector<std::string>> readTileNames(std::string_view path, std::string_view tileName);
    static std::vector<std::string> addArray(const std::vector<std::string>& a1, const std::vector<std::string>& a2);
    static std::vector<TileObject*> addArray1(const std::vector<TileObject*>& a1, const std::vector<TileObject*>& a2);

    // --- after loading -----------------------------------------------------------------------------
    std::vector<TileObject*> getAllTileObjects();
    /// Wall materials and colliders put in order; the first gate sub-tile's object becomes gateObject.
    void organize();
    void fixWallMaterial(pf::Node* obj);

    // --- placement (m) -----------------------------------------------------------------------------
    void setWorldPos(const pf::Vec3& p);
    /// Places the tile so that its entry edge point lies at p raised by stepY.
    void attachAtPos(const pf::Vec3& p);
    /// Moves a placed tile so that its exit edge point lands at t.
    void attachToPos(const pf::Vec3& t);
    pf::Vec3 getEntryPos() const;
    pf::Vec3 getExitPos() const;
    pf::Vec3 getWorldPos() const;

    // --- lookups and lifetime ----------------------------------------------------------------------
    /// The resource tile whose objectName is tileName, depth first in course order; null when none
    /// (an empty name is none).
    TileObject* getTileByName(std::string_view tileName);
    /// Parents the tile's scene object(s) to obj, keeping world poses; nothing for null.
    void setParent(pf::Node* obj);
    void Destroy();
    /// A composite destroys sub-tiles 0..min(k, numTiles - 1); a resource tile is destroyed whole.
    void Destroy(int k);

    float getCamMode() const { return camMode; }
    bool isDestroyed() const { return destroyed; }
    const pf::Handle<pf::Node>& getGateObject() const { return gateObject; }
    const std::string& getLGateName() const { return lGateName; }
    const std::string& getRGateName() const { return rGateName; }

private:
    /// Composite files being loaded (outermost first) and the resource tiles left to instantiate.
    struct LoadGuard {
        std::vector<std::string> open;
        int resourceTilesLeft = kMaxResourceTiles;
    };

    float load(std::string_view path, LoadGuard& guard);
    float loadComposite(const std::string& respath, std::string_view path, LoadGuard& guard);
    float loadResource(Context& ctx, const std::string& respath, LoadGuard& guard);
    float refuse(std::string reason);
    void turnAndScale(pf::Node& root) const;
    void makeWaterSolidForCars(pf::Node& root) const;
    pf::Vec3 edgePoint(int edge) const;
    static std::optional<std::vector<std::string>> readTileNames(std::string_view path, std::string_view tileName,
                                                                 std::vector<std::string>& open);

    std::string error_;
};

}  // namespace rcsim
