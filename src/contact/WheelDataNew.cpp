/*
 * Drives one wheel of a model whose nodes already carry a UniversalWheel: init() finds the nodes
 * below "body" and configures that component from the parameter record. Afterwards UpdateWheel()
 * scales the suspension from the model's car channels, and setTargetSpeed() sets torque, brake and
 * grip from the pedal and the engine state. The visible wheel is handed to the raycast wheel and
 * is not posed here. Non-finite inputs are replaced or ignored before they reach the component.
 */
#include "contact/WheelDataNew.h"

#include "contact/UniversalWheel.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace rcsim {

namespace {

constexpr float kColYaw = -90.0f;           ///< degrees: the "-col" node's yaw against its pivot
constexpr float kMinTravelOfRadius = 0.2f;  ///< the suspension travel is at least this share of the radius
constexpr float kRestSpeed = 1.0f;          ///< m/s: below it the rest coefficient scales the tyre
constexpr float kBrakeBelow = 0.25f;        ///< pedal below which the brake acts
constexpr float kEngineOffBrake = 0.1f;     ///< brake share while the engine is off
constexpr int kCoefIndex = 4;               ///< the coefficient keys give their fifth value

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Full maxTork at pedal 0, falling linearly to nothing at 0.25; a pedal of 0.1 gives 0.6 of
// maxTork.
float brakeFor(float pedal, float maxTork) {
    return pedal < kBrakeBelow ? (kBrakeBelow - pedal) * 4.0f * maxTork : 0.0f;
}

}  // namespace

WheelDataNew::WheelDataNew(bool leftSide_, std::string name_, std::string pname_, ModelControl* mctx_,
                           ParamsRecord* pr_, float mass)
    : mctx(mctx_), name(std::move(name_)), pname(std::move(pname_)), pr(pr_), leftSide(leftSide_), modelMass(mass) {}

pf::Node* WheelDataNew::getWheel() const {
    return wheel.get();
}

UniversalWheel* WheelDataNew::getCol() const {
    return uw.get();
}

float WheelDataNew::key(const char* suffix, float def, int index) const {
    if (pr == nullptr) return def;
    return finiteOr(pr->getParamNum(def, pname + suffix, index), def);
}

// uw is stored last, after every required node and the component are found. A failed call on a new
// object therefore leaves the update and torque methods without effect. A missing body and a
// missing wheel share one return code, and the log tells them apart.
float WheelDataNew::init() {
    ModelControl* owner = mctx.get();
    pf::Node* model = owner != nullptr ? owner->model.get() : nullptr;
    pf::Node* body = ModelControl::findChild(model, "body");
    if (body == nullptr) {
        pf::Log::warning("============= transform t is null for " + (model ? model->name() : std::string()) +
                         " Colliders");
        return kNoBodyOrWheel;
    }
    pf::Node* wheelNode = ModelControl::findTransform(name, body);
    if (wheelNode == nullptr) {
        pf::Log::warning("============= transform t1 is null " + body->name() + " " + name);
        return kNoBodyOrWheel;
    }
    pf::Node* colNode = ModelControl::findTransform(name + "-col", body);
    if (colNode == nullptr) {
        pf::Log::warning("============= transform t1 is null " + body->name() + " name=" + name + "-col");
        return kNoCollider;
    }
    wheel = wheelNode->handle();
    uwObject = colNode->handle();
    // Optional: only UpdateWheel() moves this node, so its absence is logged and setup goes on.
    if (pf::Node* sph = ModelControl::findTransform(name + "-sph", body)) {
        spObject = sph->handle();
    } else {
        pf::Log::info("============= transform t1 is null " + body->name() + " name=" + name + "-sph");
    }
    colNode->setLocalRotation(pf::Quat::euler(0.0f, kColYaw, 0.0f));

    // The component is looked up and not added, so the node must have it before init() runs.
    auto* raycastWheel = colNode->getComponent<UniversalWheel>();
    if (raycastWheel == nullptr) {
        pf::Log::warning("UniversalWheel scripts NOT found: " + name + "-sph");
        return kNoRaycastWheel;
    }
    uw = raycastWheel->handle<UniversalWheel>();
    configure(*raycastWheel, *colNode);
    return 0;
}

// The radius comes from the component itself and sets the scale for the travel, so it is read
// before anything else.
void WheelDataNew::configure(UniversalWheel& raycastWheel, pf::Node& colNode) {
    wheelRadius = raycastWheel.radius;
    raycastWheel.visualWheel = wheel;
    raycastWheel.mass = key(".wc.mass", 0.01f);
    raycastWheel.radius = wheelRadius;
    const float minTravel = kMinTravelOfRadius * wheelRadius;
    // A smaller key value is raised to the minimum: with a radius of 0.05 m the travel is at least
    // 0.01 m.
    suspensionDistance = std::max(key(".wc.suspensionDistance", minTravel), minTravel);
    raycastWheel.suspensionTravel = suspensionDistance;
    wheelSpring = key(".wc.spring", 40.0f * modelMass);
    raycastWheel.springRate = wheelSpring;
    raycastWheel.springPreload = key(".wc.targetPosition", 0.0f);
    wheelDamp = key(".wc.damper", 4.0f * modelMass);
    raycastWheel.damping = wheelDamp;
    // With no body at the root the component keeps the rigidBody it already had.
    if (auto* carBody = colNode.root().getComponent<pf::RigidBody>())
        raycastWheel.rigidBody = carBody->handle<pf::RigidBody>();
    ffc = key(".wc.ffc", 1.0f, 0);
    fsc = key(".wc.ffc", 1.0f, 1);
    raycastWheel.forwardFrictionCoef = ffc;
    raycastWheel.forwardSlipCoef = fsc;
    sfc = key(".wc.sfc", 1.0f, 0);
    ssc = key(".wc.sfc", 1.0f, 1);
    raycastWheel.sidewayFrictionCoef = sfc;
    raycastWheel.sidewaySlipCoef = ssc;
    restCoef = key(".wc.restCoef", restCoef);
    if (pr != nullptr) {
        wheelTravelCoef = finiteOr(pr->getParamNum(wheelTravelCoef, "wheelTravelCoef", kCoefIndex), wheelTravelCoef);
        wheelRotationCoef =
            finiteOr(pr->getParamNum(wheelRotationCoef, "wheelRotationCoef", kCoefIndex), wheelRotationCoef);
    }
}

