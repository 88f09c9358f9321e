#pragma once
// Shows a field's water surface only while it is the active water: each frame
// the water effect on this node is switched on when myWaterId is the context's
// active water id and off when it is not, once per change.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class WaterEffect;
}

class Context;

class EnableWaterScript : public pf::Cloneable<EnableWaterScript> {
public:
    pf::Handle<pf::WaterEffect> wt;
    bool state = false;  ///< the effect is on
    pf::Handle<Context> ctx;
    int myWaterId = 0;  ///< set in the scene template

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void switchTo(pf::WaterEffect& effect, bool on, bool debug);
};

}  // namespace rcsim
