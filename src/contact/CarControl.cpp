/*
 * Turns the rudder and throttle channels into steering angles, drive torques and anti-roll forces
 * for four wheel rigs. Set-up runs inside the physics step, because it needs the owning model, and
 * nothing drives until it has completed. Within a step the order matters: steering stores the
 * steer value and the body's speed is measured before the torque split reads both. The frame step
 * only follows, taking the engine sound from the pedal value the last physics step left.
 */
#include "contact/CarControl.h"

#include "contact/UniversalWheel.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "radio/Controller.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace rcsim {

namespace {

constexpr int kThrottleAxis = 3;
constexpr int kRudderAxis = 4;
// Lies outside the -1..1 throttle range, so it cannot be mistaken for a stored throttle.
constexpr float kFirstStep = -2.0f;    ///< pedal1 before the first step
constexpr float kTorqueRate = 100.0f;  ///< the torque and roll keys are meant at this step rate
constexpr float kAudibleThrottle = 0.05f;

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

bool isFinite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Share of full compression a wheel in contact stands at, from its last hit; 1 without contact; none
/// when the wheel's extension is 0 (the pair then pushes nothing).
std::optional<float> rollFraction(const WheelDataNew& rig) {
    const UniversalWheel* raycastWheel = rig.uw.get();
    const pf::Node* colNode = rig.uwObject.get();
    if (raycastWheel == nullptr || colNode == nullptr || !raycastWheel->contact) return 1.0f;
    // Guards the division below against a travel of practically zero.
    if (std::fabs(raycastWheel->wheelDownTravel) < 1e-6f) return std::nullopt;
    const float y = colNode->inverseTransformPoint(raycastWheel->hit.point).y;
    // Measured down from the wheel node: with radius 0.03, travel 0.05 and the hit at y = -0.05
    // the result is (0.05 - 0.03) / 0.05 = 0.4. The value grows as the wheel hangs lower, which is
    // why a wheel without contact counts as 1.
    return (-y - raycastWheel->radius) / raycastWheel->wheelDownTravel;
}

// Also requires the wheel's node, since antiRoll dereferences it after this test.
bool inContact(const WheelDataNew& rig) {
    const UniversalWheel* raycastWheel = rig.uw.get();
    return raycastWheel != nullptr && raycastWheel->contact && rig.uwObject.get() != nullptr;
}

}  // namespace

ModelControl* CarControl::mctx() const {
    return mctx_.get();
}

void CarControl::setMctx(ModelControl* mctx) {
    mctx_ = pf::Handle<ModelControl>(mctx);
}

void CarControl::remapHandles(pf::HandleRemap& remap) {
    remap(mctx_, ownBody_);
    // The rigs are empty until initRigs has filled them.
    for (auto* rig : {&LFWheel, &LBWheel, &RFWheel, &RBWheel})
        if (*rig) (*rig)->remapHandles(remap);
}

void CarControl::fixedUpdate() {
    physicsStep();
}

void CarControl::update() {
    frameStep();
}

// --- set-up -------------------------------------------------------------------------------------

void CarControl::carInit(ModelControl& owner) {
    try {
        if (pr_ != nullptr) {
            mass = finiteOr(pr_->getParamNum(mass, "mass"), mass);
            // vErr is passed as the default and so marks an absent key; the built-in value then
            // stays, as it does for a non-finite one.
            const pf::Vec3 cg = pr_->getParamVect(ParamsRecord::vErr, "CG", 0);
            if (cg != ParamsRecord::vErr && isFinite(cg)) CG = cg;
            const pf::Vec3 inertia = pr_->getParamVect(ParamsRecord::vErr, "inertiaTensor", 0);
            if (inertia != ParamsRecord::vErr && isFinite(inertia)) inertiaTensor = inertia;
        }
        // Needs the mass read above, which each rig receives on construction.
        initRigs(owner);
        if (carComplete < 0.0f) return;
        readKeys();
        if (physicsFPS > 0.0f) {
            // With the default 120 steps per second the rate is 100 / 120 = 0.83, so a torque of
            // 100 becomes 83.3 and a roll force of 15 becomes 12.5. The fields are scaled in
            // place, so this must follow readKeys and must not be repeated on values already
            // scaled.
            const float rate = kTorqueRate / physicsFPS;
            maxTork *= rate;
            fRollBarForce *= rate;
            bRollBarForce *= rate;
        }
        // Skill 1 cuts 45 degrees to 18 and skill 2 to 31.5; the extra angle of the inner wheel is
        // not reduced.
        if (owner.curSkill == 1) steerAngle *= 0.4f;
        if (owner.curSkill == 2) steerAngle *= 0.7f;
        if (auto* body = node().getComponent<pf::RigidBody>()) ownBody_ = body->handle<pf::RigidBody>();
        carComplete = 1.0f;  // only a complete rig drives
    } catch (const std::exception& error) {
        pf::Log::error(std::string("car init exception=") + error.what());
    }
}

