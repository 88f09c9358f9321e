#pragma once
// The course world: the component on a field's "TileManager" object that runs
// a tile course. At its start it builds the first sector (level curInd + 1 of
// the field's catalogue item) at the context's sectorStartPos and makes the
// water object "WaterTiles" from <field>/Tiles/WaterTemplate; each frame, for
// a boat, a car or a converted model, it steps the current sector, tells the
// context the water values of the tile the model is on, and once the play
// screen has declared the sector completed (sectorCompleted) and the model has
// passed the exit gate, builds the next sector behind it. The field's item
// keeps curSector, curInd and levelCompleted across play-screen reloads.
//
// Course resources, under the field's folder P: P/Tiles holds the tiles, the
// level texts "CustomLevel<n>" (n from 1; the last level is the n for which
// "CustomLevel<n+1>" is missing), the gate tiles and "WaterTemplate".
//
// A sector that cannot be built is retried one frame later from level 1
// behind the same exit gate, at most kMaxSectorRetries times in a row; then the
// course stops moving on. Every failure leaves courseError, a text the play
// screen can show; the model flies on, on what is built (or without a course).

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <array>
#include <memory>
#include <string>

namespace rcsim::platform {
class Node;
}
namespace pf = rcsim::platform;

namespace rcsim {

class AutoPilot;
class Context;
class GameItem;
class SectorObject;
class TileObject;

class WorldControl : public pf::Cloneable<WorldControl> {
public:
    static constexpr int maxLevelNum = 100;
    static constexpr int kMaxSectorRetries = 3;  ///< failed builds in a row before the course stops moving on
    /// The score table: nothing writes it.
    static constexpr std::array<int, maxLevelNum> levelScore{};

    std::shared_ptr<GameItem> curLevel;  ///< the field's catalogue item
    std::shared_ptr<SectorObject> curSector;
    std::shared_ptr<SectorObject> nextSector;
    pf::Handle<pf::Node> waterObject;        ///< "WaterTiles"
    std::shared_ptr<TileObject> curentTile;  ///< the tile the model is on this frame
    std::shared_ptr<TileObject> lastTile;    ///< the last tile it was on
    std::string path;                        ///< the tile folder P/Tiles
    std::string waterTemplate;
    int curInd = 0;
    pf::Vec3 startPos;        ///< m
    float lakeLevel = -2;     ///< m
    AutoPilot* ap = nullptr;  ///< kept for other parts; the course does not use it
    float waterControl = 0;
    bool moveBackward = false;  ///< crossing the entry gate backwards rebuilds the previous sector
    /// Why the course could not be built or moved on ("" while all is well), for the play screen.
    std::string courseError;

    void start() override;
    void update() override;
    void onDestroy() override;
    void remapHandles(pf::HandleRemap& remap) override;

    int getSectorInd() const { return curInd; }
    void setSectorInd(int ind) { curInd = ind; }
    /// Entry curInd of the score table; 0 outside it.
    int getLevelScore() const { return getLevelScore(curInd); }
    /// Entry ind of the score table (0 to maxLevelNum - 1); 0 outside it.
    static int getLevelScore(int ind);
    static int getMaxScore() { return 0; }
    void setAutoPilot(AutoPilot* autoPilot) { ap = autoPilot; }
    AutoPilot* getAutoPilot() const { return ap; }
    void setWaterControl(float control) { waterControl = control; }

private:
    void makeWaterObject(Context& ctx);
    void disableFieldWater(Context& ctx) const;
    void reportWaterValues(Context& ctx);
    void moveOn(Context& ctx);
    void moveBack();
    void report(const std::string& what, const SectorObject& sector);

    int failedBuilds_ = 0;
};

}  // namespace rcsim
