/*
 * Turns an input signal into motion of another part in two stages that run at different rates. The
 * physics step reads the input, lets the travel model approach it and stores the scaled result.
 * The frame step takes that stored result and writes it to scene nodes or to a lifting surface, so
 * it shows nothing new until a physics step has run. Start must come first, since it loads the
 * settings and seeds the travel model, and findControlledPart must have bound a part before a
 * frame has any effect. Channel reads share the stored signal with the frame step, and a read of
 * channel 1 changes it.
 */
#include "radio/SimServo.h"

#include "aero/PhysicsWing.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/Quat.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace rcsim {

namespace {

constexpr float kTransformChannel = 100;   ///< input channels from here on read the model's sChan
constexpr float kRetractThreshold = 0.2f;  ///< a retract channel above it retracts

/// A number read from a section, the current value when the file's value is not finite.
float finiteParam(const ParamsRecord& pr, float current, const char* key) {
    const float value = pr.getParamNum(current, key);
    return std::isfinite(value) ? value : current;
}

/// Truncates toward zero; values out of int range (or not finite) give 0, the normal servo.
int truncatedType(float type) {
    // The test comes before the cast because converting a float that does not fit an int is
    // undefined behaviour. A type of 9.7 gives 9 and so counts as a retract.
    if (!std::isfinite(type) || std::fabs(type) > 1e6f) return 0;
    return static_cast<int>(type);
}

}  // namespace

void SimServo::Start() {
    SimPart::Start();
    if (const ParamsRecord* section = pr()) {
        const ParamsRecord& p = *section;
        controlledPartName = p.getParamVal(controlledPartName, "controlledPartName");
        controlledPartType = p.getParamVal(controlledPartType, "controlledPartType");
        inputChanel = finiteParam(p, inputChanel, "inputChanel");
        breakPartName = p.getParamVal(breakPartName, "breakPartName");
        controlledAxisName = p.getParamVal(controlledAxisName, "controlledAxisName");
        controlledPartMovement = p.getParamVal(controlledPartMovement, "controlledPartMovement");
        servoLinkRatio = finiteParam(p, servoLinkRatio, "servoLinkRatio");
        servoLinkTrim = finiteParam(p, servoLinkTrim, "servoLinkTrim");
        servoSpeed = finiteParam(p, servoSpeed, "servoSpeed");
        servoType = finiteParam(p, servoType, "servoType");
        startValue = finiteParam(p, startValue, "startValue");
    }
    // Runs even without a section, so the defaults also reach the travel model. Setting signal as
    // well makes the servo rest at its start value until a first input can be read.
    startValue = std::clamp(startValue, -1.0f, 1.0f);
    servo.setPosition(startValue);
    servo.setServoSpeed(servoSpeed);
    servo.setServoType(truncatedType(servoType));
    signal = startValue;
}

void SimServo::findControlledPart(const ControlSources& parts) {
    if (!parts) return;
    const bool trace = debug() >= 1;
    for (ControlDataInterface* candidate : *parts) {
        if (candidate == nullptr) continue;
        if (trace)
            pf::Log::debug("Servo findControlledPart " + name() + " looks at name=" + candidate->name() +
                           " type=" + candidate->type());
        // Name and type must both match, and the first match in list order that is also a
        // PhysicsPart wins. When nothing matches, the handle keeps what it held before.
        if (candidate->name() != controlledPartName || candidate->type() != controlledPartType) continue;
        auto* part = dynamic_cast<PhysicsPart*>(candidate);
        if (part == nullptr) continue;
        controlledPart = pf::Handle<PhysicsPart>(part);
        if (trace) pf::Log::debug("FOUND: Servo " + name() + " controls wingsurface " + part->name());
        return;
    }
}

