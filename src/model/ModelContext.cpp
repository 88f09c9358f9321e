/*
 * Sets up a model's physics body and drawing from its catalogue item and, for models of the car
 * type, runs a four-wheel drive on top. Awake loads the parameters and copies them to the body, so
 * later work relies on the handles it stores. The physics step reads the hub's axes and turns them
 * into wheel angles, wheel torques and anti-roll forces; the frame step counts use time, moves the
 * wheels' visuals along and derives the engine sound from the pedal stored by the last physics
 * step. carComplete links the two: 0 before the wheels are built, 1 once they are usable, negative
 * after a failure.
 */
#include "model/ModelContext.h"

#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "core/GameContext.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "radio/Controller.h"

#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace rcsim {

namespace {

constexpr std::string_view kFModel = "fmodel";
constexpr std::string_view kPropCollider = "prop1";
constexpr int kRudderAxis = 4;
constexpr int kThrottleAxis = 3;

// Visits the node itself first, then its subtree depth first. The child count is read again on
// each turn, but a visitor should still leave the hierarchy alone, since children are reached by
// index.
void forEachNode(pf::Node& node, const std::function<void(pf::Node&)>& visit) {
    visit(node);
    for (std::size_t c = 0; c < node.childCount(); ++c) forEachNode(*node.child(c), visit);
}

/// A parameter counts only when the item has it (above P_ERR).
bool given(float value) {
    // NaN also counts as not given, because a comparison with NaN is false.
    return value > GameItem::P_ERR;
}

// A vector counts only as a whole: one absent component makes the caller keep its old value for
// all three.
bool given(const pf::Vec3& value) {
    return given(value.x) && given(value.y) && given(value.z);
}

bool namedProp(const pf::Collider* collider) {
    return collider != nullptr && collider->node().name() == kPropCollider;
}

}  // namespace

// --- creation and start ------------------------------------------------------------------------------

void ModelContext::awake() {
    // Without a context, setup stops before anything is stored, so ctx stays as it was; start()
    // tests it for that reason.
    Context* context = Context::getContext();
    if (context == nullptr) {
        pf::Log::warning("ModelContext: no application context, " + node().name() + " is not set up");
        return;
    }
    ctx = context->handle<Context>();
    // Clears the crash of a previous model; onCollisionStay ignores contacts while the flag is not
    // 0.
    context->crashFlag = 0;
    context->modelObject = node().handle();

    // Written as a negated test so that NaN and infinity fail along with zero and negatives. The
    // value is a divisor here and again in carInit.
    if (!(std::isfinite(physicsFPS) && physicsFPS > 0)) {
        pf::Log::warning("ModelContext: physicsFPS " + pf::TextNumbers::format(physicsFPS) + " refused, " +
                         pf::TextNumbers::format(kDefaultPhysicsFPS) + " used");
        physicsFPS = kDefaultPhysicsFPS;
    }
    // Sets the step of the whole engine, not just of this model: 100 steps per second give 0.01 s.
    engine().time().setFixedDeltaTime(1 / physicsFPS);

    context->curItem = context->getModelGameItem(context->curModel);
    GameItem* item = context->curItem.get();
    // The text must be in paramLines before loadParams parses it, and both must precede setParams,
    // which reads the parsed values. An item listed in resourceTable takes its text from there,
    // any other through getFile.
    if (item != nullptr && context->forceLoadParams) {
        const auto shipped = context->resourceTable.find(item->productIdentifier);
        if (shipped != context->resourceTable.end())
            item->paramLines = context->readResourceText(shipped->second + "params");
        else
            item->paramLines = context->getFile(context->apath, context->webAddress, context->appID,
                                                item->productIdentifier, item->productLocation, "params.txt");
        item->loadParams();
    }
    setParams(item);

    pf::RigidBody* own = node().getComponent<pf::RigidBody>();
    body = own != nullptr ? own->handle<pf::RigidBody>() : pf::Handle<pf::RigidBody>();
    pf::Node* fmodel = node().findRecursive(kFModel);
    context->mobj = fmodel != nullptr ? fmodel->handle() : pf::Handle<pf::Node>();
    // Comes after setParams so that the body gets the item's values; with no item, the fields'
    // present values are used.
    if (own != nullptr) {
        own->setCenterOfMass(CG);
        own->setMass(mass);
        own->setInertiaTensor(inertiaTensor);
        own->setInertiaTensorRotation(pf::Quat::identity());
    }
    // false switches the renderers off here, see hideGO. A model without this node passes null,
    // which is accepted.
    hideGO(false, fmodel);
    recalcBounds(node());
    renderFix();
}

