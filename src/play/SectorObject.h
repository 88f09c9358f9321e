#pragma once
// One sector of a tile course: an entry gate tile, a level tile and an exit
// gate tile in a row (to[0], to[1], to[2]), parented to one container node
// "Tiles". Level n's tile is "LR-CustomLevel<n>" in the course's tile folder;
// its text may name its gate tiles ("LGate=", "RGate="). Moving on, the old
// exit gate tile becomes the new entry gate tile; moving back, the old entry
// gate tile becomes the new exit gate tile. The sector merges the water
// surfaces of its tiles into the course's water object, sets the gate bars
// and turns gate crossings into requests to move on (loadNext) or back
// (loadPrev), which the course world (WorldControl) acts on.
//
// A sector that fails to build destroys every tile it instantiated (never the
// tile it took over from the previous sector) and its container, and keeps the
// reason in error(). Main thread only.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {
class Node;
}
namespace pf = rcsim::platform;

namespace rcsim {

class GateControl;
class TileObject;

class SectorObject {
public:
    static constexpr int kNotBuilt = 1;  ///< load result of a sector that was not built

    SectorObject() = default;
    SectorObject(float x, float y, float z) : worldPos(x, y, z) {}
    explicit SectorObject(const pf::Vec3& position) : worldPos(position) {}

    int numTiles = 3;
    std::array<std::shared_ptr<TileObject>, 3> to;  ///< 0 entry gate, 1 level, 2 exit gate
    std::string tileDefNameR = "LR-CustomGateR";
    std::string tileDefNameL = "LR-CustomGateL";
    pf::Handle<pf::Node> allTiles;     ///< the container "Tiles"
    pf::Handle<pf::Node> waterObject;  ///< the water object under the model this frame
    pf::Vec3 worldPos;                 ///< m, the first sector's entry gate origin
    pf::Vec3 worldPosStart;            ///< m, the course start carried from sector to sector
    /// The resource tile the model is on (or null); it keeps its slot's tile alive.
    std::shared_ptr<TileObject> curentTile;
    int curInd = 0;
    bool loadNext = false;
    bool loadPrev = false;
    bool sectorCompleted = false;
    bool last = false;
    int levelInd = 0;
    float degRGate = 0;   ///< degrees per second the exit gate's R bar spins; 0 still
    float rGateFlag = 0;  ///< 1 lower the exit gate's R bar at the next update, 2 done
    pf::Handle<pf::Node> gate0;
    pf::Handle<pf::Node> gate2;
    pf::Handle<GateControl> gc0;
    pf::Handle<GateControl> gc2;

    /// Builds the sector of level levelIndex: 0 when built, kNotBuilt when not (error() tells why).
    float load(std::string_view path, std::string_view dirCode, std::string_view levelBaseName, int levelIndex,
               SectorObject* prevLevel, const pf::Handle<pf::Node>& water);
    const std::string& error() const { return error_; }

    /// A new tile for the name loaded from the folder (null when its load does not return 0); failed is
    /// set to the tile that failed, so its scene objects can be destroyed.
    static std::shared_ptr<TileObject> loadTile(std::string_view path, std::string_view name,
                                                std::shared_ptr<TileObject>* failed = nullptr);
    /// Merges the "WaterSurface" meshes under from into to's mesh (see the class comment of the world).
    static void combineMeshes(const pf::Vec3& meshPos, pf::Node& from, pf::Node& to);

    /// The frame's work: the current tile, the exit gate's bar, the crossing requests.
    void update();
    void updateCurrentTile();

    void rotateRGate(float rate) { degRGate = rate; }
    void setWaterObject(pf::Handle<pf::Node> obj) { waterObject = obj; }
    const std::shared_ptr<TileObject>& getCurentTile() const { return curentTile; }
    void openRGate() {
        if (rGateFlag == 0) rGateFlag = 1;
    }

private:
    float fail(std::string reason);
    void destroyBuilt(const std::array<bool, 3>& built, const std::shared_ptr<TileObject>& failed);
    void readGateStates();

    std::string error_;
};

}  // namespace rcsim
