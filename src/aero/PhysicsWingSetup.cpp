// The set-up of a lifting surface (PhysicsWing): parameter reading, prop-wash
// binding, the start-up (float, jointed axis, wheel rig, mesh measures and
// airfoil), the per-frame collision spheres and wheel visuals, and the wheel's
// per-step settings.

#include "aero/PhysicsProp.h"
#include "aero/PhysicsWing.h"
#include "contact/BuoyancyForce.h"
#include "contact/UniversalWheel.h"
#include "contact/WheelSphereMaterial.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/res/PhysicsMaterialData.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rcsim {

namespace {

constexpr float kWheelSphereShare = 1.1f;    ///< wheel collision sphere radius over the wheel radius
constexpr float kWheelMass = 0.01f;          ///< kg
// Also the speed at which the spring reaches its stiffest rate and the damping reaches zero; see
// updateWheelForces.
constexpr float kFullSpeed = 5;              ///< m/s where the wheel reaches its rolling settings
constexpr float kThrottleWindow = 0.4f;      ///< throttle over which the friction falls to its rolling value
constexpr float kBrakeScale = 100;           ///< applied brake per unit of wheelBraking
// Placeholder values written by setWheelParams; the first updateWheelForces that gets past its
// checks replaces them.
constexpr float kForwardFriction = 0.3f;     ///< forward friction and slip until the first step
constexpr float kSidewayFriction = 1.0123f;  ///< sideways friction until the first step
constexpr float kRollingSidewayFriction = 1.01456f;
constexpr float kStandingFriction = 0.4f;  ///< forward friction at rest, falling to half at full speed
constexpr float kMaxWaterJets = 64;        ///< more jets than this in a file are taken as this many

// Looks one level down only and returns the first match, unlike the ModelControl::findChild
// lookups used for the deeper names.
pf::Node* directChild(pf::Node& node, std::string_view name) {
    for (std::size_t index = 0; index < node.childCount(); ++index) {
        pf::Node* child = node.child(index);
        if (child != nullptr && child->name() == name) return child;
    }
    return nullptr;
}

// Accepts null so that calls can be nested: a missing level anywhere in the chain comes out as
// null at the end.
pf::Node* firstChild(pf::Node* node) {
    return node != nullptr && node->childCount() > 0 ? node->child(0) : nullptr;
}

/// The node levels above node (null when the tree is not that deep).
pf::Node* ancestor(pf::Node& node, int levels) {
    pf::Node* at = &node;
    for (int i = 0; i < levels && at != nullptr; ++i) at = at->parent();
    return at;
}

/// The largest of a mesh's half-extents; fallback when there is no mesh, it is empty or not finite.
float largestHalfExtent(const pf::Node& node, float fallback) {
    const auto* filter = node.getComponent<pf::MeshFilter>();
    const auto& mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (!mesh || mesh->vertexCount() == 0) return fallback;
    const pf::Vec3 e = mesh->bounds().extents;
    // The largest of all three axes is used, so the wheel's radius is found whichever way its axle
    // points in the mesh.
    const float largest = std::max({e.x, e.y, e.z});
    return std::isfinite(largest) && largest > 0 ? largest : fallback;
}

}  // namespace

// --- parameters ----------------------------------------------------------------------------------

void PhysicsWing::Init() {
    // The controller has to be bound before the parameters are read, because the wheel defaults
    // depend on the model's mass. A controller that was already set is kept.
    if (mctx() == nullptr) setMctx(node().root().getComponent<ModelControl>());
    if (const ParamsRecord* record = pr()) readParameters(*record);
    applyDragSphereCoefs();
    if (debug() >= 1) pf::Log::info("PhysicsWing: Init " + name() + " type=" + type());
}

