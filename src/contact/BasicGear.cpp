/*
 * Builds a raycast wheel under a landing-gear leg when the leg starts, then turns the leg's parent
 * from receiver output on each physics step. The start reads the parameters first, because the
 * wheel takes its spring rate from them, and the radius and travel must already be set by then.
 * Receivers may turn up later than the leg, so the step keeps asking the controller until they
 * exist. Main and other legs go through the same steps but leave the parent's rotation alone.
 */
#include "contact/BasicGear.h"

#include "contact/UniversalWheel.h"
#include "contact/WheelSphereMaterial.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/math/Quat.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/res/PhysicsMaterialData.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "radio/SimReceiver.h"

#include <cmath>

namespace rcsim {

namespace {

constexpr float kWheelMass = 0.01f;  ///< kg
constexpr float kWheelDamping = 3;
constexpr float kWheelBrake = 10;
constexpr float kSidewayFriction = 1.123f;
constexpr float kColliderOfRadius = 0.5f;
constexpr float kWheelYaw = 90;  ///< degrees: the wheel rolls along the leg's right axis

constexpr float kAileronChannel = 1;
constexpr float kRudderChannel = 4;

}  // namespace

// The whole name must match, so "tailgear2" counts as GEAR_OTHER and gets a wheel but no steering.
float BasicGear::gearTypeOf(const std::string& nodeName) {
    if (nodeName == "maingear1" || nodeName == "maingear2") return GEAR_MAIN;
    if (nodeName == "tailgear") return GEAR_TAIL;
    if (nodeName == "nosegear") return GEAR_NOSE;
    return GEAR_OTHER;
}

// The settings are compared exactly, so 2.9 selects no channel; 0 is the mark for "none" that
// steeringInput tests.
float BasicGear::receiverChannelFor(float controlChannel) {
    if (controlChannel == 1) return kAileronChannel;
    if (controlChannel == 3) return kRudderChannel;
    return 0;
}

// With v = 0.5 and both ratios at 1, a tail leg yaws 0.5 degrees and a nose leg 22.5.
float BasicGear::steerAngle(float v) const {
    if (gearType == GEAR_TAIL) return v * tailGearTurnRatio;
    if (gearType == GEAR_NOSE) return v * noseGearTurnRatio * kNoseFullTurn;
    return 0;
}

void BasicGear::start() {
    readParams();
    gearType = gearTypeOf(node().name());
    addWheel();
    // Without a controller on the root, the one set beforehand stays in place for takeReceivers.
    if (auto* controller = node().root().getComponent<ModelControl>()) setMctx(controller);
    takeReceivers();
}

void BasicGear::remapHandles(pf::HandleRemap& remap) {
    PhysicsPart::remapHandles(remap);
    // Both handles were filled by addWheel and have to follow the wheel when the leg's handles are
    // remapped.
    remap(uw, uwga);
}

void BasicGear::readParams() {
    const ParamsRecord* params = pr();
    if (params == nullptr) return;
    // The field's present value goes in with the key, and the result replaces it.
    auto read = [params](float& field, std::string_view key) { field = params->getParamNum(field, key); };
    read(mainGearBSpeed, "mainGearBSpeed");
    read(mainGearBounce, "mainGearBounce");
    read(mainGearDamping, "mainGearDamping");
    read(mainGearFSpeed, "mainGearFSpeed");
    read(mainGearFriction, "mainGearFriction");
    read(mainGearFrictionOrt, "mainGearFrictionOrt");
    read(mainGearSpring, "mainGearSpring");
    read(tailGearBounce, "tailGearBounce");
    read(tailGearControlChannel, "tailGearControlChannel");
    read(tailGearFriction, "tailGearFriction");
    read(tailGearFrictionOrt, "tailGearFrictionOrt");
    read(tailGearSpring, "tailGearSpring");
    read(tailGearTurnRatio, "tailGearTurnRatio");
    read(noseGearBounce, "noseGearBounce");
    read(noseGearControlChannel, "noseGearControlChannel");
    read(noseGearFriction, "noseGearFriction");
    read(noseGearFrictionOrt, "noseGearFrictionOrt");
    read(noseGearSpring, "noseGearSpring");
    read(noseGearTurnRatio, "noseGearTurnRatio");
    // A turn ratio that is not a number would carry into the parent's rotation; it steers nothing instead.
    if (!std::isfinite(tailGearTurnRatio)) tailGearTurnRatio = 0;
    if (!std::isfinite(noseGearTurnRatio)) noseGearTurnRatio = 0;
}

void BasicGear::addWheel() {
    pf::Node& leg = node();
    // The wheel hangs below the leg, so it turns along when physicsStep rotates the leg's parent.
    pf::Node& wheelNode = engine().createNode(leg.name() + "Wheel", &leg);
    wheelNode.setLocalPosition(pf::Vec3::zero());
    wheelNode.setLocalRotation(pf::Quat::euler(0, kWheelYaw, 0));
    uwga = wheelNode.handle();

    auto& wheel = wheelNode.addComponent<UniversalWheel>();
    pf::Log::info("Basic Gear: Add Universal Wheel");
    wheel.mass = kWheelMass;
    wheel.radius = radius;
    wheel.suspensionTravel = travel;
    wheel.springRate = tailGearSpring;
    wheel.springPreload = 0;
    wheel.damping = kWheelDamping;
    wheel.axisBrake = kWheelBrake;
    // The wheel needs the body of the whole model, so the search starts at the root; without one
    // its handle stays as it was.
    if (auto* body = leg.root().getComponent<pf::RigidBody>()) wheel.rigidBody = body->handle<pf::RigidBody>();
    wheel.forwardFrictionCoef = 1;
    wheel.forwardSlipCoef = 1;
    wheel.sidewayFrictionCoef = kSidewayFriction;
    wheel.sidewaySlipCoef = 1;
    uw = wheel.handle<UniversalWheel>();

    addWheelCollider(wheelNode);
    // Wheel and sphere share this node, so one layer setting covers both.
    wheelNode.setLayer(ModelControl::LAYER_MODEL_COLLIDER);
}

void BasicGear::addWheelCollider(pf::Node& wheelNode) {
    // A flat leg has no wheel to speak of: its wheel stays inert and it gets no degenerate sphere.
    if (!(radius > 0) || !std::isfinite(radius)) {
        // NaN ends up here as well, since NaN > 0 is false; infinity is caught by the second test.
        pf::Log::warning("Basic Gear: " + node().name() + " has radius " + std::to_string(radius) +
                         ", no wheel collider");
        return;
    }
    auto& collider = wheelNode.addComponent<pf::SphereCollider>();
    // The sphere is half the wheel's size: a radius of 0.02 m gives 0.01 m.
    collider.setRadius(kColliderOfRadius * radius);
    applyWheelSphereMaterial(engine(), collider);
}

void BasicGear::takeReceivers() {
    const ModelControl* controller = mctx();
    // A list that exists but is empty counts as taken; steeringInput then yields 0.
    hasReceivers_ = controller != nullptr && controller->receivers.has_value();
}

void BasicGear::physicsStep(float /*dt*/) {
    pf::Node* pivot = node().parent();
    if (pivot == nullptr) return;
    // The step that finds the receivers does not steer yet; steering begins with the next one.
    if (!hasReceivers_) {
        takeReceivers();
        return;
    }
    if (gearType == GEAR_TAIL) {
        pivot->setLocalRotation(pf::Quat::euler(0, steerAngle(steeringInput(tailGearControlChannel)), 0));
    } else if (gearType == GEAR_NOSE) {
        pivot->setLocalRotation(pf::Quat::euler(0, steerAngle(steeringInput(noseGearControlChannel)), 0));
    }
}

float BasicGear::steeringInput(float controlChannel) const {
    const float channel = receiverChannelFor(controlChannel);
    const ModelControl* controller = mctx();
    // The list is checked again although hasReceivers_ is set, because that flag is not cleared if
    // the controller later loses its receivers.
    if (channel == 0 || controller == nullptr || !controller->receivers || controller->receivers->empty()) return 0;
    const SimReceiver* first = controller->receivers->front().get();
    const float v = first != nullptr ? first->getControlData(channel) : 0.0f;
    // A NaN or infinite channel value becomes straight ahead, so it cannot reach the parent's
    // rotation.
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace rcsim
