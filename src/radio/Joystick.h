#pragma once
// An on-screen touch stick. The input hub sets its centring, start and lock
// flags per stick mode and initialises it; every frame the context sets its
// tilt mode and its touch sensitivities.

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/HandleRemap.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Controller;

class Joystick : public pf::Cloneable<Joystick> {
public:
    bool centerX = true;         ///< the horizontal axis springs back to 0 when released
    bool centerY = true;         ///< the vertical axis springs back to 0 when released
    float startX = 0;            ///< start of a non-centring horizontal axis
    float startY = -1;           ///< start of a non-centring vertical axis (the throttle)
    bool lockX = false;          ///< the horizontal axis always outputs 0
    bool lockY = false;          ///< the vertical axis always outputs 0
    int xChannel = 1;            ///< hub channel of the horizontal axis
    int yChannel = 2;            ///< hub channel of the vertical axis
    pf::Vec2 position;           ///< stick position, -1..1 per axis
    pf::Handle<Controller> ctl;  ///< the input hub

    bool tiltModeOn = false;  ///< the stick follows the device tilt
    float curTouch = 2;       ///< touch sensitivity: 1 low, 2 medium, 3 high
    float fixedTouch = 1;     ///< 1 floating centre, 2 fixed centre

    /// Binds the stick to its hub and puts it at its start position.
    void InitJoystick(pf::Handle<Controller> hub);

    void remapHandles(pf::HandleRemap& remap) override;
};

}  // namespace rcsim
