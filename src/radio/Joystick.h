#pragma once
// An on-screen touch stick, as far as the application context drives it:
// every frame the context sets its tilt mode and its touch sensitivities.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Joystick : public pf::Cloneable<Joystick> {
public:
    bool tiltModeOn = false;  ///< the stick follows the device tilt
    float curTouch = 2;       ///< touch sensitivity: 1 low, 2 medium, 3 high
    float fixedTouch = 1;     ///< the context's fixed-touch setting
};

}  // namespace rcsim