void PhysicsWing::readParameters(const ParamsRecord& record) {
    // Each helper passes the field's present value as the fallback, which is how an absent key
    // leaves the default in place.
    const auto num = [&record](float& field, std::string_view key) { field = record.getParamNum(field, key); };
    const auto vec = [&record](pf::Vec3& field, std::string_view key) { field = record.getParamVect(field, key, 0); };
    const auto word = [&record](std::string& field, std::string_view key) { field = record.getParamVal(field, key); };

    if (const ModelControl* model = mctx(); model != nullptr && model->pr != nullptr)
        modelMass = model->pr->getParamNum(modelMass, "modelMass");
    // Set from the mass before the wheel keys are read, so a key in the section still wins. A 2 kg
    // model starts with spring 20, damping 2 and braking 0.2, and that braking becomes an applied
    // brake of 20.
    wheelSpring = 10 * modelMass;
    wheelDamping = modelMass;
    wheelBraking = 0.1f * modelMass;

    // The debug level, like the transform type further down, is reached through a getter and
    // setter, so it goes through a local variable instead of being read straight into a field.
    float level = debug();
    num(level, "debug");
    setDebug(level);
    num(floater, "floater");
    num(wColRadius, "wColRadius");
    vec(wColCenter, "wColCenter");
    num(waterDist, "waterDist");
    num(waterCoef, "waterCoef");
    num(oneSided, "oneSided");
    num(advanced, "advanced");
    num(jointCreate, "jointCreate");
    num(jointCreateAxis, "jointCreateAxis");
    word(jointAttachToName, "jointAttachToName");
    num(liftCoef, "liftCoef");
    num(dragCoef, "dragCoef");
    num(inducedDragCoef, "inducedDragCoef");
    float transform = transformType();
    num(transform, "transformType");
    setTransformType(transform);
    num(propWashCoef, "propWashCoef");
    num(propWashDistanceCoef, "propWashDistanceCoef");
    word(thrustWashName, "thrustWashName");
    word(airfoilDataName, "airfoilDataName");
    word(breakPartName, "breakPartName");
    num(groundEffectEnabled, "groundEffectEnabled");
    num(groundEffectExtraLiftCoef, "groundEffectExtraLiftCoef");
    num(groundEffectMaxHeight, "groundEffectMaxHeight");
    num(liftPosXCoef, "liftPosXCoef");
    num(liftPosZCoef, "liftPosZCoef");
    num(liftPosXLocked, "liftPosXLocked");
    num(liftPosZLocked, "liftPosZLocked");
    num(sideBlocked, "sideBlocked");
    num(wheelSpring, "wheelSpring");
    num(wheelSpringCompressCoef, "wheelSpringCompressCoef");
    num(wheelDamping, "wheelDamping");
    num(wheelBraking, "wheelBraking");
    num(wheelVisualPos, "wheelVisualPos");
    num(wheelRadiusCoef, "wheelRadiusCoef");
    num(wheelSuspCoef, "wheelSuspCoef");
    num(wheelVisualRotationCoef, "wheelVisualRotationCoef");
    num(wheelVisualSuspCoef, "wheelVisualSuspCoef");
    num(wheelSuspParent, "wheelSuspParent");
}

// Called from start and only for floats; on other surfaces these fields keep their defaults.
void PhysicsWing::readFloatKeys(const ParamsRecord& record) {
    wFloatDragCoef = record.getParamNum(wFloatDragCoef, "wFloatDragCoef");
    wFloatAngularDragCoef = record.getParamNum(wFloatAngularDragCoef, "wFloatAngularDragCoef");
    wFloatLiftCoef = record.getParamNum(wFloatLiftCoef, "wFloatLiftCoef");
    wFloatPos = record.getParamVect(wFloatPos, "wFloatPos", 0);
    wFloatRot = record.getParamVect(wFloatRot, "wFloatRot", 0);
    wFloatScale = record.getParamVect(wFloatScale, "wFloatScale", 0);
}

void PhysicsWing::findPropWashProps(const ControlSources& props) {
    if (!props) return;
    for (ControlDataInterface* source : *props) {
        auto* prop = dynamic_cast<PhysicsProp*>(source);
        // The loop doesn't stop at a match, so with duplicate names the last one is bound. When
        // nothing matches, the existing link is left alone.
        if (prop != nullptr && prop->name() == thrustWashName) thrustWash = prop->handle<PhysicsProp>();
    }
}

// --- start-up ------------------------------------------------------------------------------------