// The column offset is added again here, so angle 0 gives the pose that init() set.
void WheelDataNew::setSteerAngle(float angle) {
    if (!std::isfinite(angle)) return;
    steer = angle;
    if (pf::Node* colNode = uwObject.get()) colNode->setLocalRotation(pf::Quat::euler(0.0f, angle + kColYaw, 0.0f));
}

void WheelDataNew::setMotorTorque(float torque) {
    if (UniversalWheel* raycastWheel = uw.get(); raycastWheel != nullptr && std::isfinite(torque))
        raycastWheel->axisTorque = torque;
}

// Offsets count from the model's cbaseCar. A lost model, an index outside the channel array or a
// non-finite value reads as 0, which UpdateWheel() turns into zero suspension travel.
float WheelDataNew::carChannel(int offset) const {
    const ModelControl* owner = mctx.get();
    if (owner == nullptr) return 0.0f;
    const int index = owner->cbaseCar + offset;
    if (index < 0 || index >= ModelControl::sChanNum) return 0.0f;
    return finiteOr(owner->sChan[static_cast<std::size_t>(index)], 0.0f);
}

// Travel is computed from the stored full distance each time, so the scaling does not compound.
// With a distance of 0.02 and channel 2 at 0.5, travel is 0.01, param2 is true because that
// exceeds 0.002, and the "-sph" node sits at -0.005. param1 needs channel 1 to be exactly 1.
void WheelDataNew::UpdateWheel() {
    UniversalWheel* raycastWheel = uw.get();
    if (wheel.get() == nullptr || raycastWheel == nullptr) return;
    raycastWheel->suspensionTravel = suspensionDistance * carChannel(2);
    raycastWheel->param1 = carChannel(1) == 1.0f;
    raycastWheel->param2 = raycastWheel->suspensionTravel > 0.1f * suspensionDistance;
    if (pf::Node* sph = spObject.get()) sph->setLocalPosition({0.0f, -0.5f * raycastWheel->suspensionTravel, 0.0f});
}

void WheelDataNew::setTargetSpeed(float pedal, float maxSpeed, float deltaSpd, float maxTork, float /*groundSpeed*/) {
    UniversalWheel* raycastWheel = uw.get();
    if (raycastWheel == nullptr) return;
    const ModelControl* owner = mctx.get();
    // With the engine off there is no drive and a tenth of the usual brake; tork and the tyre
    // coefficients keep their values from the last powered call.
    if (owner == nullptr || owner->transCarEngine == 0.0f) {
        raycastWheel->axisTorque = 0.0f;
        raycastWheel->axisBrake = finiteOr(brakeFor(pedal, maxTork) * kEngineOffBrake, 0.0f);
        return;
    }
    // A band of zero or less falls back to the default, which keeps the division below valid and
    // the clamp bounds in order.
    const float window = deltaSpd > 0.0f ? deltaSpd : kDefaultDeltaSpeed;
    const float target = finiteOr(pedal * maxSpeed, 0.0f);
    const float wheelSpeed = 2.0f * std::numbers::pi_v<float> * raycastWheel->radius * raycastWheel->realRPM / 60.0f;
    const float v = std::clamp(finiteOr(wheelSpeed, 0.0f), target - window, target + window);
    // tork keeps the full value, while the wheel receives only half of a negative, slowing torque.
    tork = finiteOr((target - v) * maxTork / window, 0.0f);
    raycastWheel->axisTorque = tork < 0.0f ? tork * 0.5f : tork;
    raycastWheel->axisBrake = finiteOr(brakeFor(pedal, maxTork), 0.0f);
    // v is the limited speed, not the raw one: with target 5 and window 2 it is never below 3, so
    // even a stopped wheel keeps its full coefficients. A target near 0 lets restCoef act.
    const float k = v < kRestSpeed ? restCoef : 1.0f;
    raycastWheel->forwardFrictionCoef = k * ffc;
    raycastWheel->forwardSlipCoef = k * fsc;
    raycastWheel->sidewayFrictionCoef = k * sfc;
    raycastWheel->sidewaySlipCoef = k * ssc;
}

// A handle left out of this list would keep pointing at the source model's objects after a copy,
// so new handle fields belong here too.
void WheelDataNew::remapHandles(pf::HandleRemap& remap) {
    remap(mctx, wheel, uw, uwObject, spObject);
}

}  // namespace rcsim
