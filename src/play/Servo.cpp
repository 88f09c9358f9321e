/*
 * Sets a part's rotation from its hub axis in each update, using the full-travel angle that start
 * looked up for the skill level.
 */
#include "play/Servo.h"

#include "core/Context.h"
#include "platform/math/Quat.h"
#include "platform/scene/Node.h"
#include "radio/Controller.h"

#include <array>

namespace rcsim {

namespace {

/// Degrees by skill 1 to 3: visual parts, the aileron servo, every other servo.
constexpr std::array<std::array<float, 3>, 3> kDeflection{{{20, 2, 4}, {30, 4, 8}, {45, 8, 16}}};

}  // namespace

float Servo::deflection(int skill, bool visualPart, int axis, float fallback) {
    if (skill < 1 || skill > 3) return fallback;
    const auto& row = kDeflection[static_cast<std::size_t>(skill - 1)];
    // visualPart outranks the axis: at skill 2 a visual part gets 30, axis 1 gets 4 and other axes
    // get 8.
    return visualPart ? row[0] : (axis == 1 ? row[1] : row[2]);
}

void Servo::start() {
    if (const Context* context = Context::getContext()) angle = deflection(context->curSkill, visual, channel, angle);
}

void Servo::update() {
    const Context* context = Context::getContext();
    const Controller* hub = context != nullptr ? context->ctl.get() : nullptr;
    if (hub == nullptr) return;
    float a = hub->getAxis(channel);
    if (reverse) a = -a;
    f = a * angle;
    // Sets the rotation outright, so nothing accumulates: axis value 0.5 with angle 20 gives 10
    // degrees about z by default.
    node().setLocalRotation(pf::Quat::euler(rotAxis.x * f, rotAxis.y * f, rotAxis.z * f));
}

}  // namespace rcsim
