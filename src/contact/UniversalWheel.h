#pragma once
// The raycast wheel: every ground contact of the system's wheeled things goes
// through it (car rigs, stock cars, landing gear, wheels of lifting surfaces).
// Each fixed step it casts one ray down the node's own -y axis, turns the
// compression of an imaginary suspension into a spring-and-damper force, turns
// the slip against the ground into tyre forces through two friction curves,
// applies the sum to rigidBody at the wheel centre and integrates the spin from
// drive torque, brake and ground contact; in the air a change of spin turns the
// body the other way. Each frame it places and turns visualWheel.
//
// Axes: down is the suspension, forward (+z) the rolling direction, right (+x)
// the axle; owners orient the node so. Owners set the configuration once, then
// write axisTorque, axisBrake, the friction and slip coefficients,
// suspensionTravel, damping, param1 and param2, and read the state.
//
// Guards: no rigidBody, or a radius of 0 or less (logged once), leaves the
// wheel inert; a step of length 0 or less is skipped; a mass below 0.1 kg
// becomes 0.1; a non-finite force is not applied and a non-finite spin is
// dropped (each logged once).

#include "contact/FrictionCurve.h"

#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim {

namespace pf = rcsim::platform;

class UniversalWheel : public pf::Cloneable<UniversalWheel> {
public:
    static constexpr float kMinMass = 0.1f;  ///< kg

    // --- configuration (owners set these) -----------------------------------------------------
    bool drawDebugLines = true;           ///< development drawing (no drawing pass here)
    pf::LayerMask collisionMask = 1;      ///< layers the suspension ray hits (layer 0)
    pf::Handle<pf::RigidBody> rigidBody;  ///< receives the forces; unset: the wheel is inert
    pf::Handle<pf::Node> visualWheel;     ///< visible wheel placed and turned each frame
    bool affectOtherRigidbodies = false;  ///< push a movable body the wheel stands on
    bool fluentWheelMovement = false;     ///< smooth the visible wheel's travel
    float visualWheelMoveSpeed = 0.5f;    ///< smoothing speed, used clamped to 0..1
    float mass = 15.0f;                   ///< kg; raised to 0.1 at the next step
    float radius = 0.35f;                 ///< m
    float suspensionTravel = 0.2f;        ///< m
    float springRate = 4000.0f;           ///< N at full compression
    float springPreload = 0.0f;           ///< compression fraction added to the spring's
    float damping = 3000.0f;              ///< damper load = damping × (compression fraction per s) / 10, N
    float axisBrake = 0.0f;               ///< brake torque, N·m
    float forwardFrictionCoef = 1.0f;     ///< scale of the final longitudinal force
    float forwardSlipCoef = 1.0f;         ///< scale of longitudinal slip
    float sidewayFrictionCoef = 1.0f;     ///< scale of the final lateral force
    float sidewaySlipCoef = 1.0f;         ///< scale of lateral slip
    float maxSideForce = 0.0f;            ///< N, limit of the lateral curve force; ≤ 0: none
    float maxForwardForce = 0.0f;         ///< N, limit of the longitudinal curve force; ≤ 0: none
    float axisTorque = 0.0f;              ///< drive torque, N·m
    pf::Vec4 forwardFrictionVars = defaultForwardFrictionVars();    ///< B, C, D, E longitudinal
    pf::Vec4 sidewaysFrictionVars = defaultSidewaysFrictionVars();  ///< B, C, D, E lateral

    // --- state --------------------------------------------------------------------------------
    bool contact = false;                         ///< the last suspension ray found ground
    pf::Vec3 wheelPos;                            ///< m, world: the wheel centre, where the forces act
    float wheelDownTravel = 0.0f;                 ///< m from the node to the wheel centre along down
    float compressionSpeed = 0.0f;                ///< compression fraction per s
    float onGroundPressureForce = 0.0f;           ///< N, normal load
    float percentOfSpringCompression = 0.0f;      ///< 0..1, this step
    float lastPercentOfSpringCompression = 0.0f;  ///< 0..1, the step before
    float rpm = 0.0f;                             ///< spin, degrees per s
    float realRPM = 0.0f;                         ///< spin, revolutions per minute
    float lastRealRPM = 0.0f;                     ///< realRPM of the step before
    float RPMacc = 0.0f;                          ///< change of realRPM per s
    FrictionCurve sidewayFrictionCurve;           ///< lateral tyre curve
    FrictionCurve forwardFrictionCurve;           ///< longitudinal tyre curve
    float sidewaySlip = 0.0f;                     ///< of the last friction computation
    float forwardSlip = 0.0f;                     ///< of the last friction computation
    float forwardVelocity = 0.0f;                 ///< m/s along myForward
    float sidewayVelocity = 0.0f;                 ///< m/s along myRight
    pf::Vec3 sidewayForce;                        ///< N, world
    pf::Vec3 forwardForce;                        ///< N, world
    pf::Vec3 totalForce;                          ///< N, world: applied at wheelPos
    pf::Vec3 myUp, myRight, myForward;            ///< the node's axes at the start of the step
    pf::Vec3 transPos;                            ///< m, the node's position at the start of the step
    float rotationAngle = 0.0f;                   ///< degrees, accumulated spin, never wrapped
    pf::RaycastHit hit;                           ///< the last suspension hit (may be stale)
    float deltaTime = 0.0f;                       ///< s, the current physics step
    pf::Vec3 springForce;                         ///< N, world
    pf::Vec3 dampingForce;                        ///< N, world
    pf::Vec3 suspensionTotalForce;                ///< N, world
    float compressedSpringRate = 0.0f;            ///< N, the spring part of the normal load
    bool param1 = true;                           ///< friction is computed
    bool param2 = true;                           ///< suspension is computed and the forces applied

    static pf::Vec4 defaultForwardFrictionVars() { return {1.5f, 1.5f, 1.0f, -1.0f}; }
    static pf::Vec4 defaultSidewaysFrictionVars() { return {0.714f, 1.4f, 1.0f, -0.2f}; }

    // --- read-only views ----------------------------------------------------------------------
    float RPM() const { return realRPM; }                       ///< revolutions per minute
    pf::Vec3 WheelPos() const { return wheelPos; }              ///< m, world
    float SuspensionTravel() const { return wheelDownTravel; }  ///< m, the current extension
    float SidewaySlip() const { return sidewaySlip; }
    float ForwardSlip() const { return forwardSlip; }
    bool HasContact() const { return contact; }

    /// Copies the last suspension hit (also a stale one) and returns contact.
    bool GetGroundHit(pf::RaycastHit& out) const;
    /// With defaultValues, first writes the default coefficients into the two 4-vectors; then builds
    /// both curves from them. Run once, with true, when the wheel starts.
    void UpdateFrictionCurves(bool defaultValues);

    /// One physics step of dt s (the engine's fixed step calls it); dt ≤ 0 is skipped.
    void physicsStep(float dt);

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void computeSuspension(pf::RigidBody& body);
    void applyGroundContact(const pf::RaycastHit& ground);
    void pushGround(const pf::RigidBody& own);
    void loseContact();
    void updateSpinBookkeeping();
    void computeSlip(const pf::RigidBody& body);
    void computeFriction();
    void applyForcesAndSpin(pf::RigidBody& body);
    void followGround();
    void placeVisualWheel(pf::Node& wheel, float frameTime);
    bool inert();
    void warnOnce(bool& warned, const char* what);

    bool warnedRadius_ = false;
    bool warnedForce_ = false;
    bool warnedSpin_ = false;
};

}  // namespace rcsim
