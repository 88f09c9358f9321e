/*
 * Adds the lift of a propeller's wash to a surface's own forces. start() settles the area and
 * looks the propeller up; update() repeats the lookup between physics steps when the handles no
 * longer fit. fixedUpdate() runs updateForces() first and the wash second, and the wash then
 * overwrites the angle and lift fields.
 */
#include "aero/Surface1.h"

#include "core/Context.h"
#include "model/ModelContext.h"
#include "model/Propeller1.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <cmath>
#include <string>

namespace rcsim {

void Surface1::start() {
    findModelContext();
    getMeshInfo();
    wingSize *= wingSizeCoef;
    // An infinite or NaN area would spread into the lift multiplied by it, so it becomes 0.
    if (!std::isfinite(wingSize)) {
        wingSize = 0;
        warnOnce("area not finite; it makes no force");
    }
    findPropObject();
}

void Surface1::update() {
    const pf::Node* object = propObject.get();
    const bool current = object != nullptr && prop && object->name() == propObjectName;
    if (!current) findPropObject();
}

void Surface1::fixedUpdate() {
    if (!mctx) return;
    ++i;
    if (!prop && Context::debugFlag) {
        pf::Log::debug("name " + node().name() + " prop is null !!!" + std::to_string(i));
    }
    updateForces();
    if (washCoef > 0) updatePropForces();
}

void Surface1::remapHandles(pf::HandleRemap& remap) {
    Surface::remapHandles(remap);
    remap(propObject, prop);
}

void Surface1::findPropObject() {
    pf::Node* object = engine().find(propObjectName);
    if (object == nullptr) return;
    propObject = object->handle();
    Propeller1* propeller = object->getComponent<Propeller1>();
    // An object without the component clears prop, while a failed name lookup returns earlier and
    // leaves both handles as they were.
    prop = propeller != nullptr ? propeller->handle<Propeller1>() : pf::Handle<Propeller1>();
}

void Surface1::updatePropForces() {
    const Propeller1* propeller = prop.get();
    if (!mctx || propeller == nullptr || propeller->thrust < 0) return;
    // With worldLiftVect (0, 0, 10), propWashCoef 0.5 and washCoef 2 the flow is (0, 0, -10).
    thrustVect = propeller->worldLiftVect * -(propeller->propWashCoef * washCoef);
    if (!takeFlow(node().inverseTransformDirection(thrustVect))) return;
    computeAngles();
    updateLiftDirection();
    const float cL = getLiftCoefV4(attackAngle);
    lift = cL * liftCoef * kForceShare * mctx->liftCoef * forceWeight() * wingSize * mySpeedMs * mySpeedMs;
    addLocalForce(localLiftVect.normalized(), lift, worldLiftVect);
}

}  // namespace rcsim