void CarControl::initRigs(ModelControl& owner) {
    // Wheel name and prefix come from the same key, requested with 0 and 1.
    const auto rig = [&](const char* key, bool left) {
        const std::string wheelName = pr_ != nullptr ? pr_->getParamVal("Wheel", key, 0) : "Wheel";
        const std::string prefix = pr_ != nullptr ? pr_->getParamVal("", key, 1) : "";
        return WheelDataNew(left, wheelName, prefix, &owner, pr_, mass);
    };
    LFWheel = rig("LFname", true);
    LBWheel = rig("LBname", true);
    RFWheel = rig("RFname", false);
    RBWheel = rig("RBname", false);
    float code = 0.0f;
    const float codes[] = {-1.0f, -2.0f, -3.0f, -4.0f};
    int i = 0;
    for (auto* wheel : {&LFWheel, &LBWheel, &RFWheel, &RBWheel}) {
        // Every rig is initialised even after a failure, and a later failure overwrites the code:
        // if LB and RB both fail, the result is -4.
        if ((*wheel)->init() < 0.0f) code = codes[i];
        ++i;
    }
    if (code < 0.0f) carComplete = code;
}

void CarControl::readKeys() {
    if (pr_ == nullptr) return;
    // The current field value doubles as the default, so an absent or non-finite key changes
    // nothing.
    const auto read = [&](float& field, const char* key) { field = finiteOr(pr_->getParamNum(field, key), field); };
    read(steerAngle, "steerAngle");
    read(extraSteerAngle, "extraSteerAngle");
    read(maxTork, "maxTork");
    read(maxSpeed, "maxSpeed");
    read(deltaSpeed, "deltaSpeed");
    read(steerDiff, "steerDiff");
    read(fRollBarForce, "fRollBarForce");
    read(bRollBarForce, "bRollBarForce");
    read(fDrive, "fDrive");
    read(bDrive, "bDrive");
    if (!(deltaSpeed > 0.0f)) deltaSpeed = kDefaultDeltaSpeed;  // the speed controllers divide by it
}

// --- physics step -------------------------------------------------------------------------------

void CarControl::physicsStep() {
    ModelControl* owner = mctx_.get();
    if (owner == nullptr) return;
    if (carComplete == 0.0f) carInit(*owner);
    const Controller* hub = owner->ctl.get();
    // Covers a set-up that threw (still 0) as well as one that failed (negative).
    if (carComplete <= 0.0f || hub == nullptr) return;
    pf::RigidBody* body = owner->body.get();
    if (owner->transCarEngine > 0.0f && body != nullptr) setMassProperties(*body);
    steerWheels(finiteOr(hub->getAxis(kRudderAxis), 0.0f), owner->transGearConv != 0.0f);
    // Speed is read from the body on this node, while mass and roll forces go to the owner's body.
    const pf::RigidBody* own = ownBody_.get();
    groundSpeed = own != nullptr ? finiteOr(own->velocity().magnitude(), 0.0f) : 0.0f;
    // An unreadable throttle counts as -1, which is idle, not as centre, which would be half
    // throttle.
    setTorque(*owner, finiteOr(hub->getAxis(kThrottleAxis), -1.0f));
    // Steering and torque work without the owner's body; only the anti-roll forces need it.
    if (body == nullptr) return;
    antiRoll(*LFWheel, *RFWheel, fRollBarForce, *body);
    antiRoll(*LBWheel, *RBWheel, bRollBarForce, *body);
}

void CarControl::setMassProperties(pf::RigidBody& body) const {
    body.setCenterOfMass(CG);
    body.setMass(mass);
    body.setInertiaTensor(inertiaTensor);
    body.setDrag(0.0f);
    body.setAngularDrag(0.0f);
}

