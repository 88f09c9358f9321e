#pragma once
// The averaged frame rate in the screen text on this component's node, refreshed every updateInterval
// seconds as "<rate> FPS" with two decimals: red below 10, yellow below 30, white from 30 up. Frames of no
// time (the game frozen) are left out of the average, so a frozen game keeps the last rate shown.

#include "platform/math/Color.h"
#include "platform/scene/Component.h"

#include <string>

namespace rcsim {

namespace pf = rcsim::platform;

class ShowFPS : public pf::Cloneable<ShowFPS> {
public:
    float updateInterval = 0.5f;  ///< s between two refreshes
    float accum = 0;              ///< sum of the per-frame rates since the last refresh, frames per s
    int frames = 0;               ///< frames since the last refresh
    float timeleft = 0;           ///< s before the next refresh

    /// "44.44 FPS".
    static std::string label(float rate);
    static pf::Color colorFor(float rate);
    /// One frame of dt seconds at timeScale; true when the display was refreshed with rate.
    bool addFrame(float dt, float timeScale, float& rate);

    void onEnable() override;
    void update() override;

private:
    bool enabledOnce_ = false;
};

}  // namespace rcsim
