#pragma once
// A textured node that turns about its own up axis at rotSpeed while the app
// starts: each frame its material shows tex, it turns by the frame time times
// rotSpeed, it is held out of view at (0, 1000, 0) while the start-up stage
// is 3, and it quits the app when the start-up found no edition.

#include "platform/scene/Component.h"

#include <memory>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class Texture2D;
}

class RotCube : public pf::Cloneable<RotCube> {
public:
    static constexpr float kHiddenHeight = 1000;  ///< m, where the node waits during start-up stage 3

    float rotSpeed = 90;                 ///< degrees per second
    std::shared_ptr<pf::Texture2D> tex;  ///< picture shown on the node

    void update() override;
};

}  // namespace rcsim