void ModelContext::start() {
    if (!ctx) return;  // never set up
    pf::RigidBody* own = body.get();
    // Gives the model an initial 1 m/s upwards; a kinematic body is left alone.
    if (own != nullptr && !own->isKinematic()) own->setVelocity({0, 1, 0});
    if (Context::debugFlag) pf::Log::debug("model context start");
}

// Skill counts from 1, and 1 also stands in when there is no context, so index 0 of the item
// values is then read.
int ModelContext::skillIndex() const {
    const Context* context = ctx.get();
    return context != nullptr ? context->curSkill : 1;
}

// Overrides a field only when the item has an acceptable value, so absent or refused ones leave
// the earlier value. Skill 1 reads index 0, skill 2 index 1; waterCoef is the exception and is
// read at index 0 for each skill.
void ModelContext::setParams(GameItem* gi) {
    if (gi == nullptr) return;
    const int level = skillIndex() - 1;
    const float m = gi->getParamNum("mass", level);
    // A body mass must be positive. The else branch then separates a bad value, which is logged,
    // from an absent one, which is normal and silent.
    if (given(m) && m > 0) {
        mass = m;
    } else if (given(m)) {
        pf::Log::warning("ModelContext: mass " + pf::TextNumbers::format(m) + " of " + gi->title + " refused");
    }
    const pf::Vec3 cg = gi->getParamVect(GameItem::vErr, "CG", level);
    if (given(cg)) CG = cg;
    const pf::Vec3 inertia = gi->getParamVect(GameItem::vErr, "inertiaTensor", level);
    // Zero components pass; a single negative one refuses the whole vector.
    if (given(inertia) && inertia.x >= 0 && inertia.y >= 0 && inertia.z >= 0) {
        inertiaTensor = inertia;
    } else if (given(inertia)) {
        pf::Log::warning("ModelContext: negative inertiaTensor of " + gi->title + " refused");
    }
    const float water = gi->getParamNum("waterCoef", 0);
    if (given(water)) waterCoef = water;
}

// --- drawing -----------------------------------------------------------------------------------------

void ModelContext::hideGO(bool hide, pf::Node* go) {
    // The flag is handed straight to setEnabled: false stops the drawing of the whole subtree,
    // true resumes it. Callers that want the model hidden pass false.
    if (go == nullptr) return;
    forEachNode(*go, [hide](pf::Node& n) {
        for (pf::MeshRenderer* renderer : n.getComponents<pf::MeshRenderer>()) renderer->setEnabled(hide);
    });
}

void ModelContext::hideFModel(bool hide) {
    // Looks at direct children only, unlike the recursive search in awake, but handles each child
    // of that name rather than the first found.
    for (std::size_t c = 0; c < node().childCount(); ++c) {
        pf::Node* child = node().child(c);
        if (child->name() == kFModel) hideGO(hide, child);
    }
}

void ModelContext::recalcBounds(pf::Node& go) {
    forEachNode(go, [](pf::Node& n) {
        if (const auto* filter = n.getComponent<pf::MeshFilter>(); filter != nullptr && filter->sharedMesh())
            filter->sharedMesh()->recalculateBounds();
    });
}

