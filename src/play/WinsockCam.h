#pragma once
// The windsock inset ("SockCam", beside its Camera): looks at the windsock's arm while the windsock display
// is on and a wind is selected. A frame rate that has fallen to 23 or below switches it off until the
// screen is loaded again.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Context;

class WinsockCam : public pf::Cloneable<WinsockCam> {
public:
    static constexpr float kLowFrameRate = 23;  ///< frames per second

    pf::Handle<Context> ctx;
    pf::Handle<pf::Node> windSock;  ///< "winsock"
    pf::Handle<pf::Node> target;    ///< the sock's node "ver_mov/ver_rot/arm"
    bool useNewStick = false;       ///< false for good once the frame rate was low

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    pf::Handle<pf::Node> gameCam_;  ///< "GameCamera"
};

}  // namespace rcsim
