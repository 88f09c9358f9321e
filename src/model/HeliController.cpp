/*
 * Flies a model helicopter from the stick axes. start() finds the rotor nodes and the body, sets
 * the start values and loads the model's parameters; fixedUpdate() then runs the whole flight
 * model in each physics step. Its order matters: measureAir() and the cyclic mix leave values in
 * fields that thrustOf() reads, and steerDisc() yields the tilts that applyForces() turns into
 * torques. Water and rotor contacts raise the context's crash flag, which cuts thrust, steering
 * torques, rotor spin and sound.
 */
#include "model/HeliController.h"

#include "aero/Wind.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/Controller.h"

#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace rcsim {

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

float sign(float x) {
    // Gives −1, 0 or 1; zero stays zero, so lift added by sign does not appear when there is no
    // thrust.
    return static_cast<float>((x > 0) - (x < 0));
}

/// Turns node about its own axis by radians; a missing node is skipped.
void spin(const pf::Handle<pf::Node>& handle, const pf::Vec3& axis, float radians) {
    pf::Node* node = handle.get();
    if (node == nullptr) return;
    // Multiplying on the right turns the node about its own axis, on top of the turn it already
    // has.
    node->setLocalRotation(node->localRotation() * pf::Quat::angleAxis(radians * kDegreesPerRadian, axis));
}

/// v pulled back towards rest by the part of its tilt beyond limit degrees (not normalised again).
pf::Vec3 limitTilt(const pf::Vec3& v, const pf::Vec3& rest, float limit) {
    const float angle = pf::Vec3::angle(v, rest);
    if (angle <= limit || angle <= 0) return v;
    // With a limit of 10 and a tilt of 40 degrees the weight is 30 / 40 = 0.75, which leaves a
    // quarter of the way from rest, close to 10 degrees. The blend is linear, so the result is
    // slightly shorter than the input and its angle is approximate.
    return pf::Vec3::lerp(v, rest, (angle - limit) / angle);
}

pf::Handle<pf::Node> findPath(pf::Node& root, std::string_view path) {
    pf::Node* found = root.find(path);
    return found != nullptr ? found->handle() : pf::Handle<pf::Node>();
}

void findUnlessSet(pf::Handle<pf::Node>& field, pf::Node& root, std::string_view path) {
    // A handle that is already set wins over the lookup by path, so a model with other node names
    // can supply its own rotor parts.
    if (!field) field = findPath(root, path);
}

}  // namespace

// --- start ---------------------------------------------------------------------------------------

void HeliController::start() {
    Context* context = Context::getContext();
    pf::Node& own = node();
    if (context != nullptr) {
        ctx = context->handle<Context>();
        context->modelObject = own.handle();
        context->mobj = own.childCount() > 0 ? own.child(0)->handle() : pf::Handle<pf::Node>();
    }
    setColLayer(own, ModelControl::LAYER_MODEL_COLLIDER);
    if (context != nullptr) {
        ctl = context->ctl;
        context->crashFlag = 0;
    }
    heliObj = own.handle();
    pf::RigidBody* body = own.getComponent<pf::RigidBody>();
    heliBody = body != nullptr ? body->handle<pf::RigidBody>() : pf::Handle<pf::RigidBody>();
    findNodes();
    heliPos = own.localPosition();
    // Starting both positions equal makes the first measured speed come only from movement after
    // this point.
    oldPos = heliPos;
    if (body != nullptr) {
        // A fixed, equal inertia about all three axes, with the mass centred on the node's origin,
        // keeps the response to the torques in applyForces() independent of the shape of the
        // model's colliders.
        body->setInertiaTensor({0.05f, 0.05f, 0.05f});
        body->setInertiaTensorRotation(pf::Quat::identity());
        body->setCenterOfMass(pf::Vec3());
    }
    // The two disc directions are kept in world space from here on; steerDisc() relies on that.
    mainDir = own.transformDirection(mainDirParam);
    tailDir = own.transformDirection(tailDirParam);
    // These two are overwritten at each start, so values set on the component beforehand have no
    // effect.
    cyclicMix = -0.1f;
    transLiftCoef = 0.3f;
    // measureAir() divides by this speed, so zero, negative and non-finite values are replaced
    // before the first step.
    if (transLiftSpeed <= 0 || !std::isfinite(transLiftSpeed)) {
        pf::Log::warning("HeliController: transLiftSpeed must be positive; 5 m/s is used");
        transLiftSpeed = 5;
    }
    if (context == nullptr) return;
    const std::shared_ptr<GameItem> item = context->getModelGameItem(context->curModel);
    // The reload must come before setParams(), which reads the values that loadParams() produces.
    if (item && context->forceLoadParams) reloadParams(*context, *item);
    setParams(item.get());
    renderFix();
}