// Looks each material's shader up by name in the render world and assigns the registered one; a
// name that is not found leaves the material as it is. An exception ends the walk and is logged,
// so materials already visited keep their new shader and setup goes on.
void ModelContext::renderFix() {
    pf::RenderWorld* render = engine().module<pf::RenderWorld>();
    if (render == nullptr) return;
    try {
        forEachNode(node(), [render](pf::Node& n) {
            for (pf::MeshRenderer* renderer : n.getComponents<pf::MeshRenderer>())
                for (const std::shared_ptr<pf::Material>& material : renderer->sharedMaterials())
                    if (material && material->shader())
                        if (std::shared_ptr<const pf::Shader> shader = render->shaders().find(material->shaderName()))
                            material->setShader(std::move(shader));
        });
    } catch (const std::exception& failure) {
        pf::Log::error(std::string("ModelContext renderFix: ") + failure.what());
    }
}

// --- frame and physics step --------------------------------------------------------------------------

void ModelContext::update() {
    Context* context = Context::getContext();
    // The handle is refreshed each frame, so the physics step and the collision handler follow a
    // changed or vanished context.
    ctx = context != nullptr ? context->handle<Context>() : pf::Handle<Context>();
    pf::RigidBody* own = body.get();
    // With no input hub or with a kinematic body the frame does nothing more: no wind, no use
    // time, no wheel or sound update.
    if (context == nullptr || !context->ctl || (own != nullptr && own->isKinematic())) return;
    wind = context->wind;
    // Runs once, on the first frame that passes the test above, and switches the renderers off
    // again.
    if (++i == 1) hideFModel(false);
    // The use time of a stock model is counted here alone, once a frame, for the context's current model.
    if (context->modelObject.get() == &node()) context->updateModelUse(engine().time().deltaTime(), own);
    if (mType == ModelControl::M_CAR) carUpdate();
}

void ModelContext::fixedUpdate() {
    if (mType == ModelControl::M_CAR) carFixedUpdate();
}

void ModelContext::onCollisionStay(const pf::Collision& collision) {
    Context* context = ctx.get();
    if (context == nullptr || context->crashFlag != 0) return;
    for (const pf::ContactPoint& contact : collision.contacts) {
        // The named collider may be on either side of the contact, so both are tested. One such
        // contact is enough, and the flag then blocks further checks until it is reset.
        if (namedProp(contact.thisCollider) || namedProp(contact.otherCollider)) {
            context->crashFlag = 1;
            return;
        }
    }
}

// --- car drive ---------------------------------------------------------------------------------------

void ModelContext::initRig(std::optional<WheelData>& rig, const char* name, const char* prefixKey, float failCode) {
    // The item may name the wheel's nodes through a prefix; without an item the prefix is "Wheel".
    const std::string prefix = myGA ? myGA->getParamVal("Wheel", prefixKey, 0) : std::string("Wheel");
    rig.emplace(engine(), name, prefix, myGA, &node().root());
    // Only a failure writes carComplete, so a later success cannot cover an earlier failure. If
    // several wheels fail, the code of the last one remains.
    if (rig->init() < 0) carComplete = failCode;
}

void ModelContext::carInit() {
    // Set to success first, as initRig can only lower it. Being non-zero afterwards, it also keeps
    // carFixedUpdate from running this again, even after a failure.
    carComplete = 1;
    initRig(LFWheel, "LFWheel", "LFname", -1);
    initRig(LBWheel, "LBWheel", "LBname", -2);
    initRig(RFWheel, "RFWheel", "RFname", -3);
    initRig(RBWheel, "RBWheel", "RBname", -4);

    pf::Node* cgNode = node().findRecursive("CG");
    cgo = cgNode != nullptr ? cgNode->handle() : pf::Handle<pf::Node>();
    pf::RigidBody* own = body.get();
    if (own != nullptr) {
        if (cgNode != nullptr) own->setCenterOfMass(cgNode->position() - node().position() + CG);
        own->setInertiaTensor(inertiaTensor);
    }
    pf::Collider* collider = node().getComponent<pf::Collider>();
    ownCollider_ = collider != nullptr ? collider->handle<pf::Collider>() : pf::Handle<pf::Collider>();
    pf::AudioSource* source = node().getComponent<pf::AudioSource>();
    sound_ = source != nullptr ? source->handle<pf::AudioSource>() : pf::Handle<pf::AudioSource>();
    readCarKeys();
    // Must follow readCarKeys so that item values and defaults are scaled alike, and must run
    // once, since it multiplies in place. The factor is 1 at 100 steps per second; at 50 it is 2,
    // doubling torque and bar forces.
    const float stepScale = 100 / physicsFPS;
    maxTork *= stepScale;
    fRollBarForce *= stepScale;
    bRollBarForce *= stepScale;
    const int skill = skillIndex();
    // Lower skills steer less: 30 degrees become 12 at skill 1 and 21 at skill 2. extraSteerAngle
    // is not reduced.
    if (skill == 1) steerAngle *= 0.4f;
    if (skill == 2) steerAngle *= 0.7f;
}