void CarControl::steerWheels(float rudder, bool gearOut) {
    // With the gear in, the wheels stand straight and the torque split in setTorque vanishes too,
    // as it reads this field.
    steer = gearOut ? rudder : 0.0f;
    // With 45 and 10 degrees, full right rudder gives the left wheel 45 and the right one 55; half
    // left rudder gives the left wheel -27.5 and the right one -22.5.
    const float inner = steer * (steerAngle + extraSteerAngle);
    const float outer = steer * steerAngle;
    // The inner wheel of the turn takes the larger angle: the right one in a right turn.
    LFWheel->setSteerAngle(steer >= 0.0f ? outer : inner);
    RFWheel->setSteerAngle(steer >= 0.0f ? inner : outer);
}

void CarControl::setTorque(ModelControl& owner, float throttle) {
    pedal = throttle;
    // The first throttle value is remembered as the resting one. Later steps compare with it
    // exactly, so coming back to that very value idles the car again.
    if (pedal1 == kFirstStep) {
        pedal1 = pedal;
    } else if (pedal == pedal1) {
        pedal = -1.0f;  // idle until the throttle leaves its first-step value
    }
    // Comes after the comparison so that a crash overrides any throttle without altering the
    // remembered value.
    if (owner.modelCrashFlag > 0.0f) pedal = -1.0f;
    // At steer 0.5 and steerDiff 0.9 the shift is 0.45: the left wheels get 1.45 and the right
    // ones 0.55 of the torque. The floor of 0 keeps a steerDiff above 1 from reversing the inner
    // wheels.
    const float s = std::clamp(steer, -1.0f, 1.0f) * steerDiff;
    const float left = std::max(1.0f + s, 0.0f);
    const float right = std::max(1.0f - s, 0.0f);
    // Maps -1..1 to 0..1, so a centred stick asks for half throttle.
    const float p = (pedal + 1.0f) / 2.0f;
    if (owner.transCarEngine == 1.0f) owner.rpm = p;
    // All four wheels share the target and ground speed; only the torque differs, by axle share
    // and by side.
    LFWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, fDrive * maxTork * left, groundSpeed);
    RFWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, fDrive * maxTork * right, groundSpeed);
    LBWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, bDrive * maxTork * left, groundSpeed);
    RBWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, bDrive * maxTork * right, groundSpeed);
}

// Pushes the body down at the wheel that hangs lower and up at the other. With fractions 0.8 left
// and 0.3 right and a force of 12.5, f is 6.25: down on the left, up on the right. Two wheels in
// the air cancel to 0, and with one in the air only the grounded side is pushed.
void CarControl::antiRoll(WheelDataNew& left, WheelDataNew& right, float force, pf::RigidBody& body) const {
    const std::optional<float> fLeft = rollFraction(left);
    const std::optional<float> fRight = rollFraction(right);
    if (!fLeft || !fRight) return;
    const float f = (*fLeft - *fRight) * force;
    if (!std::isfinite(f) || f == 0.0f) return;
    if (inContact(left)) {
        const pf::Node& node = *left.uwObject.get();
        const pf::Vec3 push = node.up() * -f;
        if (isFinite(push)) body.addForceAtPosition(push, node.position());
    }
    if (inContact(right)) {
        const pf::Node& node = *right.uwObject.get();
        const pf::Vec3 push = node.up() * f;
        if (isFinite(push)) body.addForceAtPosition(push, node.position());
    }
}

// --- frame --------------------------------------------------------------------------------------

void CarControl::frameStep() {
    // Past this test the pedal has been set by a physics step or is still at its initial value.
    if (carComplete < 1.0f) return;
    for (auto* rig : {&LFWheel, &LBWheel, &RFWheel, &RBWheel})
        if (*rig) (*rig)->UpdateWheel();
    auto* source = node().getComponent<pf::AudioSource>();
    if (source == nullptr) return;
    pitchCoefMax = 0.6f;
    pitchCoefMin = 0.2f;
    const float p = (pedal + 1.0f) / 2.0f;
    // Pitch runs from 0.2 at idle to 0.8 at full throttle.
    source->setPitch(pitchCoefMin + pitchCoefMax * p);
    // Silent up to p = 0.05, which is a pedal of -0.9.
    source->setMute(!(p > kAudibleThrottle));
}

}  // namespace rcsim
