/*
 * Computes the aerodynamic or hydrodynamic force of one surface per physics step and adds it to
 * the model's rigid body. physicsStep sends wheels and dummies elsewhere; for the rest,
 * updateForces runs a fixed chain of medium, position, wind and wash, velocity, angles,
 * coefficients and finally applyForces. The helpers pass results through member fields, so their
 * order matters: pt must be set before the ground and wind queries, and the local velocity before
 * takeAngles. Values that persist between steps, such as ptOld and liftDirection_, carry the
 * motion and the last usable lift direction forward.
 */
#include "aero/PhysicsWing.h"

#include "aero/PhysicsProp.h"
#include "aero/Wind.h"
#include "contact/BuoyancyForce.h"
#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/Color.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace rcsim {

namespace {

// The probe starts above the part so that a downward ray still meets the water surface when the
// part is submerged. With these values it covers 100 m above to 100 m below the part.
constexpr float kProbeHeight = 100;  ///< m above the part where the water probe starts
constexpr float kProbeLength = 200;  ///< m the probe reaches down
constexpr pf::LayerMask kWaterLayers = pf::LayerMask{1} << ModelControl::LAYER_WATER_COLLIDER;
constexpr float kWashShare = 0.4f;  ///< share of the wash vector per unit of propWashCoef
constexpr float kMinWashDistance = 0.0001f;
constexpr float kMaxWashDistance = 20;
constexpr float kForceShare = 0.8f;      ///< of every lift and drag coefficient
constexpr float kInducedDrag = 0.04f;    ///< constant induced-drag coefficient
constexpr float kFloatHullDrag = 10;     ///< float drag multiple while the hull is not out
constexpr float kMinLiftAngle = 0.01f;   ///< degrees: closer to the flow the lift keeps its direction
constexpr float kMaxLiftAngle = 89.99f;  ///< degrees: closer to square on likewise
constexpr float kLineShare = 0.1f;       ///< of a force kept for the debug lines

float signOf(float value) {
    return value > 0 ? 1.0f : value < 0 ? -1.0f : 0.0f;
}

bool finite(const pf::Vec3& v) {
    return pf::mathf::isFinite(v);
}

std::string num(float value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

// Init calls this after reading the keys, so it overrides whatever the section says. The factor 25
// cancels kInducedDrag (25 · 0.04 = 1), which leaves a constant drag coefficient equal to dragCoef
// before the shared multipliers.
void PhysicsWing::applyDragSphereCoefs() {
    if (type() != "dragsphere") return;
    propWashCoef = 0;
    liftCoef = 0;
    inducedDragCoef = 25 * dragCoef;
}

void PhysicsWing::remapHandles(pf::HandleRemap& remap) {
    remap(thrustWash, wheel, wgo, uw, wheelSphereCollider, waterSpereCol);
    jets.remapHandles(remap);
    PhysicsPart::remapHandles(remap);
}

void PhysicsWing::setVarLiftCoef(float f) {
    // A non-finite value keeps the previous multiplier, while -0.5 is stored as 0.
    if (std::isfinite(f)) variableLiftCoef = std::max(f, 0.0f);
}

void PhysicsWing::setVarDragCoef(float f) {
    if (std::isfinite(f)) variableDragCoef = std::max(f, 0.0f);
}

void PhysicsWing::physicsStep(float dt) {
    const ModelControl* model = mctx();
    if (model == nullptr) return;
    // Tested before isDummy, so a part that is both still gets its wheel settings.
    if (isWheel) {  // a wheel part's forces are its wheel rig's
        updateWheelForces();
        return;
    }
    if (isDummy) {
        if (floater == 1) pushFloatSettings(*model);
        return;
    }
    // Wraps to 0 by hand, because overflowing a signed integer is undefined behaviour.
    i = i == std::numeric_limits<std::int32_t>::max() ? 0 : i + 1;
    updateForces(dt);
}

void PhysicsWing::pushFloatSettings(const ModelControl& model) {
    auto* buoyancy = node().getComponent<BuoyancyForce>();
    if (buoyancy == nullptr) return;
    buoyancy->setWeightFactor(wFloatLiftCoef);
    // Sent again on each step, so the drag follows the hull's conversion: with wFloatDragCoef 0.5
    // it is 5 while transHullConv is 0, and 0.5 otherwise.
    buoyancy->setDragScalar(model.transHullConv == 0 ? kFloatHullDrag * wFloatDragCoef : wFloatDragCoef);
    buoyancy->setAngularDragScalar(wFloatAngularDragCoef);
}

void PhysicsWing::updateForces(float dt) {
    ModelControl* model = mctx();
    if (model == nullptr) return;
    // A step of no length moves nothing; the velocity below divides by at least kMinVelocityStep anyway.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    waterCoef1 = mediumFactor(*model);

    const pf::Node& self = node();
    pt = self.transformPoint(centerMove);
    // Returning before ptOld is written keeps a bad pose out of the next step's velocity.
    if (!finite(pt)) {
        reportNonFinite("its position (no force)");
        return;
    }
    const float ge = groundEffect(*model);
    // Runs before worldSpeedVect is renewed, so the wash attenuation inside compares the body with
    // the surface's velocity from the step before.
    windVect = flowExtras(*model);
    // On the first step there is no earlier position. The relative velocity then stays zero, so
    // even the wind causes no force until the second step.
    if (ptOld.x != kNoPreviousStep) {
        worldSpeedVect = (pt - ptOld) / std::max(dt, kMinVelocityStep);
        worldSpeedVectRel = worldSpeedVect + windVect;
    }
    ptOld = pt;

    localSpeedVect = self.inverseTransformDirection(worldSpeedVectRel);
    localSpeedVectNorml = localSpeedVect.normalized();
    takeAngles();

    // Centre of pressure: moves along the flow's direction in the lifting plane, by up to the coefficient
    // times the half-extent; unlocked, the travel shrinks as the flow turns square on.
    const pf::Vec3& n = localSpeedVectNorml;
    const pf::Vec3 dir = pf::Vec3(n.x, 0, n.z).normalized();
    // 1 when the flow runs along the plane, 0 when it meets it square on, and 0.5 at 45 degrees.
    const float f = 1 - std::fabs(alfa90) / 90;
    const float fx = liftPosXLocked == 1 ? 1 : f;
    const float fz = liftPosZLocked == 1 ? 1 : f;
    // lX and lZ are negative, so the minus sign moves the point towards the direction of motion.
    // With coefficient 0.5, lX -0.4, dir.x 1 and fx 1, it lies 0.2 beyond centerMove.x.
    localLiftPos = {centerMove.x - liftPosXCoef * fx * dir.x * lX, 0, centerMove.z - liftPosZCoef * fz * dir.z * lZ};

    float cL = 0;
    float cD = 0;
    if (airfoilIndex < Airfoil::kCustom) {
        const int type = airfoilIndex >= 2 ? 2 : airfoilIndex >= 1 ? 1 : 0;
        // The table is read with the unsigned angle and the sign comes from alfaDeg, not alfa90,
        // since alfa90 changes sign in reversed flow. At alfaDeg 170, alfa90 is -10, yet the lift
        // stays positive.
        cL = Airfoil::getLiftCoefV3(std::fabs(alfa90), type) * signOf(alfaDeg);
        cD = Airfoil::getDragCoefV3(std::fabs(alfa90), type);
    } else {
        // A custom airfoil takes the signed attackAngle, whose scale runs opposite to alfaDeg; see
        // takeAngles.
        cL = af.getLiftCoefV4(attackAngle);
        cD = af.getDragCoefV4(attackAngle);
    }

    mySpeedMs = localSpeedVect.magnitude();
    // For example, 0.5 m² at 10 m/s in air gives q = 50; with cL 0.8 and both lift coefficients 1,
    // the lift is 0.8 · 0.8 · 50 = 32.
    const float q = waterCoef1 * wingSize * mySpeedMs * mySpeedMs;
    lift = cL * liftCoef * kForceShare * model->liftCoef * q;
    drag = q * (cD * dragCoef * kForceShare * model->dragCoef +
                inducedDragCoef * kForceShare * model->inducedDragCoef * kInducedDrag);

    if (oneSided == 1 && lift < 0) lift = 0;
    if (oneSided == -1 && lift > 0) lift = drag = 0;
    if (groundEffectEnabled == 1) lift += ge * lift;
    if (sideBlocked > 0) {
        // dir.z is the share of the in-plane motion towards the leading edge. At 0.6, mode 1
        // scales both forces by 0.4, mode 2 leaves them alone and any other positive mode scales
        // them by 1.6.
        const float g = dir.z;
        float k = 1;
        if (sideBlocked == 1)
            k = g > 0 ? 1 - g : 1;
        else if (sideBlocked == 2)
            k = g < 0 ? 1 + g : 1;
        else
            k = 1 + std::fabs(g);
        lift *= k;
        drag *= k;
    }
    lift *= variableLiftCoef;
    drag *= variableDragCoef;
    const float conversion = conversionFactor(*model);
    lift *= conversion;
    drag *= conversion;

    // Lift: the part of the local up axis square to the flow, kept when the flow runs along the plane or
    // meets it square on (the direction is then ill-defined).
    if (std::fabs(alfa90) > kMinLiftAngle && std::fabs(alfa90) < kMaxLiftAngle) {
        // The double cross product equals n · n.y - up, which points away from up, hence the flip
        // below. For n = (0, -0.6, 0.8) it gives (0, -0.64, -0.48), which becomes the unit vector
        // (0, 0.8, 0.6), square to n.
        pf::Vec3 square = pf::Vec3::cross(n, pf::Vec3::cross(n, pf::Vec3::up()));
        if (square.y < 0) square = -square;
        const pf::Vec3 unit = square.normalized();
        if (unit.sqrMagnitude() > 0) liftDirection_ = unit;
    }
    localLiftVect = liftDirection_ * lift;
    localDragVect = pf::Vec3(-localSpeedVect).normalized() * drag;
    applyForces(*model);
    if (debug() == 2) traceStep(cL, cD, fx);
}

float PhysicsWing::mediumFactor(const ModelControl& model) {
    if (transformType() != ModelControl::TRANSFORM_BOAT_WING) return 1;
    if (!(waterDist > 0)) return 0;
    const pf::Vec3 origin = node().position() + pf::Vec3(0, kProbeHeight, 0);
    const auto hit = pf::Physics::raycast(engine(), origin, pf::Vec3::down(), kProbeLength, kWaterLayers);
    const bool trace = debug() == 5;
    if (!hit) {
        if (trace) pf::Log::debug(name() + " water probe: no hit");
        return 0;
    }
    const float d = hit->distance - kProbeHeight;  // how far the water surface lies below the part
    if (!(d < 0)) {
        if (trace) pf::Log::debug(name() + " water probe: hit " + num(hit->distance) + " d=" + num(d));
        return 0;
    }
    // Depth counts only up to waterDist. A part 0.3 m under water is hit at 99.7, so d is -0.3;
    // with waterDist 0.5, waterCoef 10 and scale 1 the factor is 6.
    const float depth = std::min(-d, waterDist);
    const float factor = waterCoef * depth / waterDist * model.scaleWaterCoef;
    if (trace) {
        const pf::Node* water = hit->node.get();
        pf::Log::debug(name() + " water probe: hit " + num(hit->distance) + " d=" + num(d) + " collider=" +
                       (water != nullptr ? water->name() + " layer=" + std::to_string(water->layer()) : "-") +
                       " depth=" + num(depth) + " ratio=" + num(depth / waterDist) + " waterCoef1=" + num(factor));
    }
    return std::isfinite(factor) ? factor : 0;
}

float PhysicsWing::groundEffect(const ModelControl& model) const {
    if (groundEffectEnabled != 1 || !(groundEffectMaxHeight > 0)) return 0;
    const float height = model.getGroundDistance(pt);
    if (std::isnan(height)) return 0;
    // An infinite height clamps to the maximum and yields no extra lift, so only NaN needs its own
    // test. At a height of 0.25 with maximum 1 and coefficient 0.5, the result is 0.375.
    const float h = std::clamp(height, 0.0f, groundEffectMaxHeight);
    const float ge = groundEffectExtraLiftCoef * (1 - h / groundEffectMaxHeight);
    return std::isfinite(ge) ? ge : 0;
}

pf::Vec3 PhysicsWing::flowExtras(const ModelControl& model) {
    pf::Vec3 flow;
    if (Wind* wind = model.wind.get()) flow = wind->getWindVect(pt);
    if (!finite(flow)) {
        reportNonFinite("the wind (taken as calm)");
        flow = {};
    }
    const PhysicsProp* washer = thrustWash.get();
    if (washer == nullptr) return flow;
    propWashVect = washer->getWorldPropWashVect();

    float w = propWashCoef * kWashShare;
    if (propWashDistanceCoef != 0) {
        // The wash fades as the surface's own motion departs from the body's (a spinning or jointed part).
        propWashDistanceCoef = std::isnan(propWashDistanceCoef)
                                   ? kMaxWashDistance
                                   : std::clamp(propWashDistanceCoef, kMinWashDistance, kMaxWashDistance);
        // The defaults give a fade range of 10 · 0.4 = 4 m/s: a difference of 1 m/s keeps 75% of
        // the wash, and 4 m/s or more removes it.
        const float l = rotSpeedLimit * propWashDistanceCoef;
        const pf::RigidBody* body = model.body.get();
        const pf::Vec3 bodyVelocity = body != nullptr ? body->velocity() : pf::Vec3{};
        const float r = pf::Vec3::distance(worldSpeedVect, bodyVelocity);
        w = l > 0 ? w * (1 - std::min(r, l) / l) : 0;
    }
    const pf::Vec3 wash = propWashVect * w;
    if (finite(wash)) flow = flow + wash;
    return flow;
}

void PhysicsWing::takeAngles() {
    const pf::Vec3& n = localSpeedVectNorml;
    // Rounding can push a unit vector's component just past 1, where asin would return NaN, so it
    // is clamped. Moving downwards gives a positive angle.
    alfaDeg = -std::asin(std::clamp(n.y, -1.0f, 1.0f)) / oneDeg;
    // Trailing edge first (or sideways towards -x): the flow meets the surface from behind.
    const pf::Vec3& v = localSpeedVect;
    const float along = std::fabs(v.x) > std::fabs(v.z) ? v.x : v.z;
    // Reversed flow mirrors the angle about 90 degrees: 10 becomes 170 and -10 becomes -170. The
    // next line folds these back to -10 and 10 for alfa90.
    if (along < 0) alfaDeg = alfaDeg > 0 ? 180 - alfaDeg : -(alfaDeg + 180);
    alfa90 = alfaDeg > 90 ? alfaDeg - 180 : alfaDeg < -90 ? alfaDeg + 180 : alfaDeg;
    // Counts from the opposite end: alfaDeg 10 gives 170, and 170 gives 10.
    attackAngle = alfaDeg > 0 ? 180 - alfaDeg : -180 - alfaDeg;
}

float PhysicsWing::conversionFactor(const ModelControl& model) const {
    const float t = transformType();
    if (t == ModelControl::TRANSFORM_HELI_WING) return model.transHeliConv;
    if (t == ModelControl::TRANSFORM_PLANE_WING) return model.transPlaneConv;
    if (t == ModelControl::TRANSFORM_BOAT_WING) return model.transHullConv;
    if (t == ModelControl::TRANSFORM_CAR_WING) return model.transGearConv;
    if (t == ModelControl::TRANSFORM_DRONE_WING) return model.transDroneConv;
    return 1;
}

void PhysicsWing::applyForces(const ModelControl& model) {
    const pf::Node& self = node();
    worldLiftPos = self.transformPoint(localLiftPos);
    const pf::Vec3 liftForce = self.transformDirection(localLiftVect);
    const pf::Vec3 dragForce = self.transformDirection(localDragVect);
    // All three vectors are checked before either force is added, so the body never receives a
    // lift without its drag. The stored results are cleared too, leaving no stale force to read.
    if (!finite(worldLiftPos) || !finite(liftForce) || !finite(dragForce)) {
        reportNonFinite("a force (not applied)");
        lift = drag = 0;
        localLiftVect = localDragVect = worldLiftVect = worldDragVect = {};
        return;
    }
    if (pf::RigidBody* body = model.body.get()) {
        body->addForceAtPosition(liftForce, worldLiftPos);
        body->addForceAtPosition(dragForce, worldLiftPos);
    }
    worldLiftVect = liftForce * kLineShare;
    worldDragVect = dragForce * kLineShare;

    if (debug() == 1) drawForces();
}

void PhysicsWing::drawForces() {
    auto* render = engine().module<pf::RenderWorld>();
    if (render == nullptr) return;
    pf::DebugLines& lines = render->debugLines();
    lines.drawRay(worldLiftPos, worldLiftVect, pf::Color::white());
    lines.drawRay(worldLiftPos, worldDragVect, pf::Color::yellow());
}

void PhysicsWing::traceStep(float cL, float cD, float fx) const {
    pf::Log::debug(name() + " attackAngle=" + num(attackAngle) + " alfa90=" + num(alfa90) + " i=" + std::to_string(i));
    pf::Log::debug(name() + " centerMove.x=" + num(centerMove.x) + " centerMove.z=" + num(centerMove.z) +
                   " lX=" + num(lX) + " lZ=" + num(lZ) + " fx=" + num(fx));
    pf::Log::debug(name() + " cL=" + num(cL) + " cD=" + num(cD) + " attackAngle=" + num(attackAngle) +
                   " airfoilIndex=" + num(airfoilIndex));
    pf::Log::debug(name() + " lift=" + num(lift));
}

void PhysicsWing::reportNonFinite(const char* what) {
    // One flag serves every cause, so after the first warning this surface reports no other, which
    // keeps a lasting fault from filling the log on each step.
    if (reportedNonFinite_) return;
    reportedNonFinite_ = true;
    pf::Log::warning("PhysicsWing " + name() + ": " + what + " is not finite");
}

}  // namespace rcsim