void HeliController::findNodes() {
    pf::Node& own = node();
    transMainRot1 = findPath(own, "body/Rotor1A/Rotor1B");
    transMainRot2 = findPath(own, "body/Rotor2A/Rotor2B");
    transTailRot1 = findPath(own, "body/Rotor3A/Rotor3B");
    findUnlessSet(rotorBlades1, own, "body/rotorBlades_mov/rotorBlades_rot");
    findUnlessSet(rotorHead1, own, "body/rotorHead_mov/rotorHead_rot");
    findUnlessSet(rotorDisk1, own, "body/rotorDisk_mov/rotorDisk_rot");
    findUnlessSet(tailBlades1, own, "body/tailBlades_mov/tailBlades_rot");
    findUnlessSet(tailDisk1, own, "body/tailDisk_mov/tailDisk_rot");
    findUnlessSet(rotorBlades2, own, "body/rotorBlades1_mov/rotorBlades1_rot");
    findUnlessSet(rotorHead2, own, "body/rotorHead1_mov/rotorHead1_rot");
    findUnlessSet(rotorDisk2, own, "body/rotorDisk1_mov/rotorDisk1_rot");
    findUnlessSet(tailBlades2, own, "body/tailBlades1_mov/tailBlades1_rot");
    findUnlessSet(tailDisk2, own, "body/tailDisk1_mov/tailDisk1_rot");
}

void HeliController::reloadParams(Context& context, GameItem& item) {
    // A model listed in the resource table gets its parameters from the shipped text; others go
    // through the context's getFile() with their product location.
    const auto shipped = context.resourceTable.find(item.productIdentifier);
    if (shipped != context.resourceTable.end()) {
        item.paramLines = context.readResourceText(shipped->second + "params");
    } else {
        item.paramLines = context.getFile(context.apath, context.webAddress, context.appID, item.productIdentifier,
                                          item.productLocation, "params.txt");
    }
    item.loadParams();
}

void HeliController::readParam(GameItem& gi, std::string_view key, int index, float& field, bool positive) {
    const float value = gi.getParamNum(GameItem::P_ERR, key, index);
    // P_ERR doubles as the default for a missing key, so a result at or below it means "not given"
    // and the field keeps its value without a log line. NaN fails this comparison and is caught by
    // the finite test below.
    if (value <= GameItem::P_ERR) return;
    if (!std::isfinite(value) || (positive && value <= 0)) {
        pf::Log::warning("HeliController: " + std::string(key) + " " + pf::TextNumbers::format(value) +
                         (positive ? " must be a positive number" : " is not a number") + "; kept " +
                         pf::TextNumbers::format(field));
        return;
    }
    field = value;
}

void HeliController::setParams(GameItem* gi) {
    if (gi == nullptr) return;
    const Context* context = ctx.get();
    // Skill levels 1 to 3 become parameter indices 0 to 2. A level of 7 is treated as 3 and gives
    // index 2; without a context level 1 is used.
    const int skill = std::clamp(context != nullptr ? context->curSkill : 1, 1, 3) - 1;
    readParam(*gi, "cyclicCoef", skill, cyclicCoef);
    readParam(*gi, "tailCoef", skill, tailCoef);
    readParam(*gi, "coningCoef", skill, coningCoef);
    readParam(*gi, "thrustCoef", skill, thrustCoef);
    readParam(*gi, "pitchCoefThrust", skill, pitchCoefThrust);
    // Must be positive because measureAir() divides by it.
    readParam(*gi, "pitchThrustSpd", skill, pitchThrustSpd, true);
    const pf::Vec3 center = gi->getParamVect(localDragPos, "dragCenter", 0);
    if (std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z)) localDragPos = center;
    // Drag is read at index 0 whatever the skill level.
    readParam(*gi, "dragCoef", 0, dragCoef);
    if (Context::debugFlag) pf::Log::debug("---setParams-------->cyclicCoef=" + pf::TextNumbers::format(cyclicCoef));
}

