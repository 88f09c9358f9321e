/*
 * Gives a propeller a blade angle steered by a control part of its own. Init reads which part and
 * channel to follow, findControllingPart binds that part, and physicsStep turns its channel value
 * into the blade angle. That angle is handed over through propPitchDegree, which the base
 * propeller shares.
 */
#include "aero/PhysicsTailRotor.h"

#include "modelfiles/ParamsRecord.h"

#include "platform/io/Log.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace rcsim {

namespace {

template <class... Values>
std::string line(const Values&... values) {
    std::ostringstream out;
    (out << ... << values);
    return out.str();
}

}  // namespace

PhysicsTailRotor::PhysicsTailRotor() : PhysicsTailRotor("tailrotor", "noname") {}

PhysicsTailRotor::PhysicsTailRotor(std::string type, std::string name) : Cloneable(std::move(type), std::move(name)) {}

void PhysicsTailRotor::Init() {
    PhysicsProp::Init();
    const ParamsRecord* record = pr();
    if (record == nullptr) return;
    inputPitchChanel = record->getParamNum(inputPitchChanel, "inputPitchChanel");
    inputPitchName = record->getParamVal(inputPitchName, "inputPitchName", 0);
    inputPitchType = record->getParamVal(inputPitchType, "inputPitchType", 0);
    if (debug() >= 1) pf::Log::info("PhysicsTailRotor: Init " + name());
}

void PhysicsTailRotor::findControllingPart(const ControlSources& parts) {
    PhysicsProp::findControllingPart(parts);
    if (debug() >= 1)
        pf::Log::info(line("PhysicsTailRotor: findControllingPart: ", name(), " looks for ", inputPitchName, " ",
                           inputPitchType));
    if (!parts) return;
    for (ControlDataInterface* part : *parts) {
        // Both name and type must match. With no match the link stays as it was, and physicsStep
        // goes on using the stored pitchControl.
        if (part->name() != inputPitchName || part->type() != inputPitchType) continue;
        controllingPartPitch.set(part);
        if (debug() >= 1)
            pf::Log::info(line("tail rotor control found: tr name=", name(), " inputPitchName=", inputPitchName,
                               " inputPitchType=", inputPitchType));
        return;
    }
}

float PhysicsTailRotor::pitchDegreeFor(float pitch) const {
    // Linear between the two limits: with limits of -10 and 20 degrees, pitch 0 gives 5 and pitch
    // 1 gives 20. The input isn't clamped, so a value beyond -1..1 goes past the limits.
    const float degree = propPitchDegreeMin + (pitch + 1) * 0.5f * (propPitchDegreeMax - propPitchDegreeMin);
    return std::isfinite(degree) ? degree : 0.0f;
}

bool PhysicsTailRotor::propellerStepped(float dt) const {
    // The finite test is needed as well, because an infinite dt passes dt > 0; NaN already fails
    // it.
    return !isDummy && mctx() != nullptr && dt > 0 && std::isfinite(dt);
}

void PhysicsTailRotor::physicsStep(float dt) {
    // Must come first: the base step works with the angle left in propPitchDegree by the step
    // before.
    PhysicsProp::physicsStep(dt);
    if (!propellerStepped(dt)) return;
    if (const ControlDataInterface* pitch = controllingPartPitch.get()) {
        pitchControl = pitch->getControlData(inputPitchChanel);
        if (!std::isfinite(pitchControl)) pitchControl = 0;
        if (debug() >= 2) pf::Log::info(line("tail rotor name=", name(), " pitchControl=", pitchControl));
    }
    propPitchDegree = pitchDegreeFor(pitchControl);
    if (debug() >= 2)
        pf::Log::info(line("tail rotor name=", name(), " propPitchDegree=", propPitchDegree,
                           " inputPitchName=", inputPitchName, " inputPitchType=", inputPitchType));
}

}  // namespace rcsim