void ModelContext::readCarKeys() {
    if (!myGA) return;
    const std::pair<const char*, float*> keys[] = {
        {"steerAngle", &steerAngle},
        {"extraSteerAngle", &extraSteerAngle},
        {"maxTork", &maxTork},
        {"maxSpeed", &maxSpeed},
        {"deltaSpeed", &deltaSpeed},
        {"steerDiff", &steerDiff},
        {"fRollBarForce", &fRollBarForce},
        {"bRollBarForce", &bRollBarForce},
        {"fDrive", &fDrive},
        {"bDrive", &bDrive},
    };
    // Reads index 0 whatever the skill; absent keys keep the field's value.
    for (const auto& [key, field] : keys) {
        const float value = myGA->getParamNum(key, 0);
        if (given(value)) *field = value;
    }
}

void ModelContext::carFixedUpdate() {
    // The wheels are built on the first physics step, not in awake. After a failure the step
    // returns below, before any wheel is used.
    if (carComplete == 0) carInit();
    Context* context = ctx.get();
    const Controller* hub = context != nullptr ? context->ctl.get() : nullptr;
    if (carComplete < 0 || hub == nullptr) return;

    steer = hub->getAxis(kRudderAxis);
    // The wheel on the inside of the turn gets the larger angle. With steer 0.5, steerAngle 20 and
    // extraSteerAngle 4, the inner wheel turns 12 degrees and the outer 10; for positive steer the
    // right wheel is the inner one.
    const float inner = steer * (steerAngle + extraSteerAngle);
    const float outer = steer * steerAngle;
    RFWheel->setSteerAngle(steer >= 0 ? inner : outer);
    LFWheel->setSteerAngle(steer >= 0 ? outer : inner);

    pf::RigidBody* own = body.get();
    // steer and groundSpeed must be set before setTorque, which reads both fields.
    groundSpeed = own != nullptr ? own->velocity().magnitude() : 0;
    setTorque(fDrive, bDrive);
    antiRollBar(*LFWheel, *RFWheel, fRollBarForce);
    antiRollBar(*LBWheel, *RBWheel, bRollBarForce);

    const pf::Node* probe = context->mobj.get();
    if (context->mType != ModelControl::M_CAR || probe == nullptr) return;
    // Casts straight down in world axes, whatever the car's tilt. With no hit, watObject keeps the
    // node found earlier.
    const std::optional<pf::RaycastHit> hit = pf::Physics::raycast(engine(), probe->position(), {0, -1, 0});
    if (hit && context->gx) context->gx->watObject = hit->node;
}

// Shares the drive between the wheels, with the coefficients weighting the axles. The pedal is
// kept in a field because carUpdate derives the sound from it.
void ModelContext::setTorque(float frontCoef, float backCoef) {
    const Context* context = ctx.get();
    const Controller* hub = context != nullptr ? context->ctl.get() : nullptr;
    pedal = hub != nullptr ? hub->getAxis(kThrottleAxis) : -1;
    // After a crash the pedal is held at its lowest position, which makes p 0 and lets the engine
    // sound fall silent.
    if (context != nullptr && context->crashFlag > 0) pedal = -1;
    // Steering shifts torque to one side: steer 0.5 with steerDiff 0.4 gives left 1.2 and right
    // 0.8. The floor at 0 keeps a large steerDiff from reversing a side.
    const float s = std::clamp(steer, -1.0f, 1.0f) * steerDiff;
    const float left = std::max(1 + s, 0.0f);
    const float right = std::max(1 - s, 0.0f);
    // Maps the axis from -1..1 to 0..1, so a centred stick means half throttle.
    const float p = (pedal + 1) / 2;
    LFWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, left * maxTork * frontCoef, groundSpeed);
    RFWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, right * maxTork * frontCoef, groundSpeed);
    LBWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, left * maxTork * backCoef, groundSpeed);
    RBWheel->setTargetSpeed(p, maxSpeed, deltaSpeed, right * maxTork * backCoef, groundSpeed);
}