void HeliController::renderFix() {
    pf::RenderWorld* render = engine().module<pf::RenderWorld>();
    if (render == nullptr) return;
    try {
        // Materials whose shader name is unknown to the render world keep the shader they have. An
        // exception is logged and ends the refresh, but does not stop start().
        for (pf::MeshRenderer* renderer : node().getComponentsInChildren<pf::MeshRenderer>(true))
            for (const std::shared_ptr<pf::Material>& material : renderer->sharedMaterials())
                if (material && material->shader())
                    if (std::shared_ptr<const pf::Shader> shader = render->shaders().find(material->shaderName()))
                        material->setShader(std::move(shader));
    } catch (const std::exception& failure) {
        pf::Log::error(std::string("HeliController: shader refresh failed: ") + failure.what());
    }
}

void HeliController::setColLayer(pf::Node& node, int layer) {
    node.setLayer(layer);
    for (std::size_t i = 0; i < node.childCount(); ++i) setColLayer(*node.child(i), layer);
}

void HeliController::setTransp(pf::Node* node, float t) {
    if (node == nullptr) return;
    // Fades the direct children's materials; the node's own renderer and deeper levels are left
    // alone.
    for (std::size_t i = 0; i < node->childCount(); ++i) {
        pf::MeshRenderer* renderer = node->child(i)->getComponent<pf::MeshRenderer>();
        if (renderer == nullptr || renderer->mesh() == nullptr) continue;
        const std::shared_ptr<pf::Material> material = renderer->material();
        if (!material) continue;
        pf::Color color = material->getColor(pf::Material::kColor);
        color.a = t;
        material->setColor(pf::Material::kColor, color);
    }
}

// --- physics step --------------------------------------------------------------------------------

void HeliController::fixedUpdate() {
    Context* context = ctx.get();
    // The controller is fetched again in each step, so a change of the context's controller takes
    // effect at once.
    if (context != nullptr) ctl = context->ctl;
    Controller* hub = ctl.get();
    if (context == nullptr || !heliObj || hub == nullptr) return;
    float dt = engine().time().deltaTime();
    // measureAir() divides by the step length, so a zero or negative one is replaced.
    if (dt <= 0) dt = kDefaultStep;

    countUse(*context, dt);
    // Comes before the crash flag is read, so going under water cuts the thrust in the same step.
    checkUnderWater(*context);
    const Sticks sticks{hub->getAxis(1), hub->getAxis(2), hub->getAxis(3), hub->getAxis(4), hub->getAxis(5)};
    const bool alive = context->crashFlag <= 0;
    pf::AudioSource* sound = node().getComponent<pf::AudioSource>();
    if (!alive && sound != nullptr) sound->setMute(true);
    // After a crash the collective reads as fully down. The stick tilt is still worked out below,
    // but its torques are not applied.
    const float thr = alive ? sticks.collective : -1.0f;

    measureAir(*context, dt);
    const pf::Vec3 upL = node().inverseTransformDirection(pf::Vec3::up());
    float mx = 0, mz = 0, tz = 0;
    steerDisc(sticks, dt, mx, mz, tz);
    // Cyclic input costs lift: with aileron and elevator both at 1 the mix is −0.1 × 2 = −0.2, so
    // thrustOf() works with 80 % of the thrust coefficient.
    mix = cyclicMix * (std::abs(sticks.aileron) + std::abs(sticks.elevator));
    float p = 0;
    const float T = thrustOf(thr, p);
    if (sound != nullptr) sound->setPitch(pitchCoefAudio * (thr * thrustCoef * 0.1f) + 1);

    thrust = alive ? T : 0;
    vForce = pf::Vec3(0, thrust, 0);
    if (alive) applyForces(mx, mz, tz, upL);
    const float S = dt * kSpinPerStep;
    // With fixed pitch the rotor turns by (p + 0.6) × S, from 0.6 S at idle to 1.6 S at p = 1;
    // otherwise the speed is constant.
    const float spinAngle = fixedPithFlag == 1 ? (p + 0.1f) * S + 0.5f * S : S;
    spinRotors(alive ? spinAngle : 0);
    fadeRotors(thr, alive);
    serveFire(*context, *hub, sticks.fire);
}