void PhysicsWing::start() {
    const ParamsRecord* record = pr();
    if (record != nullptr) {
        // Has to be known before the float test below and before setUpJointedAxis, which both
        // branch on it.
        isDummy = record->pType == ParamsRecord::T_DUMMYSURFACE;
        const float count = record->getParamNum(0, "waterJet");
        // The cap is applied before the cast, since converting a float too large for the integer
        // type is undefined. Fractions are cut off, so 2.7 gives 2 and 0.5 gives 0; NaN fails the
        // comparison and also gives 0.
        waterJet = count > 0 ? static_cast<std::int32_t>(std::min(count, kMaxWaterJets)) : 0;
        startJets(*record);
    }
    // Placed ahead of the early returns so that floats and jointed axes can have a water sphere as
    // well.
    if (wColRadius > 0) {
        auto& sphere = node().addComponent<pf::SphereCollider>();
        sphere.setRadius(wColRadius);
        sphere.setCenter(wColCenter);
        waterSpereCol = sphere.handle<pf::SphereCollider>();
    }
    if (floater == 1 && isDummy) {
        if (record != nullptr) readFloatKeys(*record);
        setUpFloat();
        return;  // a float gets no area and no airfoil
    }
    // All three conditions are needed, and jointCreateAxis is 0 by default, so a section has to
    // ask for an axis explicitly. Because getMeshInfo is then skipped, wingSize stays 0 and
    // updateForces computes zero forces for an axis that isn't a wheel.
    isAxis = advanced == 2 && jointCreate == 1 && jointCreateAxis > 0;
    if (isAxis) {
        setUpJointedAxis();
        return;  // axis parts (wheels too) make no air forces
    }
    getMeshInfo();
    chooseAirfoil();
}

void PhysicsWing::startJets(const ParamsRecord& record) {
    // A copied surface carries the jets it was copied with.
    if (waterJet <= 0 || jets.built()) return;
    jets.initJetSystem(record, static_cast<float>(waterJet), node());
    // Tunes the new jets for zero engine speed until update passes in the real one.
    if (const ModelControl* model = mctx()) jets.setJetSystem(0, *model);
}

void PhysicsWing::setUpFloat() {
    pf::Node& self = node();
    // The rotation is applied even when no box is found below, so the node's pose doesn't depend
    // on the collider.
    self.setLocalRotation(pf::Quat::euler(wFloatRot));
    pf::Node* carrier = firstChild(&self);
    auto* box = carrier != nullptr ? carrier->getComponent<pf::BoxCollider>() : nullptr;
    if (box == nullptr) {
        pf::Log::warning("PhysicsWing " + name() + ": a float needs a first child with a box collider (no buoyancy)");
        return;
    }
    // A trigger reports overlaps without pushing other bodies, so the box can act as the buoyancy
    // volume without colliding.
    box->setTrigger(true);
    auto& buoyancy = self.addComponent<BuoyancyForce>();
    if (const ModelControl* model = mctx()) buoyancy.setRigidbody(model->body.get());
    // Multiplies the existing size axis by axis: a box of (1, 0.2, 0.5) with scale (2, 1, 1)
    // becomes (2, 0.2, 0.5).
    box->setSize(pf::Vec3(pf::Vec3::scale(box->size(), wFloatScale)));
    box->setCenter(wFloatPos);
    buoyancy.setBuoyancyCollider(box);
    buoyancy.setWeightFactor(wFloatLiftCoef);
    // Only a starting value: pushFloatSettings overwrites it on each physics step with one that
    // depends on the hull's conversion.
    buoyancy.setDragScalar(wFloatDragCoef);
    buoyancy.setAngularDragScalar(wFloatAngularDragCoef);
}

