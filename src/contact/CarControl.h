#pragma once
// The car controller of a model with a section "control.car", on the model's
// root node. At its first physics step it reads the section's keys and binds
// four wheel rigs (left front, left back, right front, right back) to the
// raycast wheels of the model's wheel parts. Each physics step it then sets the
// body's mass properties, steers the front wheels from the rudder axis with the
// larger (Ackermann) angle on the inner wheel, runs each wheel's speed
// controller from the throttle axis with a left-right torque split that follows
// the steering, applies front and rear anti-roll forces and hands the throttle
// to the model as its engine value. Each frame the rigs follow the car's
// gear channels and the engine sound's pitch follows the throttle.
//
// carComplete: 0 until set up, 1 ready, -1..-4 the rig (LF, LB, RF, RB) that
// failed last; a negative value leaves the car inert for good. A set-up that
// throws is logged and tried again at the next step.

#include "contact/WheelDataNew.h"

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <optional>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class RigidBody;
}

class ModelControl;
class ParamsRecord;

class CarControl : public pf::Cloneable<CarControl> {
public:
    static constexpr float P_ERR = -99999.0f;
    static constexpr float kDefaultDeltaSpeed = WheelDataNew::kDefaultDeltaSpeed;

    pf::Vec3 CG{0.0f, -0.3f, 0.0f};            ///< m, body frame
    float mass = 1.0f;                         ///< kg
    pf::Vec3 inertiaTensor{0.5f, 0.5f, 0.5f};  ///< principal moments
    float carComplete = 0.0f;
    std::optional<WheelDataNew> LFWheel, LBWheel, RFWheel, RBWheel;
    float steerAngle = 45.0f;               ///< degrees at full lock
    float extraSteerAngle = 10.0f;          ///< degrees more on the inner front wheel
    float maxTork = 100.0f;                 ///< drive torque scale (stored scaled to the step rate)
    float maxSpeed = 20.0f;                 ///< m/s at full throttle
    float deltaSpeed = kDefaultDeltaSpeed;  ///< m/s, window of the speed controllers
    float steerDiff = 0.9f;                 ///< torque shift to the outer side
    float fRollBarForce = 15.0f;            ///< front anti-roll (stored scaled to the step rate)
    float bRollBarForce = 15.0f;            ///< rear anti-roll (stored scaled to the step rate)
    float fDrive = 1.0f;                    ///< front axle share
    float bDrive = 1.0f;                    ///< rear axle share
    float physicsFPS = 120.0f;              ///< reference step rate of the torque and roll scaling
    float pitchCoefMax = 0.6f;
    float pitchCoefMin = 0.2f;
    float steer = 0.0f;        ///< rudder of the last step, -1..1
    float pedal = 0.0f;        ///< throttle of the last step, -1..1
    float pedal1 = -2.0f;      ///< throttle at the first step; -2 until then
    float groundSpeed = 0.0f;  ///< m/s

    ParamsRecord* pr() const { return pr_; }
    void setPr(ParamsRecord* pr) { pr_ = pr; }
    /// The owning model controller, null when unset or gone.
    ModelControl* mctx() const;
    void setMctx(ModelControl* mctx);
    float getPhysicsFPS() const { return physicsFPS; }

    /// One physics step of the car (the engine's fixed step calls it).
    void physicsStep();
    /// The per-frame work: gear channels on the rigs, engine pitch.
    void frameStep();

    void fixedUpdate() override;
    void update() override;
    /// A copy made with its model refers to the copied model's controller and nodes.
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void carInit(ModelControl& owner);
    void readKeys();
    void initRigs(ModelControl& owner);
    void setMassProperties(pf::RigidBody& body) const;
    void steerWheels(float rudder, bool gearOut);
    void setTorque(ModelControl& owner, float throttle);
    void antiRoll(WheelDataNew& left, WheelDataNew& right, float force, pf::RigidBody& body) const;

    ParamsRecord* pr_ = nullptr;  ///< the "control.car" section; owned by the model's parameters
    pf::Handle<ModelControl> mctx_;
    pf::Handle<pf::RigidBody> ownBody_;  ///< the rigid body on this node, found at set-up
};

}  // namespace rcsim
