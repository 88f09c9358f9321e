#pragma once
// The small game state the context owns (Context::gx): the game mode, the
// control source, the stick visibility, the water object the model last met
// and the registrations of the play screen's swipe control and tile-course
// world. Each field has a get and a set accessor; the course world registers
// itself through wc directly. Main thread only.

#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}
namespace pf = rcsim::platform;

namespace rcsim {

class SwipeControl;
class WorldControl;

class GameContext {
public:
    float gameMode = 0;                     ///< 0 free flight, 1 tile course
    float controlSource = 0;                ///< 0 on-screen sticks, 2 tilt
    float controlShowSticks = 1;            ///< stick visibility flag
    pf::Handle<pf::Node> watObject;         ///< the water object the model last met
    pf::Handle<SwipeControl> swipeControl;  ///< registered by the play screen's swipe control
    pf::Handle<WorldControl> wc;            ///< the tile-course world, registered when it starts

    float getGameMode() const { return gameMode; }
    void setGameMode(float mode) { gameMode = mode; }
    float getControlSource() const { return controlSource; }
    void setControlSource(float source) { controlSource = source; }
    float getControlShowStick() const { return controlShowSticks; }
    void setControlShowSticks(float show) { controlShowSticks = show; }
    const pf::Handle<pf::Node>& getWatObject() const { return watObject; }
    void setWatObject(pf::Handle<pf::Node> object) { watObject = object; }
    const pf::Handle<SwipeControl>& getSwipeControl() const { return swipeControl; }
    void setSwipeControl(pf::Handle<SwipeControl> control) { swipeControl = control; }
    const pf::Handle<WorldControl>& getWorldControl() const { return wc; }
};

}  // namespace rcsim
