/*
 * Finds the parts of one car corner by name, wires a raycast wheel to them and then turns pedal,
 * steering and wheel speed into torque, brake and pose. init() has to succeed first, because it
 * fills the handles and base coefficients that the other methods read. setTargetSpeed() and
 * setSteerAngle() write to the raycast wheel and its node, while UpdateWheel() reads the wheel's
 * rpm back and poses the visible parts with a ground ray of its own. Handles are resolved again on
 * every call, so a part that has gone is skipped.
 */
#include "contact/WheelData.h"

#include "contact/UniversalWheel.h"

#include "platform/math/Quat.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace rcsim {

namespace {

constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;
constexpr int kItemIndex = 4;    // item-wide keys give their fifth value
constexpr float kAtRest = 0.3f;  // m/s: below it the tyre grips less sideways and damps more

// fmod keeps the sign of its input, so negative angles need the extra turn: 370 gives 10, and -30
// gives 330.
float wrap360(float degrees) {
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

}  // namespace

WheelData::WheelData(pf::Engine& engine, std::string name_, std::string pname_, std::shared_ptr<GameItem> myGA_,
                     pf::Node* modelRoot)
    : name(std::move(name_)), pname(std::move(pname_)), myGA(std::move(myGA_)), engine_(&engine) {
    if (modelRoot != nullptr) modelRoot_ = modelRoot->handle();
}

// The root's own name is compared before its descendants are searched, so a rig part may be the
// root itself.
pf::Node* WheelData::findNode(const std::string& nodeName) const {
    pf::Node* root = modelRoot_.get();
    if (root == nullptr) return engine_->find(nodeName);
    return root->name() == nodeName ? root : root->findRecursive(nodeName);
}

pf::Node* WheelData::getWheel() const {
    return wheel.get();
}
UniversalWheel* WheelData::getCol() const {
    return uw.get();
}

// Reads a key of this wheel alone, pname followed by suffix. A missing item or a non-finite value
// gives def, so callers can use the result without checking it.
float WheelData::key(const char* suffix, float def, int index) const {
    if (!myGA) return def;
    const float value = myGA->getParamNum(def, pname + suffix, index);
    return std::isfinite(value) ? value : def;
}

// The name is used without pname, so wheels that share an item read the same number here.
float WheelData::itemKey(const char* itemKeyName, float def) const {
    if (!myGA) return def;
    const float value = myGA->getParamNum(def, itemKeyName, kItemIndex);
    return std::isfinite(value) ? value : def;
}

// The order matters: radius, mass and the sprung body must be known before the raycast wheel is
// set up. uw is set only after the four mandatory parts are found, so after a negative code
// UpdateWheel(), setTargetSpeed() and setMotorTorque() do nothing.
float WheelData::init() {
    leftSide = name.starts_with("L");
    pf::Node* colNode = findNode(name + "Col");
    if (!colNode) return kNoCollider;
    // setSteerAngle() applies the same -90 degree offset, so a steering angle of 0 returns the
    // node to this pose.
    colNode->setLocalRotation(pf::Quat::euler(0.0f, -90.0f, 0.0f));
    uwObject = colNode->handle();

    pf::Node* wheelNode = findNode(name);
    if (!wheelNode) return kNoWheel;
    wheel = wheelNode->handle();
    if (const auto* filter = wheelNode->getComponent<pf::MeshFilter>(); filter && filter->sharedMesh()) {
        // The mesh's half height serves as the tyre radius, without the node's scale; a missing or
        // flat mesh leaves the default radius.
        const float half = filter->sharedMesh()->bounds().extents.y;
        if (std::isfinite(half) && half > 0.0f) wheelRadius = half;
    }

    auto* carBody = colNode->root().getComponent<pf::RigidBody>();
    if (!carBody) return kNoBody;
    modelMass = carBody->mass();

    pf::Node* armNode = findNode(name + "Arm");
    if (!armNode) return kNoArm;
    arm = armNode->handle();

    // Optional part, but it must be looked up before setUpRaycastWheel(), which picks the body to
    // push from springGO.
    if (pf::Node* spring = findNode(name + "Spring")) {
        springGO = spring->handle();
        if (auto* joint = spring->getComponent<pf::ConfigurableJoint>())
            springJT = joint->handle<pf::ConfigurableJoint>();
    }

    setUpRaycastWheel(*colNode, *carBody);

    // Each field is passed as its own default, so a key that is absent keeps the value set in the
    // class.
    wheelTravelCoef = itemKey("wheelTravelCoef", wheelTravelCoef);
    wheelRotationCoef = itemKey("wheelRotationCoef", wheelRotationCoef);
    armLength = itemKey("armLength", armLength);
    adjArmTravel = itemKey("adjArmTravel", adjArmTravel);
    adjArmRot = itemKey("adjArmRot", adjArmRot);
    scaleArmRot = itemKey("scaleArmRot", scaleArmRot);
    adjArmVert = itemKey("adjArmVert", adjArmVert);

    pf::Node* spring = springGO.get();
    pf::RigidBody* springBody = spring ? spring->getComponent<pf::RigidBody>() : nullptr;
    if (springBody && springJT) setUpJoint(*springBody);
    return 0;
}

// Defaults follow the size and weight of the car: a radius of 0.1 m gives 0.025 m of travel, and a
// 2 kg car gives a spring rate of 80 and a damping of 8. Keys from the item replace them one by
// one.
void WheelData::setUpRaycastWheel(pf::Node& colNode, pf::RigidBody& carBody) {
    auto& raycastWheel = colNode.addComponent<UniversalWheel>();
    uw = raycastWheel.handle<UniversalWheel>();
    raycastWheel.mass = key(".wc.mass", 0.01f);
    raycastWheel.radius = wheelRadius;
    raycastWheel.suspensionTravel = key(".wc.suspensionDistance", 0.25f * wheelRadius);
    wheelSpring = key(".wc.spring", 40.0f * modelMass);
    raycastWheel.springRate = wheelSpring;
    raycastWheel.springPreload = key(".wc.targetPosition", 0.0f);
    wheelDamp = key(".wc.damper", 4.0f * modelMass);
    raycastWheel.damping = wheelDamp;

    pf::Node* spring = springGO.get();
    pf::RigidBody* springBody = spring ? spring->getComponent<pf::RigidBody>() : nullptr;
    if (springBody) {
        springBody->setInertiaTensor({0.1f, 0.1f, 0.1f});
        // The suspension force goes into the sprung body and reaches the car through the joint,
        // not directly.
        raycastWheel.rigidBody = springBody->handle<pf::RigidBody>();
    } else {
        raycastWheel.rigidBody = carBody.handle<pf::RigidBody>();
    }

    // Each key holds two values, friction at index 0 and slip at index 1. The fields keep the
    // unscaled numbers because setTargetSpeed() derives the sideways pair from them again at every
    // call.
    ffc = key(".wc.ffc", 1.0f, 0);
    fsc = key(".wc.ffc", 1.0f, 1);
    sfc = key(".wc.sfc", 1.0f, 0);
    ssc = key(".wc.sfc", 1.0f, 1);
    raycastWheel.forwardFrictionCoef = ffc;
    raycastWheel.forwardSlipCoef = fsc;
    raycastWheel.sidewayFrictionCoef = sfc;
    raycastWheel.sidewaySlipCoef = ssc;
}

// Leaves the sprung body one freedom, a limited slide along the joint's y axis, which the drive
// springs and damps. The caller has checked that springJT resolves.
void WheelData::setUpJoint(pf::RigidBody& springBody) {
    pf::ConfigurableJoint& joint = *springJT;
    springBody.setMass(key(".spring.mass", 0.012f));
    joint.setXMotion(pf::JointMotion::Locked);
    joint.setYMotion(pf::JointMotion::Limited);
    joint.setZMotion(pf::JointMotion::Locked);
    joint.setAngularXMotion(pf::JointMotion::Locked);
    joint.setAngularYMotion(pf::JointMotion::Locked);
    joint.setAngularZMotion(pf::JointMotion::Locked);
    joint.setLinearLimit(key(".spring.linearLimit.limit", 0.1f));
    pf::JointDrive drive;
    drive.positionSpring = key(".spring.yDrive.positionSpring", 10.0f);
    drive.positionDamper = key(".spring.yDrive.positionDamper", 1.0f);
    drive.maximumForce = key(".spring.yDrive.maximumForce", 1000.0f);
    joint.setYDrive(drive);
}

// The ray reaches down by travel plus radius. With 0.025 m of travel and a 0.1 m radius, ground
// 0.11 m below puts the wheel centre 0.01 m below the node; with no ground within 0.125 m the
// wheel hangs at full travel and hit keeps its previous value.
void WheelData::UpdateWheel() {
    pf::Node* wheelNode = wheel.get();
    UniversalWheel* raycastWheel = uw.get();
    pf::Node* colNode = uwObject.get();
    if (!wheelNode || !raycastWheel || !colNode) return;

    const pf::Vec3 o = colNode->position();
    const pf::Vec3 u = colNode->up();
    const float suspension = raycastWheel->suspensionTravel;
    const float radius = raycastWheel->radius;
    pf::Vec3 centre = o - u * suspension;
    if (const auto ground = pf::Physics::raycast(*engine_, o, -u, suspension + radius)) {
        hit = *ground;
        centre = ground->point + u * radius;
    }
    const float travel = centre.y - o.y;

    const pf::Vec3 local = wheelNode->localPosition();
    // The local height is replaced, not added to, so nothing builds up from frame to frame.
    wheelNode->setLocalPosition({local.x, travel * wheelTravelCoef, local.z});
    const float frameTime = engine_->time().deltaTime();
    // Revolutions per minute become degrees per frame: 100 rpm over 0.02 s with a coefficient of 1
    // turns the wheel by 12 degrees. A non-finite result is dropped, as it would otherwise stay in
    // wrot for good.
    const float turned = wrot + frameTime * raycastWheel->realRPM * wheelRotationCoef * 360.0f / 60.0f;
    if (std::isfinite(turned)) wrot = wrap360(turned);
    wheelNode->setLocalRotation(pf::Quat::euler(0.0f, steer, wrot));

    if (pf::Node* armNode = arm.get()) placeArm(*armNode, travel, suspension);
}

// Turns wheel travel into an arm angle, mirrored between the sides. With the default settings, a
// suspension of 0.1 and a travel of -0.035, the ratio is 0.015 / 0.015 = 1 and a is -45, so x is
// 23.5 degrees on the left and -23.5 on the right.
void WheelData::placeArm(pf::Node& armNode, float travel, float suspension) {
    // A zero travel or arm length from the item leaves the arm at its neutral angle.
    const float span = suspension * armLength;
    const float ratio = std::fabs(span) > 1e-6f ? (travel - adjArmTravel) / span : 0.0f;
    const float a = -std::atan(ratio) * kDegPerRad * scaleArmRot;
    const float x = leftSide ? -0.3f * a - adjArmRot : 0.3f * a + adjArmRot;
    if (std::isfinite(x)) armNode.setLocalRotation(pf::Quat::euler(x, 0.0f, 0.0f));
    const pf::Vec3 local = armNode.localPosition();
    armNode.setLocalPosition({local.x, adjArmVert, local.z});
}

// A non-finite angle keeps the last one. The collider node turns at once, the visible wheel at the
// next UpdateWheel().
void WheelData::setSteerAngle(float angle) {
    if (!std::isfinite(angle)) return;
    steer = angle;
    if (pf::Node* colNode = uwObject.get()) colNode->setLocalRotation(pf::Quat::euler(0.0f, angle - 90.0f, 0.0f));
}

// Torque is proportional to the speed error within deltaSpd of the target. With target 10,
// deltaSpd 2 and maxTork 4, a wheel at 9 m/s gets 2, one at 8 or slower gets the full 4, and one
// at 12 or faster gives -4, which is halved to -2 when applied.
void WheelData::setTargetSpeed(float pedal, float maxSpeed, float deltaSpd, float maxTork, float groundSpeed) {
    UniversalWheel* raycastWheel = uw.get();
    if (!raycastWheel) return;
    const float target = pedal * maxSpeed;
    // A speed band of zero cannot scale the torque: no drive then.
    if (deltaSpd > 0.0f) {
        const float wheelSpeed =
            2.0f * std::numbers::pi_v<float> * raycastWheel->radius * raycastWheel->realRPM / 60.0f;
        const float v = std::clamp(wheelSpeed, target - deltaSpd, target + deltaSpd);
        tork = (target - v) * maxTork / deltaSpd;
    } else {
        tork = 0.0f;
    }
    if (!std::isfinite(tork)) tork = 0.0f;
    raycastWheel->axisTorque = tork < 0.0f ? tork * 0.5f : tork;
    // The brake fades in over the lowest quarter of the pedal: 0.125 gives half of maxTork and 0
    // gives all of it.
    const float brake = pedal < 0.25f ? (0.25f - pedal) * 4.0f * maxTork : 0.0f;
    raycastWheel->axisBrake = std::isfinite(brake) ? brake : 0.0f;

    const bool atRest = groundSpeed < kAtRest;
    // Both branches start from the stored base values, so repeated calls at rest do not shrink the
    // grip or raise the damping further.
    raycastWheel->sidewayFrictionCoef = atRest ? sfc / 5.0f : sfc;
    raycastWheel->sidewaySlipCoef = atRest ? ssc / 5.0f : ssc;
    raycastWheel->damping = atRest ? 2.0f * wheelDamp : wheelDamp;
}

// Sets the torque directly and leaves the brake alone; the next setTargetSpeed() overwrites it.
void WheelData::setMotorTorque(float torque) {
    if (UniversalWheel* raycastWheel = uw.get(); raycastWheel && std::isfinite(torque))
        raycastWheel->axisTorque = torque;
}

}  // namespace rcsim
