#pragma once
// The axis table the input module starts with:
//   "Horizontal", "Vertical"   arrows and A/D, W/S (sensitivity 3, gravity 3, snap); left stick, dead zone 0.19
//   "Fire1"                    Left Ctrl, mouse 0, pad A
//   "Submit"                   Return, Keypad Enter, Space, pad A
//   "Cancel"                   Escape, pad B
//   "Aileron1", "Elevator1"    arrows (sensitivity 3, gravity 3, snap); right stick, dead zone 0.1
//   "Rudder1", "Elevator1NG"   A/D, S/W (the same); left stick
//   "Throttle1"                Down/Up arrows, stays where left (sensitivity 1, gravity 0); right stick vertical
//   "Throttle1NG"              S/W, the same; left stick vertical
//   "X1".."X20"                raw axes 0..19 of the first pad, no dead zone
// The radio axes follow the stick layout: right stick aileron and elevator, left stick rudder and throttle;
// the "NG" variants and "Throttle1" serve the stick modes that put the throttle on the right stick. Stick
// up reads +1 (pad Y axes are inverted).

#include "platform/input/AxisSettings.h"

#include <vector>

namespace rcsim::platform {

std::vector<AxisSettings> defaultAxes();

}  // namespace rcsim::platform