bool SimServo::readInput(float& value) const {
    float read = 0;
    // Channels below 100 are passed unchanged to the controlling part; from 100 on the offset is
    // removed and the rest indexes sChan, so 103 reads sChan[3]. The upper bound keeps that index
    // inside the array, and a NaN channel fails both comparisons and ends in false.
    if (inputChanel < kTransformChannel) {
        const SimPart* source = controllingPart();
        if (source == nullptr) return false;
        read = source->getControlData(inputChanel);
    } else if (inputChanel < kTransformChannel + ModelControl::sChanNum) {
        const ModelControl* model = mctx();
        if (model == nullptr) return false;
        read = model->sChan[static_cast<std::size_t>(inputChanel - kTransformChannel)];
    } else {
        return false;
    }
    // The output is written only on success, so a caller can pass a variable whose old value
    // should survive a failed read.
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

void SimServo::FixedUpdate(float dt) {
    float p = 0;
    // A retract knows only two targets: an input of 0.5 sends it to 0 at servoSpeed1, an input of
    // 0.1 sends it to 1 at servoSpeed. A missing input counts as 0 and therefore also heads for 1.
    if (truncatedType(servoType) == TYPE_RETRACT) {
        float v = 0;
        if (!readInput(v)) v = 0;
        const bool retract = v > kRetractThreshold;
        servo.setServoSpeed(retract ? servoSpeed1 : servoSpeed);
        p = servo.getPosition(retract ? 0.0f : 1.0f, dt);
        signal = p;
    } else {
        // The result is ignored on purpose: on failure signal keeps the last good input and the
        // servo goes on travelling toward it.
        readInput(signal);
        p = servo.getPosition(signal, dt);
    }
    // With the default ratio -0.7 and trim 0.7, position 1 gives 0, position 0 gives 0.7 and
    // position -1 gives 1.4.
    const float s = p * servoLinkRatio + servoLinkTrim;
    // Both copies are refreshed together, so the unclamped one is current even if nobody reads
    // channel 1. A result that is not finite leaves the previous pair in place.
    if (std::isfinite(s)) servoSignal = servoSignalNoClip = s;
}

float SimServo::getControlData(float channel) const {
    if (channel == 1) {
        // The copy has to precede the clamp, or the full value would be lost. From a signal of 1.4
        // this keeps 1.4 aside and leaves 1 in servoSignal, which is then what channel 2 and the
        // node movements see until the next physics step.
        servoSignalNoClip = servoSignal;
        servoSignal = std::clamp(servoSignal, -1.0f, 1.0f);
        return servoSignal;
    }
    if (channel == 2) return servoSignal;
    return startValue;
}

namespace {

/// The driven part's pivot nodes in the body, flight-model and collider trees that exist.
std::array<pf::Node*, 3> pivotNodes(const ParamsRecord& pr) {
    return {pr.bObj.get(), pr.fObj.get(), pr.cObj.get()};
}

}  // namespace

// Expects a bound part, which Update checks. The two other coordinates come from the body node, or
// are zero without one, and all the existing nodes get the same position, so they stay aligned. An
// unknown axis name moves nothing.
void SimServo::moveNodes(float s) const {
    const ParamsRecord* pr = controlledPart.get()->pr();
    if (pr == nullptr) return;
    const pf::Node* body = pr->bObj.get();
    pf::Vec3 position = body != nullptr ? body->localPosition() : pf::Vec3{};
    if (controlledAxisName == "x")
        position.x = s;
    else if (controlledAxisName == "y")
        position.y = s;
    else if (controlledAxisName == "z")
        position.z = s;
    else
        return;
    for (pf::Node* node : pivotNodes(*pr))
        if (node != nullptr) node->setLocalPosition(position);
}

void SimServo::turnNodes(float s) const {
    const ParamsRecord* pr = controlledPart.get()->pr();
    if (pr == nullptr) return;
    const pf::Node* body = pr->bObj.get();
    pf::Vec3 angles = body != nullptr ? body->localRotation().eulerAngles() : pf::Vec3{};
    // With 45 degrees per unit, a signal of 0.7 becomes 31.5 degrees. The z axis turns the
    // opposite way, so there it is applied as -31.5.
    const float a = s * degree;
    if (controlledAxisName == "x")
        angles.x = a;
    else if (controlledAxisName == "y")
        angles.y = a;
    else if (controlledAxisName == "z")
        angles.z = -a;
    else
        return;
    const pf::Quat rotation = pf::Quat::euler(angles);
    for (pf::Node* node : pivotNodes(*pr))
        if (node != nullptr) node->setLocalRotation(rotation);
}

// Follows the chain from part to section to flight-model node to first child, and gives null as
// soon as a link is absent, which feedSurface takes as nothing to do.
PhysicsWing* SimServo::controlledSurface() const {
    const ParamsRecord* pr = controlledPart.get()->pr();
    if (pr == nullptr) return nullptr;
    const pf::Node* flight = pr->fObj.get();
    if (flight == nullptr || flight->childCount() == 0) return nullptr;
    const pf::Node* first = flight->child(0);
    return first != nullptr ? first->getComponent<PhysicsWing>() : nullptr;
}

void SimServo::feedSurface(bool toLift, bool toDrag) const {
    PhysicsWing* surface = controlledSurface();
    if (surface == nullptr) return;
    // The unclamped signal is used so that a multiplier may exceed 1 even after a channel 1 read
    // has limited servoSignal.
    const float value = servoSignalNoClip;
    if (toLift) surface->setVarLiftCoef(value);
    if (toDrag) surface->setVarDragCoef(value);
    if (toDrag && !toLift && debug() == 1)
        pf::Log::debug("set drag to " + name() + " value=" + pf::TextNumbers::format(value));
}

void SimServo::Update(float /*dt*/) {
    // The helpers dereference the handle without testing it, so this check must stay ahead of
    // them.
    if (controlledPart.get() == nullptr) return;
    try {
        const float s = servoSignal;
        // The names are compared exactly, including case, and an unknown movement does nothing.
        const std::string& movement = controlledPartMovement;
        if (movement == "move")
            moveNodes(s);
        else if (movement == "rotate")
            turnNodes(s);
        else if (movement == "liftanddrag")
            feedSurface(true, true);
        else if (movement == "lift")
            feedSurface(true, false);
        else if (movement == "drag")
            feedSurface(false, true);
    } catch (const std::exception& e) {
        pf::Log::error("name=" + name() + " " + e.what());
    }
}

}  // namespace rcsim
