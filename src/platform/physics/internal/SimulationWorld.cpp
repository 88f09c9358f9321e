/*
 * Surrounds Bullet's own integration with two passes: the first records the starting pose of the
 * bodies that need a correction, the second works out their final pose again from that record.
 * Rotations are corrected before the sweeps, because a sweep takes the body's current pose as its
 * end. A body may be in both lists. On a hit the motion is integrated again for only part of the
 * step, and the velocities stay as they are.
 */
#include "platform/physics/internal/SimulationWorld.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransformUtil.h>

namespace rcsim::platform::detail {

namespace {

/// Closest hit of a swept body's sphere on anything it would bounce off (not itself, not triggers).
class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(btRigidBody& body, const btVector3& from, const btVector3& to, btDispatcher& dispatcher)
        : ClosestConvexResultCallback(from, to), body_(body), dispatcher_(dispatcher) {
        // The sweep takes the body's own filter bits, which the base class's needsCollision() then
        // tests instead of the callback's defaults.
        m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
        m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != &body_ && ClosestConvexResultCallback::needsCollision(proxy) &&
               dispatcher_.needsResponse(&body_, other);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Only when moving into the surface.
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A body sliding along a floor has normal · motion = 0. Returning without the base call
        // leaves the closest fraction unchanged, so the floor does not stop the body and a wall
        // further on can still be found.
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    btRigidBody& body_;
    btDispatcher& dispatcher_;
};

/// The pose start moved by v·t and turned by the angle |ω|·t about ω, with no limit on the angle.
btTransform integrate(const btTransform& start, const btVector3& v, const btVector3& omega, btScalar t) {
    const btScalar speed = omega.length();
    btQuaternion rotation = start.getRotation();
    // ω is in world axes, so the turn multiplies from the left. The test avoids dividing by a zero
    // speed.
    if (speed > SIMD_EPSILON) rotation = btQuaternion(omega / speed, speed * t) * rotation;
    rotation.normalize();
    return btTransform(rotation, start.getOrigin() + v * t);
}

}  // namespace

void SimulationWorld::integrateTransforms(btScalar timeStep) {
    sweeps_.clear();
    fastSpins_.clear();
    // With a step of 0.02 s and the threshold of π/4, the limit is about 39 rad/s.
    const btScalar limit = ANGULAR_MOTION_THRESHOLD / timeStep;  // rad/s above which Bullet under-rotates
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        if (body->getAngularVelocity().length2() > limit * limit)
            fastSpins_.push_back({body, body->getWorldTransform()});
        // Convex shapes are left out because Bullet's own integration already sweeps them.
        if (body->getCcdSquareMotionThreshold() > 0.0f && !body->getCollisionShape()->isConvex())
            sweeps_.push_back({body, body->getWorldTransform()});
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    // Starts from the recorded pose, so the full turn replaces Bullet's limited one instead of
    // adding to it: 100 rad/s over 0.02 s gives 2 rad.
    for (const Start& spin : fastSpins_)
        spin.body->proceedToTransform(
            integrate(spin.pose, spin.body->getLinearVelocity(), spin.body->getAngularVelocity(), timeStep));
    for (const Start& sweep : sweeps_) {
        btRigidBody& body = *sweep.body;
        const btTransform end = body.getWorldTransform();
        if ((end.getOrigin() - sweep.pose.getOrigin()).length2() <= body.getCcdSquareMotionThreshold()) continue;
        btSphereShape sphere(body.getCcdSweptSphereRadius());
        SweepCallback result(body, sweep.pose.getOrigin(), end.getOrigin(), *getDispatcher());
        // Both ends have the same basis, which makes the sweep a pure translation; the sphere's
        // turning would not matter anyway.
        convexSweepTest(&sphere, btTransform(end.getBasis(), sweep.pose.getOrigin()), end, result);
        if (!result.hasHit() || !(result.m_closestHitFraction < 1.0f)) continue;
        // Position and rotation stop at the same moment: a hit at fraction 0.25 of a 0.02 s step
        // gives 0.005 s of motion.
        body.proceedToTransform(integrate(sweep.pose, body.getLinearVelocity(), body.getAngularVelocity(),
                                          timeStep * result.m_closestHitFraction));
    }
}

}  // namespace rcsim::platform::detail
