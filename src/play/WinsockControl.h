#pragma once
// The windsock of the play screen ("winsock"): placed 12 m from the world origin on the side of the flying
// model, 4 m down, at half scale, its mast turned into the horizontal wind that blows at the model and its
// sock tilted with the vertical wind too.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Context;

class WinsockControl : public pf::Cloneable<WinsockControl> {
public:
    static constexpr float kDistance = 12;  ///< m from the world origin
    static constexpr float kDrop = -4;      ///< m, height of the sock
    static constexpr float kScale = 0.5f;
    static constexpr float kLeastWind = 0.01f;  ///< m/s; weaker wind points the sock almost down

    pf::Handle<Context> ctx;
    pf::Handle<pf::Node> windSock;  ///< "winsock"
    pf::Handle<pf::Node> rot1;      ///< the sock's vertical turning node "ver_mov/ver_rot"
    pf::Handle<pf::Node> rot2;      ///< its horizontal turning node "ver_mov/ver_rot/hor_mov/hor_rot"

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    pf::Handle<pf::Node> sockCam_;  ///< "SockCam"
    pf::Handle<pf::Node> gameCam_;  ///< "GameCamera"
};

}  // namespace rcsim
