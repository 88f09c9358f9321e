#include "radio/Joystick.h"

#include "radio/Controller.h"

namespace rcsim {

void Joystick::InitJoystick(pf::Handle<Controller> hub) {
    ctl = hub;
    position = pf::Vec2(centerX ? 0.0f : startX, centerY ? 0.0f : startY);
}

void Joystick::remapHandles(pf::HandleRemap& remap) {
    remap(ctl);
}

}  // namespace rcsim