// Works on two parallel trees under the root, "body" and "fmodel", that are matched by node name.
// The node two levels above this part gives the name to look up in "body"; that counterpart goes
// under the attachment node, and for non-dummies the part's own ancestor moves likewise within
// "fmodel". The mesh below the counterpart then becomes the wheel.
void PhysicsWing::setUpJointedAxis() {
    pf::Node& self = node();
    pf::Node& root = self.root();
    pf::Node* body = directChild(root, "body");
    pf::Node* fmodel = directChild(root, "fmodel");
    const std::string attach = jointAttachToName + "_rot";
    pf::Node* target = body != nullptr ? ModelControl::findChild(body, attach) : nullptr;
    pf::Node* ftarget = !isDummy && fmodel != nullptr ? ModelControl::findChild(fmodel, attach) : nullptr;
    // Without a named attachment node, a dummy uses its own third ancestor and other parts use the
    // "body" node itself.
    if (target == nullptr) target = isDummy ? ancestor(self, 3) : body;

    pf::Node* pivotPair = ancestor(self, 2);
    const std::string s = pivotPair != nullptr ? pivotPair->name() : std::string();
    pf::Node* child = body != nullptr && !s.empty() ? ModelControl::findChild(body, s) : nullptr;
    if (child == nullptr) {
        pf::Log::info("Liftsurface start: Corresponding body object not found for " + s);
        return;
    }
    // The checks avoid making a node its own parent or hanging it beneath one of its own
    // descendants, which would close a loop in the tree.
    if (target != nullptr && target != child && !target->isChildOf(*child)) child->setParent(target, true);
    // pivotPair can't be null here: child was found by its name, and an empty name would have
    // returned above.
    if (ftarget != nullptr && pivotPair != ftarget && !ftarget->isChildOf(*pivotPair))
        pivotPair->setParent(ftarget, true);

    // The mesh is expected exactly two levels below the counterpart, following first children. If
    // it is missing, the part keeps isWheel false and gets no rig.
    pf::Node* mesh = firstChild(firstChild(child));
    if (mesh == nullptr) return;
    wheel = mesh->handle();
    wcr = largestHalfExtent(*mesh, kMissingWheelMesh);
    for (pf::Collider* collider : mesh->getComponents<pf::Collider>()) {
        // Switching the collider off first takes it out of contact regardless of when destroy
        // removes it.
        collider->setEnabled(false);
        engine().destroy(*collider);
    }
    // Decided by the name of the node two levels up, not by the part's own name. Only these two
    // spellings count, so "WHEEL" would not match.
    isWheel = s.find("Wheel") != std::string::npos || s.find("wheel") != std::string::npos;
    if (isWheel && target != nullptr) buildWheelRig(*target);
}

// Requires wheel to be bound already. It builds a chain of target, pivot (rig name plus "1") and
// rig, with both new nodes starting at the mesh's position; the pivot carries the mesh's rotation,
// and the rig gets its quarter turn relative to that pivot.
void PhysicsWing::buildWheelRig(pf::Node& target) {
    pf::Node& mesh = *wheel.get();
    pf::Node& rig = engine().createNode(node().name() + "-col");
    rig.setPosition(mesh.position());
    rig.setRotation(mesh.rotation());
    pf::Node& pivot = engine().createNode(rig.name() + "1");
    pivot.setPosition(mesh.position());
    pivot.setRotation(mesh.rotation());
    pivot.setParent(&target, true);
    rig.setParent(&pivot, true);
    // Taken after parenting, since the rest height is measured in the pivot's frame;
    // updateWheelPos offsets the rig from it.
    ySave = rig.localPosition().y;
    rig.setLocalRotation(pf::Quat::euler(0, 90, 0));
    wgo = rig.handle();

    uw = rig.addComponent<UniversalWheel>().handle<UniversalWheel>();
    pf::Log::info("name=" + name() + " UniversalWheel added");
    auto& sphere = rig.addComponent<pf::SphereCollider>();
    // Slightly larger than the wheel: a radius of 0.05 m gives a sphere of 0.055 m.
    sphere.setRadius(wheelRadiusCoef * wcr * kWheelSphereShare);
    applyWheelSphereMaterial(engine(), sphere);
    rig.setLayer(ModelControl::LAYER_MODEL_COLLIDER);
    wheelSphereCollider = sphere.handle<pf::SphereCollider>();
    // Must follow the assignment of uw, because setWheelParams returns without doing anything when
    // that handle is empty.
    setWheelParams();
}

void PhysicsWing::chooseAirfoil() {
    af = Airfoil();
    // Custom is the assumption until one of the three built-in names matches exactly, so any other
    // name, even one that differs only in case, is looked up as an airfoil file.
    airfoilIndex = Airfoil::kCustom;
    if (airfoilDataName == "NACA-0009") airfoilIndex = Airfoil::kNaca0009;
    if (airfoilDataName == "NACA-0012") airfoilIndex = Airfoil::kNaca0012;
    if (airfoilDataName == "NACA-0015") airfoilIndex = Airfoil::kNaca0015;
    if (airfoilIndex != Airfoil::kCustom) return;
    const ModelControl* model = mctx();
    af.readAirfoils(model != nullptr ? model->appDataPath : std::string(),
                    model != nullptr ? model->modelDirName : std::string(), airfoilDataName);
}

