/*
 * Measures a wing mesh once, then turns its motion through the air into lift and drag on the
 * model's body at each physics step. The stages of a step pass their results through members, so
 * their order matters: the flow must be accepted first, the angles come from its unit direction,
 * and the lift direction depends on the attack angle. The previous centre position and the last
 * lift direction carry over between steps.
 */
#include "aero/Surface.h"

#include "aero/Wind.h"
#include "model/ModelContext.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim {

using pf::mathf::isFinite;

void Surface::start() {
    getMeshInfo();
    findModelContext();
}

void Surface::fixedUpdate() {
    if (!mctx) return;
    ++i;
    updateForces();
}

void Surface::remapHandles(pf::HandleRemap& remap) {
    remap(mctx);
}

void Surface::findModelContext() {
    ModelContext* context = node().root().getComponent<ModelContext>();
    mctx = context != nullptr ? context->handle<ModelContext>() : pf::Handle<ModelContext>();
}

void Surface::getMeshInfo() {
    const auto* filter = node().getComponent<pf::MeshFilter>();
    const pf::Mesh* mesh = filter != nullptr ? filter->sharedMesh().get() : nullptr;
    if (mesh == nullptr || mesh->vertices().empty()) {
        lX = hX = lZ = hZ = lY = hY = 0;
        centerMove = pf::Vec3::zero();
        wingSize = 0;
        warnOnce(mesh == nullptr ? "no mesh to measure; it makes no force" : "mesh without vertices; area 0");
        return;
    }
    pf::Vec3 low = mesh->vertices().front();
    pf::Vec3 high = low;
    for (const pf::Vec3& v : mesh->vertices()) {
        low = pf::Vec3::min(low, v);
        high = pf::Vec3::max(high, v);
    }
    centerMove = {(low.x + high.x) * 0.5f, 0, (low.z + high.z) * 0.5f};
    // Extents are stored relative to the centre: x from 1 to 5 gives centerMove.x = 3, lX = -2 and
    // hX = 2.
    lX = low.x - centerMove.x;
    hX = high.x - centerMove.x;
    lZ = low.z - centerMove.z;
    hZ = high.z - centerMove.z;
    lY = hY = 0;
    wingSize = (high.x - low.x) * (high.z - low.z);
    if (!std::isfinite(wingSize) || !isFinite(centerMove)) {
        centerMove = pf::Vec3::zero();
        wingSize = 0;
        warnOnce("mesh extents not finite; area 0");
    }
}

void Surface::updateForces() {
    if (!mctx) return;
    pt = node().transformPoint(centerMove);
    if (mctx->wind) {
        const pf::Vec3 wind = mctx->wind->getWindVect(pt);
        if (isFinite(wind)) windVect = wind;
    }
    if (ptOld.x == kNoPreviousStep) {
        ptOld = pt;
        return;
    }
    const float step = std::max(engine().time().deltaTime(), kMinStep);
    worldSpeedVect = -(pt - ptOld) / step - windVect;
    // Stored before the flow check, so a skipped step does not add its distance to the next step's
    // velocity.
    ptOld = pt;
    if (!takeFlow(node().inverseTransformDirection(worldSpeedVect))) return;
    computeAngles();
    updateLiftDirection();
    localDragVect = localSpeedVect;

    const float cL = getLiftCoefV4(attackAngle);
    const float cD = getDragCoefV4(attackAngle);
    const float w = forceWeight();
    // With area 0.2 and 10 m/s, q is 20; at cL = 1, cD = 0.1 and all scales and w at 1, lift is
    // 0.3 * 20 = 6 and drag (0.03 + 0.012) * 20 = 0.84.
    const float q = wingSize * mySpeedMs * mySpeedMs;
    const ModelContext& model = *mctx;
    lift = cL * liftCoef * kForceShare * model.liftCoef * w * q;
    drag = (cD * dragCoef * kForceShare * model.dragCoef +
            inducedDragCoef * kForceShare * model.inducedDragCoef * kInducedDrag) *
           w * q;
    addLocalForce(localLiftVect.normalized(), lift, worldLiftVect);
    addLocalForce(localSpeedVectNorml, drag, worldDragVect);
}

bool Surface::takeFlow(const pf::Vec3& localFlow) {
    if (!isFinite(localFlow)) {
        warnOnce("flow not finite; step skipped");
        return false;
    }
    const float speed = localFlow.magnitude();
    if (speed < kMinFlowSpeed) return false;
    localSpeedVect = localFlow;
    localSpeedVectNorml = localFlow / speed;
    mySpeedMs = speed;
    return true;
}

void Surface::computeAngles() {
    const pf::Vec3& n = localSpeedVectNorml;
    // Rounding can push n.y slightly past 1, where asin would return NaN.
    alfaDeg = -std::asin(std::clamp(n.y, -1.0f, 1.0f)) / oneDeg;
    const float along = std::fabs(n.x) > std::fabs(n.z) ? n.x : n.z;
    // Flow towards the negative side of the dominant horizontal axis folds into the 90 to 180
    // degree range. Moving along +z with flow from below at 10 degrees, n is about (0, 0.17,
    // -0.98): alfaDeg goes from -10 to -170 and attackAngle becomes 170.
    if (along < 0) alfaDeg = alfaDeg > 0 ? 180 - alfaDeg : -(alfaDeg + 180);
    attackAngle = -alfaDeg;
}

void Surface::updateLiftDirection() {
    if (std::fabs(std::fabs(attackAngle) - 90) <= kLiftBandHalfWidth) return;
    const pf::Vec3& n = localSpeedVectNorml;
    vect1 = pf::Vec3::cross(n, pf::Vec3::up());
    // This is the part of the up axis perpendicular to the flow. It shrinks to nothing as the flow
    // nears that axis, which is why the band above keeps the old direction and the caller
    // normalizes the result.
    localLiftVect = -pf::Vec3::cross(n, vect1);
}

float Surface::forceWeight() const {
    if (worksInWater_ && pt.y < mctx->waterLevel) return mctx->waterCoef;
    return 1;
}

void Surface::addLocalForce(const pf::Vec3& localDirection, float magnitude, pf::Vec3& worldForce) {
    // Written before the checks, so worldForce is updated even when no body receives it.
    worldForce = node().transformDirection(localDirection * magnitude);
    pf::RigidBody* body = mctx->body.get();
    if (body == nullptr) return;
    if (!isFinite(worldForce)) {
        warnOnce("force not finite; not added");
        return;
    }
    body->addForceAtPosition(worldForce, node().position());
}

void Surface::warnOnce(std::string_view what) {
    // One flag covers every message, so a mesh warning at start also silences later flow or force
    // warnings.
    if (warned_) return;
    warned_ = true;
    pf::Log::warning("Surface on '" + node().name() + "': " + std::string(what) + " (logged once)");
}

}  // namespace rcsim
