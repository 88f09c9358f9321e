/*
 * Each physics step turns a stick axis into a throttle factor f, derives a thrust from f and the
 * axial speed, and applies it to the ModelContext's body at the propeller. Engine sound and
 * rotation damping follow from the same f. The fluid volume messages keep waterLevel up to date
 * between steps, and a boat's next step reads it to fade the thrust.
 */
#include "model/Propeller1.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/Controller.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

float Propeller1::linValue(float a, float b, float fx1, float fx2, float x) {
    const float lo = std::min(a, b);
    x = std::min(x, b);
    // lo equals b whenever b is not above a, so this also prevents a division by zero.
    if (b == lo) return 0;
    return fx1 + (fx2 - fx1) * (std::max(x, a) - lo) / (b - lo);
}

float Propeller1::thrustCurve(float x) const {
    if (x <= optSpeed) return linValue(0, optSpeed, thrustZero, thrustOpt, x);
    return linValue(optSpeed, maxSpeed, thrustOpt, 0, x);
}

void Propeller1::awake() {
    registerMessage("OnFluidVolumeEnter", [this](const std::any& argument) { enterWater(argument); });
    registerMessage("OnFluidVolumeExit", [this](const std::any&) { exitWater(); });
}

void Propeller1::start() {
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    if (auto* model = node().root().getComponent<ModelContext>()) mctx = model->handle<ModelContext>();
    localLiftPos = pf::Vec3();
}

void Propeller1::fixedUpdate() {
    const Context* context = ctx.get();
    const Controller* hub = context != nullptr ? context->ctl.get() : nullptr;
    ModelContext* model = mctx.get();
    if (hub == nullptr || model == nullptr) return;
    ++i;
    const float axis = hub->getAxis(channel);
    // f runs from 0 to 2 for an axis of -1 to 1 until it is halved below; rpm gets the halved
    // value too.
    f = (reverse ? -axis : axis) + 1;
    const pf::Node& own = node();
    worldLiftPos = own.transformPoint(localLiftPos);
    model->propLevel = worldLiftPos.y;
    if (model->mType == static_cast<float>(ModelControl::M_BOAT)) {
        const float rise = worldLiftPos.y - waterLevel;
        if (rise > 0) f *= 1 - std::min(rise, kWaterClearRise) / kWaterClearRise;
    }
    // Cleared before rpm is written, so a crash stops the reported engine speed and the sound as
    // well as the thrust.
    if (context->crashFlag > 0) f = 0;
    model->rpm = f * 0.5f;
    f *= 0.5f;

    // rpm and propLevel are already written here, so they stay current even without a body.
    pf::RigidBody* body = model->body.get();
    if (body == nullptr) return;
    speedVect = body->velocity();
    localSpeedVect = own.inverseTransformDirection(speedVect);
    speedMS = localSpeedVect.magnitude();
    // The sign of the axial speed is dropped, and the cap of twice maxSpeed1 keeps the braking
    // branch's argument at or below maxSpeed1.
    speedY = std::min(std::abs(localSpeedVect.y), 2 * f * maxSpeed);
    optSpeed1 = f * optSpeed;
    maxSpeed1 = f * maxSpeed;
    // With the default fields and f = 0.5, maxSpeed1 is 12.5. At 20 m/s the brake uses
    // thrustCurve(7.5) = 8.85, so A is -4.425 and thrust about -2.2.
    const float A = speedY <= maxSpeed1 ? thrustCurve(speedY) : -0.5f * thrustCurve(speedY - maxSpeed1);
    thrust = f * A;
    localLiftVect = liftVect * thrust;
    worldLiftVect = own.transformDirection(localLiftVect);
    body->addForceAtPosition(worldLiftVect, worldLiftPos);

    driveSound(*model);
    if (propDampCoef > 0) dampRotation(*body, f);
}

void Propeller1::driveSound(const ModelContext& model) const {
    pf::AudioSource* sound = model.node().getComponent<pf::AudioSource>();
    if (sound == nullptr) return;
    const float rpm = f;
    sound->setPitch(pitchCoefMin + rpm * pitchCoefMax);
    sound->setMute(rpm <= kMutedRpm);
}

void Propeller1::dampRotation(pf::RigidBody& body, float rpm) {
    vRot = body.node().inverseTransformDirection(body.angularVelocity());
    const float k = propDampCoef * rpm;
    if (zRotDampCoef > 0) pushAt(body, {0, -vRot.z * zRotDampCoef * k, 0}, {1, 0, 0});
    if (yRotDampCoef > 0) pushAt(body, {0, 0, vRot.y * yRotDampCoef * k}, {1, 0, 0});
    if (xRotDampCoef != 0) {
        // Half the force goes to each side, up at +z and down at -z, so the pair turns the body
        // without a net push.
        const float half = 0.5f * vRot.x * xRotDampCoef * k;
        pushAt(body, {0, half, 0}, {0, 0, 1});
        pushAt(body, {0, -half, 0}, {0, 0, -1});
    }
}

void Propeller1::pushAt(pf::RigidBody& body, const pf::Vec3& localForce, const pf::Vec3& localPoint) {
    localLiftVect1 = localForce;
    localLiftPos1 = localPoint;
    worldLiftVect1 = body.node().transformDirection(localForce);
    worldLiftPos1 = body.node().transformPoint(localPoint);
    body.addForceAtPosition(worldLiftVect1, worldLiftPos1);
}

void Propeller1::enterWater(const std::any& argument) {
    const FluidVolumeMessage* message = FluidVolumeMessage::of(argument);
    if (message == nullptr || message->fluidVolume == nullptr) return;
    waterFlag = 1;
    // Uses the force point of the last physics step.
    waterLevel = message->fluidVolume->ProjectPointOntoSurface(worldLiftPos).y;
    if (ModelContext* model = mctx.get()) model->waterLevel = waterLevel;
    ++waterCount;
}

void Propeller1::exitWater() {
    if (waterCount <= 0) return;
    --waterCount;
    // With overlapping volumes, leaving one keeps the level. After the last, kOutOfWater makes the
    // rise exceed 0.1 m, which takes a boat's thrust to 0.
    if (waterCount > 0) return;
    waterFlag = 0;
    waterLevel = kOutOfWater;
    if (ModelContext* model = mctx.get()) model->waterLevel = kOutOfWater;
}

void Propeller1::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, mctx);
}

}  // namespace rcsim