void HeliController::countUse(Context& context, float dt) {
    // A model whose root node carries a ModelContext is left out of the use count.
    if (node().root().getComponent<ModelContext>() != nullptr) return;
    context.updateModelUse(dt, heliBody.get());
}

void HeliController::checkUnderWater(Context& context) {
    const bool below = node().position().y < context.groundLevel;
    // Acts on the step in which the model goes below ground level, not on those it stays there; it
    // has to come up again before another dive counts. A crash flag that is already set is kept.
    if (below && !underWater_) {
        pf::Log::info("---------------------under water");
        if (context.crashFlag == 0) context.crashFlag = 1;
    }
    underWater_ = below;
}

void HeliController::measureAir(Context& context, float dt) {
    heliPos = node().localPosition();
    // An x of exactly 999 marks "no previous position"; taking the current one gives zero speed
    // instead of a huge jump.
    if (oldPos.x == 999) oldPos = heliPos;
    // Old minus new position, so the vector points against the motion, as the air flow felt by the
    // model does. That is why the drag below is added along it without a minus sign.
    speedVect = (oldPos - heliPos) / dt;
    groundSpeed = speedVect.magnitude();
    if (context.wind) {
        speedVect = speedVect - context.wind->getWindVect(heliPos);
        airSpeed = speedVect.magnitude();
        // Drag grows linearly with air speed: at 10 m/s and a coefficient of 2 the force is 10 ×
        // 0.1 × 2 = 2. It is applied at the drag centre, so an offset from the centre of mass also
        // turns the model. Without a wind object there is no drag.
        worldDragVect = speedVect.normalized() * (airSpeed * 0.1f * dragCoef);
        worldDragPos = node().transformPoint(localDragPos);
        if (pf::RigidBody* body = heliBody.get()) body->addForceAtPosition(worldDragVect, worldDragPos);
    }
    oldPos = heliPos;
    // From here the speed is in body axes; the drag above needed it in world axes.
    speedVect = node().inverseTransformDirection(speedVect);
    speed = speedVect.magnitude();
    speedVectHor = pf::Vec3(speedVect.x, 0, speedVect.z);
    // Extra lift from horizontal speed, rising evenly up to transLiftSpeed and constant beyond. At
    // 2.5 m/s with a limit of 5 and a coefficient of 0.3 it is 0.15.
    transLift = std::min(speedVectHor.magnitude(), transLiftSpeed) / transLiftSpeed * transLiftCoef;
    // Because the vector opposes the motion, sinking gives a positive value. With a positive
    // pitchCoefThrust this adds thrust in a descent and takes some away in a climb, which damps
    // vertical movement.
    pTemp1 = std::clamp(speedVect.y, -pitchThrustSpd, pitchThrustSpd) / pitchThrustSpd * pitchCoefThrust;
}

