// Assembly of a model whose trees are loaded and whose parameters are parsed:
// model-wide values, colliders, old-style gear, physical parts found by node
// name, one radio part per radio section, the wiring between them, and the
// rigid body.

#include "model/ModelControl.h"

#include "aero/PhysicsMainRotor.h"
#include "aero/PhysicsProp.h"
#include "aero/PhysicsSphere.h"
#include "aero/PhysicsTailRotor.h"
#include "aero/PhysicsWing.h"
#include "contact/BasicGear.h"
#include "contact/CarControl.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rcsim {

namespace {

// Names must match in full and in this letter case. The pivot that handleOldGear builds, such as
// "maingear1_mov", therefore does not count as a gear itself.
constexpr std::array<std::string_view, 4> kOldGearNames = {"maingear1", "maingear2", "tailgear", "nosegear"};

bool isOldGear(std::string_view name) {
    for (std::string_view gear : kOldGearNames)
        if (name == gear) return true;
    return false;
}

// The child pointers are copied out first because callers change the tree while walking it:
// handleOldGear moves a gear out of its parent and adds a pivot there. A loop by index over the
// live list could then skip a sibling.
std::vector<pf::Node*> childList(const pf::Node& node) {
    std::vector<pf::Node*> children;
    children.reserve(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) children.push_back(node.child(i));
    return children;
}

// Looks at direct children only and returns the first match in child order. A null node gives
// null, so lookups can be chained without a check.
pf::Node* childNamed(const pf::Node* node, std::string_view name) {
    if (node == nullptr) return nullptr;
    for (std::size_t i = 0; i < node->childCount(); ++i)
        if (node->child(i)->name() == name) return node->child(i);
    return nullptr;
}

/// A parameter's whole part as an int; values beyond the int range are held at its ends.
int wholeNumber(float value) {
    constexpr float kLimit = 2147483520.0f;  // largest float below 2^31
    // The clamp must come before the cast, since converting a float outside the int range is
    // undefined in C++. Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// Gives a part its name, type, section and owner. This has to happen before Init, which
// organizeParts calls much later. The section and the owner are passed by address.
template <class Part>
void identify(Part& part, const std::string& name, const std::string& type, ParamsRecord& record, ModelControl& owner) {
    part.setName(name);
    part.setType(type);
    part.setPr(&record);
    part.setMctx(&owner);
}

/// Adds the part component to node and binds it to its section.
template <class Part>
pf::Handle<Part> addPhysicsPart(pf::Node& node, const std::string& name, const std::string& type, ParamsRecord& record,
                                float pType, ModelControl& owner) {
    Part& part = node.addComponent<Part>();
    identify(part, name, type, record, owner);
    // The section points back to its part through the common base type, so one field serves wings,
    // rotors, propellers and spheres. Binding the same section twice leaves pPart and pType
    // describing the later part.
    record.pPart = part.template handle<PhysicsPart>();
    record.pType = pType;
    return part.template handle<Part>();
}

template <class T>
ModelControl::PhysicsParts<T> arrayOf(const std::vector<pf::Handle<T>>& list) {
    // This is a copy, so a part pushed to the list afterwards does not appear in the array.
    return std::vector<pf::Handle<T>>(list);
}

bool finiteVector(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// A diagonal inertia tensor the body accepts: finite and not negative.
bool usableInertia(const pf::Vec3& v) {
    return finiteVector(v) && v.x >= 0 && v.y >= 0 && v.z >= 0;
}

/// World box around the mesh's vertices as the node places them.
pf::Bounds worldMeshBounds(const pf::Node& node, const pf::Mesh& mesh) {
    const std::vector<pf::Vec3>& vertices = mesh.vertices();
    // Without vertices there is no first point to start from, so the result is a box of zero size
    // at the node's position.
    if (vertices.empty()) return pf::Bounds(node.position(), pf::Vec3());
    // Both corners start at a real vertex rather than at zero. With vertices at x = 4 and x = 6
    // the box runs from 4 to 6; starting from zero it would wrongly run from 0 to 6.
    pf::Vec3 low = node.transformPoint(vertices.front());
    pf::Vec3 high = low;
    for (const pf::Vec3& vertex : vertices) {
        const pf::Vec3 world = node.transformPoint(vertex);
        low = pf::Vec3::min(low, world);
        high = pf::Vec3::max(high, world);
    }
    return pf::Bounds::fromMinMax(low, high);
}

}  // namespace

// --- the assembly -----------------------------------------------------------------------------------

void ModelControl::organizeModel() {
    // Without the main section nothing is built, and notReady is not cleared.
    if (pr == nullptr) {
        pf::Log::error("organizeModel: the model has no main parameter section");
        return;
    }
    createBreakParts();
    mParams.loadGONodes();
    readModelValues();
    createColliders(colliderMode);
    createOldGear();
    createLiftsurfaces();
    DisableRenderers();
    createLiftsurfaces1();
    // Must follow both lift surface passes, because it copies lists that each of them fills, and
    // must precede organizeParts, which walks the copies.
    createArrayObjects();
    createTransmiters();
    createReceivers();
    createServos();
    createGyros();
    createMixers();
    createSwitches();
    createMotors();
    // Linking needs every radio part and every physical part to exist already, so it comes after
    // all the create calls.
    organizeParts();
    initRenderParts();

    pf::Node& top = node().root();
    fmodelObj = pf::Handle<pf::Node>(childNamed(&top, "fmodel"));
    bodyObj = pf::Handle<pf::Node>(childNamed(&top, "body"));
    initBreakParts(bodyObj.get());
    readMaterialNames();
    initMaterials();
    initStdShaders();
    loadSmoke();

    // The rigid body is added only when the model's root is alive. Otherwise the body handle is
    // not set here, and updateCenterOfMass returns early if it is empty.
    if (pf::Node* root = model.get()) {
        pf::RigidBody& rigid = root->addComponent<pf::RigidBody>();
        rigid.setContinuousCollision(true);
        body = rigid.handle<pf::RigidBody>();
    }
    updateCenterOfMass();
    // Cleared last, so code that tests the flag never sees a half-assembled model as ready.
    notReady = false;
}

void ModelControl::readModelValues() {
    // This line has to stay ahead of the next one: it passes liftCoef with its earlier value, and
    // after the next line it would pass the newly read and doubled one.
    scaleWaterCoef = pr->getParamNum(liftCoef, "scaleWaterCoef");
    // The member holds twice the parameter, so a section value of 0.5 is stored as 1. The member's
    // current value is also passed in, so a second run would pass the doubled number.
    liftCoef = 2 * pr->getParamNum(liftCoef, "scaleLiftCoef");
    dragCoef = 2 * pr->getParamNum(dragCoef, "scaleDragCoef");
    modelType = pr->getParamNum(0, "modelType");
    modelSubType = pr->getParamNum(0, "modelSubType");
    modelTransCapab = wholeNumber(pr->getParamNum(0, "modelTransCapab"));
    modelTransState = wholeNumber(pr->getParamNum(0, "modelTransState"));
    // Needs modelTransCapab and modelTransState, both read just above, and may replace the state.
    chooseStartMode();
    planeType = pr->getParamNum(0, "planeType");
    inducedDragCoef = 2 * pr->getParamNum(inducedDragCoef, "scaleInducedDragCoef");
    centerOfGravity = pr->getParamVect(centerOfGravity, "centerOfGravity", 0);
    dimensions = pr->getParamVect(dimensions, "dimensions", 0);
    modelMass = pr->getParamNum(modelMass, "modelMass", 0);
    // Comes last because the centre of gravity, dimensions and mass read above serve as the
    // fallbacks for each mode.
    readMassProperties();
}

// For a model with a modelTransCapab of at least 1, the land flags replace the whole state rather
// than add bits to it. Later tests win: with landCarFlag and landBoatFlag both 1, the model starts
// as a boat. A state with the drone bit ignores the heli and plane flags, but the car and boat
// flags still override it.
void ModelControl::chooseStartMode() {
    const int drone = static_cast<int>(T_STATE_DRONE);
    if (modelTransCapab >= 1) {
        if (landHeliFlag == 1 && (modelTransState & drone) == 0) modelTransState = static_cast<int>(T_STATE_HELI);
        if (landPlaneFlag == 1 && (modelTransState & drone) == 0) modelTransState = static_cast<int>(T_STATE_PLANE);
        if (landCarFlag == 1) modelTransState = static_cast<int>(T_STATE_CAR);
        if (landBoatFlag == 1) modelTransState = static_cast<int>(T_STATE_BOAT);
    }
    // The state constants are passed as floats and cast to int for the bit test. Each switch
    // depends on its own bit alone, so a state with several bits set turns on several switches.
    const auto bit = [this](float mask) { return (modelTransState & static_cast<int>(mask)) != 0 ? 1.0f : 0.0f; };
    transHeliSwitch = bit(T_STATE_HELI);
    transPlaneSwitch = bit(T_STATE_PLANE);
    transBoatSwitch = bit(T_STATE_BOAT);
    transCarSwitch = bit(T_STATE_CAR);
    transDroneSwitch = bit(T_STATE_DRONE);
}

void ModelControl::readMaterialNames() {
    defaultMaterial = pr->getParamVal(defaultMaterial, "defaultMaterial");
    defaultTranspMaterial = pr->getParamVal(defaultTranspMaterial, "defaultTranspMaterial");
    // The word "none" becomes an empty name. The match is exact, so "None" would be kept as a
    // material name. organizeModel runs this before initMaterials.
    if (defaultMaterial == "none") defaultMaterial.clear();
    if (defaultTranspMaterial == "none") defaultTranspMaterial.clear();
}

// --- mass properties --------------------------------------------------------------------------------

void ModelControl::readMassProperties() {
    // One group per mode (heli, plane, boat, car, drone), read here so the physics step looks nothing up.
    // A mass the body would refuse, or a negative moment, falls back to the default with one log line.
    if (!(modelMass > 0) || !std::isfinite(modelMass)) {
        // Reached for zero, negative, infinite and NaN masses. The negated test !(modelMass > 0)
        // is what catches NaN, because every ordered comparison with NaN is false.
        pf::Log::warning("organizeModel: modelMass " + pf::TextNumbers::format(modelMass) +
                         " is not a positive finite mass, using 1");
        modelMass = 1;
    }
    if (!usableInertia(dimensions)) {
        pf::Log::warning("organizeModel: negative or non-finite dimensions, using 0 0 0");
        dimensions = pf::Vec3();
    }
    if (!finiteVector(centerOfGravity)) {
        pf::Log::warning("organizeModel: non-finite centerOfGravity, using 0 0 0");
        centerOfGravity = pf::Vec3();
    }
    // The model-wide values were repaired above, so each fallback in this loop is itself usable.
    // For example, with a modelMass of 1.5, a mode whose own mass reads -3 ends up with 1.5. Index
    // 0 is the position readModelValues has already read.
    for (std::size_t mode = 0; mode < kModeCount; ++mode) {
        const int index = static_cast<int>(mode);
        MassGroup& group = massByMode_[mode];
        group.centerOfMass = pr->getParamVect(centerOfGravity, "centerOfGravity", index);
        group.mass = pr->getParamNum(modelMass, "modelMass", index);
        group.inertia = pr->getParamVect(dimensions, "dimensions", index);
        if (!(group.mass > 0) || !std::isfinite(group.mass)) {
            pf::Log::warning("organizeModel: modelMass of mode " + pf::TextNumbers::format(mode) +
                             " is not a positive finite mass, using " + pf::TextNumbers::format(modelMass));
            group.mass = modelMass;
        }
        if (!usableInertia(group.inertia)) {
            pf::Log::warning("organizeModel: negative or non-finite dimensions of mode " + pf::TextNumbers::format(mode));
            group.inertia = dimensions;
        }
        if (!finiteVector(group.centerOfMass)) {
            pf::Log::warning("organizeModel: non-finite centerOfGravity of mode " + pf::TextNumbers::format(mode));
            group.centerOfMass = centerOfGravity;
        }
    }
}

// Picks one group and never blends. The first positive factor in the array wins, so halfway
// through a change with heli at 0.3 and plane at 0.7 the result is 0, the heli group. A model that
// cannot change mode, or has no positive factor, also uses group 0.
int ModelControl::massModeIndex() const {
    if (modelTransCapab == 0) return 0;
    // The order here must match the order of the groups in massByMode_, since the position found
    // is used as the index into it.
    const std::array<float, kModeCount> factors = {transHeliEngine, transPlaneEngine, transBoatEngine, transCarEngine,
                                                   transDroneEngine};
    for (std::size_t mode = 0; mode < kModeCount; ++mode)
        if (factors[mode] > 0) return static_cast<int>(mode);
    return 0;
}

void ModelControl::updateCenterOfMass() {
    // Writers of the body's mass properties within one physics step run in the components' creation order:
    // this controller (created with the model's root) first, then the car controller (added when the model
    // starts), so while the model is a car the car controller's values are the ones the step uses.
    pf::RigidBody* rigid = body.get();
    // There is no body until the end of organizeModel, and none at all if the model's root was
    // missing.
    if (rigid == nullptr) return;
    // With an identity rotation the diagonal inertia tensor set below applies along the body's own
    // axes.
    rigid->setInertiaTensorRotation(pf::Quat::identity());
    // The body's built-in damping is held at zero, so any slowing has to come from forces applied
    // to it.
    rigid->setDrag(0);
    rigid->setAngularDrag(0);
    // massModeIndex returns a value from 0 to kModeCount - 1, so the index needs no range check.
    const MassGroup& group = massByMode_[static_cast<std::size_t>(massModeIndex())];
    rigid->setCenterOfMass(group.centerOfMass);
    rigid->setMass(group.mass);
    rigid->setInertiaTensor(group.inertia);
}

// --- old-style landing gear -------------------------------------------------------------------------

void ModelControl::createOldGear() {
    pf::Node* bodyNode = ownChild("body");
    if (bodyNode == nullptr) return;
    // Kept across passes so that a gear is treated at most once. It holds node addresses, not
    // names, so two nodes with the same gear name are both handled.
    std::vector<const pf::Node*> handled;
    // Repeats until a pass converts nothing. With a single gear, the first pass converts it and
    // sets gearLeft, the second finds it in handled and leaves the flag false, and the loop ends.
    do {
        gearLeft = false;
        scanOldGear(*bodyNode, handled);
    } while (gearLeft);
}

void ModelControl::scanOldGear(pf::Node& node, std::vector<const pf::Node*>& handled) {
    for (pf::Node* child : childList(node)) {
        if (isOldGear(child->name()) && std::find(handled.begin(), handled.end(), child) == handled.end()) {
            // Recorded before the handling, so a gear that handleOldGear leaves without a pivot is
            // not tried again either.
            handled.push_back(child);
            handleOldGear(*child);
        }
        scanOldGear(*child, handled);
    }
}

// Chooses between three cases by the parent's name. Under a parent that rotPosition recognises,
// the gear only gets a collider. Under its own "_mov" node it is left alone. Otherwise it is
// centred, placed under a new pivot and given a BasicGear. Only the last case sets gearLeft and so
// asks for another pass.
void ModelControl::handleOldGear(pf::Node& gear) {
    pf::Node* parent = gear.parent();
    if (parent == nullptr) return;
    if (rotPosition(parent->name())) {
        gear.addComponent<pf::MeshCollider>();
        return;
    }
    // A gear "maingear1" below "maingear1_mov" already has its pivot; without this test it would
    // get a second one.
    if (parent->name() == gear.name() + "_mov") return;

    pf::Log::info("createOldGear name=" + gear.name());
    auto* filter = gear.getComponent<pf::MeshFilter>();
    const std::shared_ptr<pf::Mesh> shared = filter != nullptr ? filter->sharedMesh() : nullptr;
    // A gear without a mesh gets a box of zero size at its position, which also makes its radius 0
    // further down.
    const pf::Bounds bounds = shared ? worldMeshBounds(gear, *shared) : pf::Bounds(gear.position(), pf::Vec3());
    if (shared) {
        // The wheel's centre in the gear's own frame, so a gear inside moved groups is centred too; the
        // children keep their place.
        const pf::Vec3 localCentre = gear.inverseTransformPoint(bounds.center);
        std::vector<pf::Vec3> vertices = shared->vertices();
        // Shifts the mesh so that its centre falls on the node's origin, while the node itself
        // moves to the old centre below. For an unrotated, unscaled gear, vertices from x = 2 to x
        // = 4 become -1 to 1 and the node moves by 3, so the wheel stays where it was.
        for (pf::Vec3& vertex : vertices) vertex = pf::Vec3(vertex - localCentre);
        pf::Mesh& own = *filter->mesh();
        own.setVertices(std::move(vertices));
        own.recalculateBounds();
        // World positions are noted before the gear moves, because children travel with their
        // parent. Setting them again afterwards undoes that.
        std::vector<std::pair<pf::Node*, pf::Vec3>> placed;
        for (pf::Node* child : childList(gear)) placed.emplace_back(child, child->position());
        gear.setPosition(bounds.center);
        for (auto& [child, position] : placed) child->setPosition(position);
    }
    // Created only after the gear has been centred, so the pivot takes the wheel's centre as its
    // position and not the gear's former origin. It goes under the gear's old parent.
    pf::Node& pivot = engine().createNode(gear.name() + "_mov", parent);
    pivot.setPosition(gear.position());
    pivot.setRotation(gear.rotation());
    gear.setParent(&pivot, true);

    BasicGear& leg = gear.addComponent<BasicGear>();
    leg.setPr(pr);
    // Half the height of the world box, so a wheel 0.1 tall gets a radius of 0.05. The box was
    // measured before the move, which does not change its size.
    leg.radius = bounds.extents.y;
    leg.setMctx(this);
    gearLeft = true;
}

// --- physical parts ---------------------------------------------------------------------------------

void ModelControl::createLiftsurfaces() {
    // createLiftsurfaces1 appends to the wing and propeller lists, so it has to run after this
    // method, which empties them.
    propList.clear();
    wingList.clear();
    tailRotList.clear();
    mainRotList.clear();
    dragSphereList.clear();
    if (pf::Node* flightModel = ownChild("fmodel")) scanFlightModel(*flightModel);
}

// A node whose name rotPosition does not recognise is only a group and is searched further. A
// recognised node names a part, and its first child carries the component.
void ModelControl::scanFlightModel(pf::Node& node) {
    for (pf::Node* child : childList(node)) {
        const auto at = rotPosition(child->name());
        if (!at) {
            scanFlightModel(*child);
            continue;
        }
        // A marker without children has nothing to carry the part, so it is skipped.
        if (child->childCount() == 0) continue;
        // The text before the marker is the section name: with a position of 10, "Propeller1_rot"
        // gives "Propeller1".
        const std::string partName = child->name().substr(0, *at);
        // When no part could be made, the branch below is not searched, so parts nested inside it
        // are left out as well.
        if (!addFlightModelPart(*child->child(0), partName)) continue;
        scanFlightModel(*child);
    }
}

// The start of the name decides the kind, and the whole name selects the section: "MainRotor1"
// looks for a mainrotor section called "MainRotor1". A name with none of the four prefixes is
// treated as a lift surface. Returns false when the kind is full or no section was found, and then
// no component is added.
bool ModelControl::addFlightModelPart(pf::Node& carrier, const std::string& partName) {
    const auto record = [&](std::string_view type) -> ParamsRecord* {
        // Counts the parts already built for this kind and stops before the section is requested,
        // so a model with too many nodes does not ask for more sections than the limit.
        const std::size_t made = type == "dragsphere"  ? dragSphereList.size()
                                 : type == "mainrotor" ? mainRotList.size()
                                 : type == "tailrotor" ? tailRotList.size()
                                 : type == "propeller" ? propList.size()
                                                       : wingList.size();
        if (made >= kMaxSectionsPerKind) {
            logSectionCap(type);
            return nullptr;
        }
        return mParams.getComponentPR(type, partName);
    };
    if (partName.starts_with("Sphere")) {
        ParamsRecord* section = record("dragsphere");
        if (section == nullptr) return false;
        dragSphereList.push_back(addPhysicsPart<PhysicsSphere>(carrier, partName, "dragsphere", *section,
                                                               ParamsRecord::T_DRAGSPHERE, *this));
    } else if (partName.starts_with("MainRotor")) {
        ParamsRecord* section = record("mainrotor");
        if (section == nullptr) return false;
        mainRotList.push_back(addPhysicsPart<PhysicsMainRotor>(carrier, partName, "mainrotor", *section,
                                                               ParamsRecord::T_MAINROTOR, *this));
    } else if (partName.starts_with("TailRotor")) {
        ParamsRecord* section = record("tailrotor");
        if (section == nullptr) return false;
        tailRotList.push_back(addPhysicsPart<PhysicsTailRotor>(carrier, partName, "tailrotor", *section,
                                                               ParamsRecord::T_TAILROTOR, *this));
    } else if (partName.starts_with("Propeller")) {
        ParamsRecord* section = record("propeller");
        if (section == nullptr) return false;
        propList.push_back(
            addPhysicsPart<PhysicsProp>(carrier, partName, "propeller", *section, ParamsRecord::T_PROPELLER, *this));
    } else {
        ParamsRecord* section = record("liftsurface");
        if (section == nullptr) return false;
        wingList.push_back(addPhysicsPart<PhysicsWing>(carrier, partName, "liftsurface", *section,
                                                       ParamsRecord::T_LIFTSURFACE, *this));
    }
    return true;
}

void ModelControl::DisableRenderers() {
    pf::Node* flightModel = ownChild("fmodel");
    if (flightModel != nullptr) disableRenderers(*flightModel);
}

void ModelControl::disableRenderers(pf::Node& node) {
    // A node may hold several renderers. They are switched off, not removed, and the physics
    // components on the same nodes stay active.
    for (pf::MeshRenderer* renderer : node.getComponents<pf::MeshRenderer>()) renderer->setEnabled(false);
    for (pf::Node* child : childList(node)) disableRenderers(*child);
}

// Adds the parts that have a section and a "_rot" node in the body tree but none in the flight
// model. They get the dummy pType values, which keep them distinguishable from the parts
// scanFlightModel made.
void ModelControl::createLiftsurfaces1() {
    pf::Node& top = node().root();
    pf::Node* bodyNode = childNamed(&top, "body");
    pf::Node* flightModel = childNamed(&top, "fmodel");
    if (bodyNode == nullptr || flightModel == nullptr) return;
    const auto dummyCarrier = [&](const std::string& partName) -> pf::Node* {
        // A match in the flight model means the earlier scan was responsible for this name, so it
        // is not bound again here.
        if (findChild(flightModel, partName + "_rot") != nullptr) return nullptr;
        pf::Node* rot = findChild(bodyNode, partName + "_rot");
        return rot != nullptr && rot->childCount() > 0 ? rot->child(0) : nullptr;
    };
    // A kind with no sections yields an empty list, so the loop simply does not run.
    for (const std::string& partName : cappedComponentNames("liftsurface").value_or(std::vector<std::string>{})) {
        ParamsRecord* section = mParams.getComponentPR("liftsurface", partName);
        pf::Node* carrier = section != nullptr ? dummyCarrier(partName) : nullptr;
        if (carrier == nullptr) continue;
        wingList.push_back(addPhysicsPart<PhysicsWing>(*carrier, partName, "liftsurface", *section,
                                                       ParamsRecord::T_DUMMYSURFACE, *this));
    }
    for (const std::string& partName : cappedComponentNames("propeller").value_or(std::vector<std::string>{})) {
        ParamsRecord* section = mParams.getComponentPR("propeller", partName);
        pf::Node* carrier = section != nullptr ? dummyCarrier(partName) : nullptr;
        if (carrier == nullptr) continue;
        propList.push_back(
            addPhysicsPart<PhysicsProp>(*carrier, partName, "liftsurface", *section, ParamsRecord::T_DUMMYPROP, *this));
    }
}

void ModelControl::createArrayObjects() {
    props = arrayOf(propList);
    tailrots = arrayOf(tailRotList);
    mainrots = arrayOf(mainRotList);
    wings = arrayOf(wingList);
    spheres = arrayOf(dragSphereList);
}

// --- radio parts ------------------------------------------------------------------------------------

std::optional<std::vector<std::string>> ModelControl::cappedComponentNames(std::string_view kind) {
    // An empty optional is passed on unchanged, so callers can tell a missing kind from a list
    // without entries. A list over the limit keeps its first kMaxSectionsPerKind names and loses
    // the rest.
    std::optional<std::vector<std::string>> names = mParams.getComponentNames(kind);
    if (names && names->size() > kMaxSectionsPerKind) {
        logSectionCap(kind);
        names->resize(kMaxSectionsPerKind);
    }
    return names;
}

void ModelControl::logSectionCap(std::string_view kind) {
    const std::string word(kind);
    // One warning per kind: addFlightModelPart calls this for every part past the limit, and
    // cappedComponentNames may report the same kind again.
    if (std::find(cappedKinds_.begin(), cappedKinds_.end(), word) != cappedKinds_.end()) return;
    cappedKinds_.push_back(word);
    pf::Log::warning("organizeModel: more than " + pf::TextNumbers::format(kMaxSectionsPerKind) + " " + word +
                     " sections; only the first " + pf::TextNumbers::format(kMaxSectionsPerKind) + " are built");
}

template <class Part>
void ModelControl::createRadioParts(RadioParts<Part>& parts, std::string_view kind) {
    const std::optional<std::vector<std::string>> names = cappedComponentNames(kind);
    // A missing kind leaves parts unset, which forEachPart later skips. A kind with an empty name
    // list yields a set but empty vector.
    if (!names) {
        parts.reset();
        return;
    }
    parts.emplace();
    parts->reserve(names->size());
    for (const std::string& partName : *names) {
        // Each part is allocated on its own, so its address stays the same when the vector moves
        // its elements or the unique_ptr is moved into it.
        auto part = std::make_unique<Part>(std::string(kind), partName);
        part->setPr(mParams.getComponentPR(kind, partName));
        part->setMctx(this);
        // Start runs once the section and owner are set, but before the remaining parts of this
        // kind and the kinds created later exist. Links between parts therefore wait for
        // organizeParts.
        part->Start();
        parts->push_back(std::move(part));
    }
}

void ModelControl::createTransmiters() {
    createRadioParts(transmiters, "transmiter");
}
void ModelControl::createReceivers() {
    createRadioParts(receivers, "receiver");
}
void ModelControl::createServos() {
    createRadioParts(servos, "servo");
}
void ModelControl::createGyros() {
    createRadioParts(gyros, "gyro");
}
void ModelControl::createMixers() {
    createRadioParts(mixers, "mixer");
}
void ModelControl::createSwitches() {
    createRadioParts(switches, "switch");
}
void ModelControl::createMotors() {
    createRadioParts(motors, "motor");
}

// --- wiring -----------------------------------------------------------------------------------------

namespace {

/// Calls link(sources) for each candidate kind in turn.
template <class Part, class... Sources>
void linkEach(Part& part, const Sources&... sources) {
    (part.findControllingPart(sources), ...);
}

// Works for both unique_ptr and handle lists, since each offers get(). Kinds that are not set and
// entries that yield null are passed over.
template <class Parts, class Link>
void forEachPart(Parts& parts, Link link) {
    if (!parts) return;
    for (auto& part : *parts)
        if (auto* live = part.get()) link(*live);
}

}  // namespace

// The source lists are gathered before any linking because the links run in both directions:
// servos look among gyros and gyros among servos, and mixers even look among mixers.
void ModelControl::organizeParts() {
    const ControlSources tx = controlSources(transmiters);
    const ControlSources rx = controlSources(receivers);
    const ControlSources sv = controlSources(servos);
    const ControlSources gy = controlSources(gyros);
    const ControlSources mx = controlSources(mixers);
    const ControlSources sw = controlSources(switches);
    const ControlSources mo = controlSources(motors);

    forEachPart(receivers, [&](SimReceiver& part) { linkEach(part, tx); });
    forEachPart(servos, [&](SimServo& part) { linkEach(part, rx, mx, gy, sw); });
    forEachPart(gyros, [&](SimGyro& part) { linkEach(part, rx, mx, sw, sv); });
    forEachPart(mixers, [&](SimMixer& part) { linkEach(part, rx, sv, sw, mx, gy); });
    forEachPart(switches, [&](SimSwitch& part) { linkEach(part, rx, sv); });
    forEachPart(motors, [&](SimMotor& part) { linkEach(part, rx, mx, sw, sv, gy); });

    // The physical parts read their parameters only now, after every radio part has read its own.
    forEachPart(props, [&](PhysicsProp& part) {
        // Init comes first because it reads the part's parameters, and the searches that follow
        // are made on a part that has them.
        part.Init();
        part.findGearBoxPart(mo);
        linkEach(part, rx, sv, mx, sw);
    });
    forEachPart(tailrots, [&](PhysicsTailRotor& part) {
        // Follows the same order as for propellers, but tail rotors also search the gyros, which
        // propellers and main rotors do not.
        part.Init();
        part.findGearBoxPart(mo);
        linkEach(part, rx, sv, mx, gy, sw);
    });
    forEachPart(mainrots, [&](PhysicsMainRotor& part) {
        part.Init();
        part.findGearBoxPart(mo);
        linkEach(part, rx, sv, mx, sw);
    });
    // Gathered after the propellers have been initialised and linked. The wings use this list to
    // find the propellers whose wash reaches them, and the servos use it again below.
    const ControlSources propSources = controlSources(props);
    forEachPart(wings, [&](PhysicsWing& part) {
        part.Init();
        part.findPropWashProps(propSources);
    });
    forEachPart(spheres, [&](PhysicsSphere& part) { part.Init(); });

    const ControlSources wingSources = controlSources(wings);
    const ControlSources sphereSources = controlSources(spheres);
    // A second pass over the servos, now in the other direction: the first found what drives each
    // servo, this one finds what each servo moves. It waits until wings, spheres and propellers
    // have run Init.
    forEachPart(servos, [&](SimServo& part) {
        part.findControlledPart(wingSources);
        part.findControlledPart(sphereSources);
        part.findControlledPart(propSources);
    });
}

// --- car controller ---------------------------------------------------------------------------------

void ModelControl::createCarControl() {
    // Only a control section named "car" adds the controller; other names are ignored.
    // organizeModel does not call this method, and because the component is added later than this
    // one, its mass values are the ones a physics step ends up using, as updateCenterOfMass
    // explains.
    for (const std::string& partName : mParams.getComponentNames("control").value_or(std::vector<std::string>{})) {
        if (partName != "car") continue;
        CarControl& car = node().addComponent<CarControl>();
        carControl = car.handle<CarControl>();
        car.setPr(mParams.getComponentPR("control", "car"));
        car.setMctx(this);
    }
}

}  // namespace rcsim