void PhysicsWing::getMeshInfo() {
    const auto* filter = node().getComponent<pf::MeshFilter>();
    const auto& mesh = filter != nullptr ? filter->sharedMesh() : nullptr;
    if (!mesh || mesh->vertexCount() == 0) return;
    constexpr float kHuge = std::numeric_limits<float>::max();
    // The bounds start inverted so that the first vertex replaces them. A NaN coordinate fails the
    // comparisons and is passed over, while an infinite one gets through and is caught by the
    // finite check below.
    pf::Vec3 low{kHuge, kHuge, kHuge};
    pf::Vec3 high{-kHuge, -kHuge, -kHuge};
    for (const pf::Vec3& v : mesh->vertices()) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    pf::Vec3 scale = pf::Vec3::one();
    if (const ModelControl* model = mctx())
        if (const pf::Node* fmodel = model->fmodelObj.get()) scale = fmodel->localScale();
    const pf::Vec3 centre{(low.x + high.x) / 2, 0, (low.z + high.z) / 2};
    // Only the area takes the model's scale; the centre and extents stay in mesh units. A mesh
    // spanning x 0..2 and z 0..0.4 at scale 1.5 gives centre (1, 0, 0.2), lX -1, lZ -0.2 and area
    // 2 · 0.4 · 2.25 = 1.8.
    const float area = (high.z - low.z) * (high.x - low.x) * scale.x * scale.z;
    if (!pf::mathf::isFinite(centre) || !std::isfinite(area)) {
        pf::Log::warning("PhysicsWing " + name() + ": its mesh has no finite extent (no area)");
        return;
    }
    centerMove = centre;
    lX = low.x - centre.x;
    hX = high.x - centre.x;
    lZ = low.z - centre.z;
    hZ = high.z - centre.z;
    lY = hY = 0;
    wingSize = area;
    if (debug() >= 1)
        pf::Log::info("PhysicsWing " + name() + " wingSize=" + pf::TextNumbers::format(wingSize) + " centerMove.x=" +
                      pf::TextNumbers::format(centerMove.x) + " centerMove.z=" + pf::TextNumbers::format(centerMove.z));
}

std::string PhysicsWing::getFullName(const pf::Node& node) {
    std::string full = node.name();
    for (const pf::Node* at = node.parent(); at != nullptr; at = at->parent()) full += "-" + at->name();
    return full;
}

// --- wheels and collision spheres ----------------------------------------------------------------

void PhysicsWing::setWheelParams() {
    UniversalWheel* rig = uw.get();
    if (rig == nullptr) return;
    rig->mass = kWheelMass;
    rig->radius = wheelRadiusCoef * wcr;
    rig->suspensionTravel = wheelSuspCoef * wcr;
    rig->springRate = wheelSpring;
    rig->springPreload = wheelSpringCompressCoef;
    rig->damping = wheelDamping;
    // The body on the part's root is preferred; the model's body is the fallback when the root has
    // none.
    pf::RigidBody* body = node().root().getComponent<pf::RigidBody>();
    if (body == nullptr)
        if (const ModelControl* model = mctx()) body = model->body.get();
    rig->rigidBody = pf::Handle<pf::RigidBody>(body);
    rig->forwardFrictionCoef = kForwardFriction;
    rig->forwardSlipCoef = kForwardFriction;
    rig->sidewayFrictionCoef = kSidewayFriction;
    rig->sidewaySlipCoef = 1;
}

void PhysicsWing::update() {
    const ModelControl* model = mctx();
    if (model == nullptr) return;
    if (waterJet > 0) jets.setJetSystem(model->rpm, *model);
    // An exact comparison, so the spheres swap only at full conversion: at 0.5 the wheel sphere is
    // still on and the water sphere still off.
    const bool hullOut = model->transHullConv == 1;
    if (pf::SphereCollider* water = waterSpereCol.get()) water->setEnabled(hullOut);
    if (pf::SphereCollider* sphere = wheelSphereCollider.get()) sphere->setEnabled(!hullOut);
    if (isWheel) updateWheelPos();
}

