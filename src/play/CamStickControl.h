#pragma once
// One inset view of a 3D transmitter stick gimbal ("CamLJS" the left stick, "CamRJS" the right), on a
// node with its own Camera and the gimbal model below it ("stick8/YGimbal_mov/YGimbal_rot" and its
// "XGimbal_mov/XGimbal_rot"). While the stick display is on, the flat touch-stick pictures are hidden (the
// touch sticks keep working) and the gimbals tilt with the hub's axes; the view also switches the close-up
// inset on or off as the hub says.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <array>

namespace rcsim::platform {
class Camera;
class Node;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class Controller;

class CamStickControl : public pf::Cloneable<CamStickControl> {
public:
    pf::Handle<Controller> ctl;  ///< the input hub; the context's when none is set
    int ch1 = 1;                 ///< stick index on the gimbal's horizontal axis
    int ch2 = 2;                 ///< stick index on its vertical axis
    int deg1 = 30;               ///< degrees of the vertical gimbal at full travel
    int deg2 = 30;               ///< degrees of the horizontal gimbal at full travel
    pf::Handle<pf::Node> rot1;   ///< the vertical gimbal node
    pf::Handle<pf::Node> rot2;   ///< the horizontal gimbal node
    pf::Handle<pf::Node> cls;    ///< "CloseUpCam"
    bool useNewStick = false;

    /// The hub axis to read so that the view shows physical stick index ind (1..4); 0 for none.
    int trans(int ind) const;
    /// Viewport rectangle (x, y, width, height, fractions from the bottom-left) of the left or right view
    /// on a screen of aspect width / height.
    static std::array<float, 4> viewRect(bool left, float aspect);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void hideStickPictures();
    void tiltGimbals(const Controller& hub);
    std::array<pf::Handle<pf::Node>, 4> sticks_;  ///< "LStick", "RStick", "LStickBase", "RStickBase"
};

}  // namespace rcsim