// Couples the two wheels of an axle: the difference in their suspension travel becomes a pair of
// opposite forces on the body, which resists roll. Travel 0.2 on the left and 0.7 on the right
// with AntiRoll 1000 give a force of -500, so the body is pushed up at the left and down at the
// right.
void ModelContext::antiRollBar(WheelData& WheelL, WheelData& WheelR, float AntiRoll) {
    pf::RigidBody* own = body.get();
    if (own == nullptr || !ownCollider_) return;
    struct Side {
        UniversalWheel* wheel = nullptr;
        pf::Node* wheelNode = nullptr;
        bool contact = false;
        bool measured = true;  ///< false: a wheel without suspension travel, no bar force
        float travel = 1;      ///< 1 hanging free .. 0 fully compressed
    };
    const auto measure = [](WheelData& rig) {
        Side side{rig.getCol(), rig.uwObject.get()};
        if (side.wheel == nullptr || side.wheelNode == nullptr) return side;
        pf::RaycastHit hit;
        side.contact = side.wheel->GetGroundHit(hit);
        // A wheel in the air keeps travel 1, fully extended, so the grounded wheel opposite still
        // gets its bar force.
        if (!side.contact) return side;
        const float downTravel = side.wheel->suspensionTravel;
        const float h = side.wheelNode->inverseTransformPoint(hit.point).y;
        side.measured = downTravel > 0;
        // The contact point lies below the wheel node, so h is negative. With h -0.5, radius 0.4
        // and suspension travel 0.2, the result is 0.5, half compressed.
        if (side.measured) side.travel = (-h - side.wheel->radius) / downTravel;
        return side;
    };
    const Side left = measure(WheelL);
    const Side right = measure(WheelR);
    float force = left.measured && right.measured ? (left.travel - right.travel) * AntiRoll : 0;
    if (!std::isfinite(force)) force = 0;
    // Only wheels on the ground pass force to the body. Contact also implies that wheelNode is
    // set, since measure returns without contact when it is null.
    if (left.contact) own->addForceAtPosition(left.wheelNode->up() * -force, left.wheelNode->position());
    if (right.contact) own->addForceAtPosition(right.wheelNode->up() * force, right.wheelNode->position());
}

void ModelContext::carUpdate() {
    // Until carInit has succeeded the wheel optionals may be empty, and the loop below
    // dereferences them unchecked.
    if (carComplete < 1) return;
    for (std::optional<WheelData>* rig : {&LFWheel, &LBWheel, &RFWheel, &RBWheel}) (*rig)->UpdateWheel();
    pf::AudioSource* sound = sound_.get();
    if (sound == nullptr) return;
    pitchCoefMax = 0.6f;
    pitchCoefMin = 0.2f;
    const float throttle = (pedal + 1) / 2;
    // Pitch runs from 0.2 at no throttle to 0.8 at full; the sound is muted up to 5 percent
    // throttle.
    sound->setPitch(pitchCoefMin + pitchCoefMax * throttle);
    sound->setMute(throttle <= 0.05f);
}

void ModelContext::remapHandles(pf::HandleRemap& remap) {
    remap(body, cgo, ownCollider_, sound_);
    // Before carInit the rigs are empty and have no handles to remap.
    for (std::optional<WheelData>* rig : {&LFWheel, &LBWheel, &RFWheel, &RBWheel})
        if (*rig) remap((*rig)->wheel, (*rig)->arm, (*rig)->springGO, (*rig)->springJT, (*rig)->uw, (*rig)->uwObject);
}

}  // namespace rcsim
