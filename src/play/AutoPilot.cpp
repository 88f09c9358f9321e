/*
 * Turns swipes into timed climb and dive commands and a stored target direction, and writes the
 * commands to the input hub. fixedUpdate() drives it all: it finds its partners through the
 * context, takes the swipe, then lets climb() and dive() count their timers down and set the axes.
 * A swipe only sets a timer or the direction; the output follows from the timers. The direction is
 * kept for readers of toDir() and moves no axis here.
 */
#include "play/AutoPilot.h"

#include "core/Context.h"
#include "core/GameContext.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "play/SwipeControl.h"
#include "play/WorldControl.h"
#include "radio/Controller.h"

#include <cmath>
#include <string>

namespace rcsim {

void AutoPilot::start() {
    // Without a context the handle stays empty and fixedUpdate() returns early on each step.
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    pf::Log::info("autoPilot start");
}

void AutoPilot::remapHandles(pf::HandleRemap& remap) {
    // A handle member added to this class needs its own remap call here.
    remap(ctx);
}

void AutoPilot::setCurrentDir() {
    const Context* context = ctx.get();
    const pf::Node* model = context != nullptr ? context->model.get() : nullptr;
    pf::Vec3 heading = model != nullptr ? model->forward() : pf::Vec3(1, 0, 0);
    // Dropping the vertical part measures the angle in the horizontal plane. A model pointing
    // straight up leaves a zero vector, which the check below logs as angle 0.
    heading.y = 0.0f;
    const pf::Vec3 reference(1, 0, 0);
    const float angle = heading.magnitude() > 0.0f ? pf::Vec3::signedAngle(heading, reference, pf::Vec3::up()) : 0.0f;
    ++dirCalls_;
    pf::Log::info("to dir angle=" + std::to_string(angle) + " current dir1=(" + std::to_string(heading.x) + ", " +
                  std::to_string(heading.y) + ", " + std::to_string(heading.z) + ") " + std::to_string(dirCalls_));
}

float AutoPilot::modelSpeed(const Context& context) const {
    const pf::Node* model = context.model.get();
    const pf::RigidBody* body = model != nullptr ? model->getComponent<pf::RigidBody>() : nullptr;
    // A missing model or body counts as standing still, which keeps the autopilot below kMinSpeed.
    return body != nullptr ? body->velocity().magnitude() : 0.0f;
}

void AutoPilot::fixedUpdate() {
    Context* context = ctx.get();
    if (context == nullptr || !context->gx) return;
    Controller* hub = context->ctl.get();
    WorldControl* world = context->gx->getWorldControl().get();
    SwipeControl* swipe = context->gx->getSwipeControl().get();
    if (hub == nullptr || world == nullptr || swipe == nullptr) return;
    // Registration and swipes come before the speed check, so a swipe made while the model is slow
    // still sets its timer. That timer does not run down until the model moves fast enough.
    world->setAutoPilot(this);
    reactToSwipe(*swipe);
    // Written as a negated >= so that a NaN speed also returns.
    if (!(modelSpeed(*context) >= kMinSpeed)) return;

    const bool tilt = context->gx->getControlSource() == kTiltControl;
    if (tilt) {
        const pf::Input* input = engine().module<pf::Input>();
        // A sideways acceleration of 0.2 g gives an aileron of 0.3. Without an Input module the
        // aileron is left alone, while climb and dive still run.
        if (input != nullptr) hub->setAxis(kAileron, kTiltGain * input->acceleration().x);
    }
    const float step = engine().time().fixedDeltaTime();
    climb(*hub, step);
    dive(*hub, step, tilt);
}

void AutoPilot::reactToSwipe(SwipeControl& swipe) {
    const int code = swipe.getSwipe();
    if (code == SwipeControl::NONE) return;
    pf::Log::info("get swipe=" + std::to_string(code));
    switch (code) {
        case SwipeControl::UP:
            // Assigning the full time, not adding to it, makes a repeated swipe restart the climb.
            flyTime = flyTime1;
            break;
        case SwipeControl::DOWN:
            diveTime = diveTime1;
            break;
        case SwipeControl::RIGHT:
            turn(1);
            break;
        case SwipeControl::LEFT:
            turn(-1);
            break;
        default:
            break;
    }
}

void AutoPilot::turn(int steps) {
    dirInd += steps;
    // The direction is rebuilt from the step count each time, so rounding errors do not add up
    // over many turns. dirInd is not wrapped: 4 steps of 90 degrees point the same way as 0.
    setToDir(pf::Quat::angleAxis(rotStep * static_cast<float>(dirInd), pf::Vec3::up()) * pf::Vec3(1, 0, 0));
}

void AutoPilot::climb(Controller& hub, float step) {
    const float before = flyTime;
    // The timer keeps falling below zero after the climb, which holds the channel at -1 until a
    // new swipe.
    flyTime = before - step;
    const float half = before / 2.0f;
    if (flyTime > half) {
        hub.setAxis(kClimb, kClimbHold);
    } else if (flyTime > 0.0f) {
        hub.setAxis(kClimb, flyTime / half - 1.0f);
    } else {
        hub.setAxis(kClimb, -1.0f);
    }
}

void AutoPilot::dive(Controller& hub, float step, bool tilt) {
    diveTime -= step;
    // Half of the full dive time, so the dive has a hold phase and a ramp phase. With diveTime1 at
    // 1, the command stays at 1 until 0.5 s are left, passes 0 at 0.25 s and nears -1 at the end.
    const float half = diveTime1 * 0.5f;
    if (diveTime > half) {
        hub.setAxis(kDive, 1.0f);
        // The elevator is written in the hold phase only; the ramp leaves that index untouched.
        hub.setAxis(kElevator, kDiveElevator);
    } else if (diveTime > 0.0f) {
        hub.setAxis(kDive, half > 0.0f ? 2.0f * diveTime / half - 1.0f : -1.0f);
    } else {
        hub.setAxis(kDive, -1.0f);
        // Outside a dive the elevator index belongs to the right touch stick; in tilt mode that stick
        // leaves it alone, so the autopilot holds it level.
        if (tilt) hub.setAxis(kElevator, 0.0f);
    }
}

}  // namespace rcsim
