/*
 * Attaches one virtual joystick to SDL and moves its axes. The device index ties the calls
 * together: plugIn sets it, the others check it, and unplug resets it to -1, so a pad can be
 * plugged in again.
 */
#include "platform/input/VirtualPad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rcsim::test {

namespace {

constexpr int kAxes = 6;
constexpr int kButtons = 15;  // the buttons of SDL's virtual controller mapping

}  // namespace

VirtualPad::VirtualPad() : started_(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    if (!started_) std::fprintf(stderr, "VirtualPad: no joystick support: %s\n", SDL_GetError());
}

VirtualPad::~VirtualPad() {
    // Detaching needs the joystick subsystem, so it comes before the quit.
    unplug();
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool VirtualPad::plugIn(Kind kind) {
    if (!started_ || pluggedIn()) return false;
    const SDL_JoystickType type = kind == Kind::Mapped ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    // SDL returns a negative index on failure, which pluggedIn already reads as no pad.
    deviceIndex_ = SDL_JoystickAttachVirtual(type, kAxes, kButtons, 0);
    if (deviceIndex_ < 0) std::fprintf(stderr, "VirtualPad: not attached: %s\n", SDL_GetError());
    return pluggedIn();
}

void VirtualPad::unplug() {
    if (!pluggedIn()) return;
    SDL_JoystickDetachVirtual(deviceIndex_);
    deviceIndex_ = -1;
}

bool VirtualPad::setAxis(int axis, float value) {
    if (!pluggedIn() || !std::isfinite(value)) return false;
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex_));
    if (joystick == nullptr) return false;  // the input source has not opened it yet
    // Values outside -1..1 are clamped, then scaled and rounded: 0.5 gives 16383.5 and so 16384,
    // and -1 gives -32767.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(std::lround(scaled))) == 0;
}

}  // namespace rcsim::test