void HeliController::steerDisc(const Sticks& sticks, float dt, float& mx, float& mz, float& tz) {
    const pf::Node& own = node();
    // The disc keeps its direction in the world while the body turns under it, so a turn of the
    // body shows up here as a tilt. Damping pulls the tilt back to zero and the stick pushes it
    // away; for a held stick it settles near 3 × cyclicCoef / cyclicDampCoef times the deflection,
    // unless the tilt limit comes first.
    pf::Vec3 m = own.inverseTransformDirection(mainDir);
    m.x = m.x - m.x * cyclicDampCoef * dt + sticks.elevator * 3 * cyclicCoef * dt;
    m.z = m.z - m.z * cyclicDampCoef * dt - sticks.aileron * 3 * cyclicCoef * dt;
    m = limitTilt(m.normalized(), mainDirParam, flybarTiltAngle);
    mainDir = own.transformDirection(m);
    mx = m.x;
    mz = m.z;

    pf::Vec3 t = own.inverseTransformDirection(tailDir);
    t.z = t.z - t.z * tailDampCoef * dt - sticks.rudder * 6 * dt;
    t = t.normalized();
    // The yaw torque uses the tilt before the limit; the limit applies to the direction carried
    // into the next step.
    tz = t.z;
    tailDir = own.transformDirection(limitTilt(t, tailDirParam, kTailTiltLimit));
}

float HeliController::thrustOf(float thr, float& p) const {
    float T = 0;
    p = 0;
    if (fixedPithFlag != 0) {
        // With the flag at 1 the stick range −1 to 1 becomes 0 to 1. Below 0.1 it counts as zero,
        // so a stick at −0.9 (p = 0.05) gives no thrust, since each term is scaled by p.
        p = (thr + fixedPithFlag) * 0.5f;
        if (p < 0.1f) p = 0;
        T = thrustCoef * (1 + mix) * p * kGravity + p * pTemp1 * kGravity;
        return T + p * transLift * sign(T) * kGravity;
    }
    // Here the stick is signed and thrust can point down. At stick 0.5, thrustCoef 2, mix −0.1,
    // pTemp1 0 and transLift 0.15 the result is (0.9 + 0.15) × kGravity; at −0.5 it is the same
    // amount negative, because the extra lift follows the sign.
    T = thr * kGravity * thrustCoef * (1 + mix) + pTemp1 * kGravity;
    return T + transLift * sign(T) * kGravity;
}

void HeliController::applyForces(float mx, float mz, float tz, const pf::Vec3& upL) {
    pf::RigidBody* body = heliBody.get();
    if (body == nullptr) return;
    body->addRelativeForce(vForce);
    // Aileron tilt gives the torque about x and elevator tilt the one about z. The upL terms
    // vanish when the model is level and, with a positive coningCoef, turn it back towards level.
    // Despite their names, hForce and rForce hold torques.
    body->addRelativeTorque(pf::Vec3(upL.z * coningCoef + mz * 20, 0, 0));
    hForce = pf::Vec3(0, 0, -10 * mx - upL.x * coningCoef);
    body->addRelativeTorque(hForce);
    rForce = pf::Vec3(0, -2 * tz * tailCoef, 0);
    body->addRelativeTorque(rForce);
}

void HeliController::spinRotors(float angle) {
    const pf::Vec3 y = pf::Vec3::up();
    const pf::Vec3 z = pf::Vec3::forward();
    // The second rotor set turns against the first, and the discs turn at 0.7 of the blade angle.
    // Parts the model does not have are skipped in spin().
    spin(transMainRot1, y, -angle);
    spin(transMainRot2, y, angle);
    spin(transTailRot1, y, angle);
    spin(rotorBlades1, y, angle);
    spin(rotorHead1, y, angle);
    spin(rotorDisk1, y, 0.7f * angle);
    spin(tailBlades1, z, angle);
    spin(tailDisk1, z, angle);
    spin(rotorBlades2, y, -angle);
    spin(rotorHead2, y, -angle);
    spin(rotorDisk2, y, -0.7f * angle);
    spin(tailBlades2, z, -angle);
    spin(tailDisk2, z, -angle);
}