void PhysicsWing::updateWheelPos() {
    const ModelControl* model = mctx();
    pf::Node* mesh = wheel.get();
    if (model == nullptr || model->modelTransCapab > 0 || mesh == nullptr) return;
    // Three levels above the mesh is normally the node setUpJointedAxis attached the counterpart
    // to, so moving it shifts the whole arm rather than just the wheel.
    pf::Node* moved = wheelSuspParent == 1 ? ancestor(*mesh, 3) : mesh;
    const UniversalWheel* rig = uw.get();
    if (rig == nullptr || moved == nullptr) return;
    // More downward travel lowers the visual: rest height 0.02 with travel 0.05 and coefficient 1
    // gives -0.03. Only y changes below; x and z keep their values.
    const float height = wheelVisualPos - wheelVisualSuspCoef * rig->wheelDownTravel;
    if (!std::isfinite(height)) return;
    const pf::Vec3 at = moved->localPosition();
    moved->setLocalPosition({at.x, height, at.z});
    if (wheelSuspParent == 1) {
        if (pf::Node* rigNode = wgo.get()) {
            const pf::Vec3 p = rigNode->localPosition();
            // The rig hangs under the same attachment node, so it would be carried along with the
            // suspension; it is shifted the other way by the same height from its rest position.
            rigNode->setLocalPosition({p.x, ySave - height, p.z});
        }
    }
    // Revolutions per minute times 360 / 60 gives degrees per second: 600 rpm over a 0.02 s frame
    // turns the wheel by 72 degrees. The remainder by 360 keeps the angle small, so float
    // precision doesn't wear away on long runs.
    const float turn = engine().time().deltaTime() * rig->realRPM * wheelVisualRotationCoef * 360 / 60;
    if (std::isfinite(turn)) wrot = std::fmod(wrot + turn, 360.0f);
    mesh->setLocalRotation(pf::Quat::euler(0, 0, -wrot));
}

float PhysicsWing::throttlePosition() const {
    const ModelControl* model = mctx();
    // A missing model or a non-finite throttle counts as closed, which lets a standing wheel
    // brake.
    const float t = model != nullptr ? model->curThrot : 0;
    return std::isfinite(t) ? t : 0;
}

void PhysicsWing::updateWheelForces() {
    const ModelControl* model = mctx();
    UniversalWheel* rig = uw.get();
    if (model == nullptr || model->modelTransCapab >= 1 || rig == nullptr) return;
    const pf::RigidBody* body = model->body.get();
    if (body == nullptr) return;
    const float v = body->velocity().magnitude();
    if (!std::isfinite(v)) return;
    // Runs from 0 at rest to 1 at 5 m/s and above, and blends the friction, spring and damping
    // below. It uses the body's total speed, so vertical motion counts too.
    const float u = std::clamp(v, 0.0f, kFullSpeed) / kFullSpeed;
    rig->suspensionTravel = wheelSuspCoef * wcr;
    rig->springPreload = wheelSpringCompressCoef;

    // Rolling friction falls from 0.4 at rest to 0.2 at full speed, and towards 0.2 as the throttle opens.
    const float throttle = throttlePosition();
    // At 2.5 m/s u is 0.5 and the friction is 0.3. A throttle of 0.2 is half the window, so the
    // blend below moves it halfway to 0.2, giving 0.25.
    float ff = kStandingFriction - kStandingFriction / 2 * u;
    const float t = std::clamp(throttle, 0.0f, kThrottleWindow);
    ff += t / kThrottleWindow * (kStandingFriction / 2 - ff);
    rig->forwardFrictionCoef = ff;
    rig->forwardSlipCoef = 1;
    rig->sidewayFrictionCoef = kRollingSidewayFriction;
    rig->sidewaySlipCoef = 1;

    // Standing with the throttle closed holds the wheel; moving off or opening the throttle lets it go.
    rig->axisBrake = v < kBrakeSpeed && throttle < kBrakeThrottle ? wheelBraking * kBrakeScale : 0;
    // The spring stiffens to five times its rate at full speed while the damping fades to zero.
    // With spring 20 and damping 2, u = 0.5 gives 60 and 1.
    rig->springRate = wheelSpring * (1 + 4 * u);
    rig->damping = wheelDamping * (1 - u);
}

}  // namespace rcsim