void HeliController::fadeRotors(float thr, bool alive) {
    if (fixedPithFlag == 1) {
        // v runs from 0 to 2. Above 0.2, the point where p reaches 0.1 in thrustOf(), the blades
        // turn faint and the discs appear, with a falling from 0.1125 at v = 1 to 0.075 at v = 2.
        // At or below it the blades are solid and the discs invisible.
        const float v = thr + 1;
        const float a = (0.2f - 0.05f * v) * 0.75f;
        if (v > 0.2f)
            setRotorLook(0.7f * a, 1.6f * a, a, a, 0.4f * a);
        else
            setRotorLook(1, 1, 0, 0, 1);
    } else if (fixedPithFlag == 0) {
        const float a = (0.2f - 0.1f * std::abs(thr)) * 0.75f;
        setRotorLook(0.7f * a, 1.6f * a, a, a, 0.4f * a);
    }
    // Comes last so that a crash overrides the look chosen above: the stopped blades show solid
    // and the blur discs vanish.
    if (!alive) setRotorLook(1, 1, 0, 0, 1);
}

void HeliController::setRotorLook(float blades, float heads, float discs, float tailDiscs, float tailBlades) {
    setTransp(rotorBlades1.get(), blades);
    setTransp(rotorBlades2.get(), blades);
    setTransp(rotorHead1.get(), heads);
    setTransp(rotorHead2.get(), heads);
    setTransp(rotorDisk1.get(), discs);
    setTransp(rotorDisk2.get(), discs);
    setTransp(tailDisk1.get(), tailDiscs);
    setTransp(tailDisk2.get(), tailDiscs);
    setTransp(tailBlades1.get(), tailBlades);
    setTransp(tailBlades2.get(), tailBlades);
}

void HeliController::serveFire(Context& context, Controller& hub, float fireAxis) {
    if (context.fire) {
        // Both requests are cleared as they are served, so one request launches one rocket instead
        // of one in each step.
        context.fire = false;
        fire();
    }
    if (fireAxis != 1) return;
    if (Context::debugFlag) pf::Log::debug("fire axis " + pf::TextNumbers::format(fireAxis));
    hub.setAxis(5, 0);
    fire();
}

void HeliController::fire() {
    const pf::Node* templ = rocket.get();
    if (templ == nullptr) return;
    const pf::Node& own = node();
    pf::Node& copy = engine().instantiate(*templ);
    copy.setPosition(own.position());
    copy.setRotation(own.rotation());
    // The copy is switched on explicitly, which lets the rocket template itself stay inactive in
    // the scene.
    copy.setActive(true);
    if (Context::debugFlag) pf::Log::debug("==fire========");
    if (pf::Collider* shot = copy.getComponentInChildren<pf::Collider>())
        for (pf::Node* tagged : engine().findAllWithTag("tag1"))
            if (pf::Collider* other = tagged->getComponent<pf::Collider>()) pf::Physics::ignoreCollision(*shot, *other);
    if (pf::RigidBody* body = copy.getComponent<pf::RigidBody>())
        body->setVelocity(own.transformDirection(pf::Vec3(15, 2, 0)));
}

// --- contacts ------------------------------------------------------------------------------------

void HeliController::onCollisionStay(const pf::Collision& collision) {
    Context* context = ctx.get();
    if (context == nullptr || context->crashFlag > 0 || collision.contacts.empty()) return;
    // Only the first contact point is examined, and it counts when the model's own collider there
    // is named as a main rotor. Such a contact is a crash on the floor, or on anything while
    // crashTest is on.
    const pf::ContactPoint& first = collision.contacts.front();
    if (first.thisCollider == nullptr) return;
    const std::string& own = first.thisCollider->node().name();
    if (own != "mainrotor" && own != "mainrotor1") return;
    const bool floor = first.otherCollider != nullptr && first.otherCollider->node().name() == "FloorCube";
    if (floor || context->crashTest) context->crashFlag = 1;
}

void HeliController::remapHandles(pf::HandleRemap& remap) {
    // Covers the body, the rotor parts and the rocket template. The context and controller handles
    // are not listed, as start() takes them from the current context.
    remap(heliObj, heliBody, transMainRot1, transMainRot2, transTailRot1, rotorBlades1, rotorDisk1, rotorHead1,
          tailDisk1, tailBlades1, rotorBlades2, rotorDisk2, rotorHead2, tailDisk2, tailBlades2, rocket);
}

}  // namespace rcsim
