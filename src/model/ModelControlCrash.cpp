// Crash handling: the breakable-part records, the collision handler that marks
// the records whose colliders were hit, and the per-frame crash step that
// judges the hits, breaks parts off, raises the crash flags read by the
// propellers, rotors, sounds and play screen, and folds the main blades.
//
// Record states (colideFlag): 0 armed, 1 hit and not judged, 2 judged,
// 3 queued because a parent part broke, 4 broken as a child. A model without
// "breakPart" lines has no records and so no crash handling at all.

#include "model/ModelControl.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

namespace rcsim {

namespace {

constexpr float kPartTypeOwnLimits = 1;  ///< breaks by its own horizontal and vertical speed limits
constexpr float kPartTypeTailOrProp = 10;
constexpr float kPartTypeMainRotor = 20;
constexpr float kBreakAllFactor = 1.3f;       ///< a hit this many times the largest crash speed breaks everything
constexpr float kVerticalShare = 0.25f;       ///< share of the vertical hit speed a part's limit is compared with
constexpr float kFallLimit = 0.5f;            ///< m below the probed ground: the model fell through it
constexpr float kFallLimitConvertible = 200;  ///< m, for convertible models
constexpr float kBladeBreakRpm = 0.1f;        ///< the main blades fold once the rotor is this slow
constexpr float kSecondBladeChance = 0.3f;
constexpr float kInnerBladeMass = 0.01f;              ///< kg
constexpr float kOuterBladeMass = 0.015f;             ///< kg
constexpr pf::JointLimits kInnerBladeSwing{-25, 25};  ///< degrees, about the model's up axis
constexpr pf::JointLimits kOuterBladeSwing{-25, 45};  ///< degrees, about the inner piece's z axis

/// Broken-off parts fly off at up to these speeds (m/s) on each axis.
const pf::Vec3 kBreakOffSpeed{4, 20, 4};

bool namesPart(const pf::Collider* collider, const PartData& record) {
    return collider != nullptr && collider->node().name() == record.partName;
}

pf::Collider* colliderOf(pf::Node* node) {
    return node != nullptr ? node->getComponent<pf::Collider>() : nullptr;
}

/// x of the vertex farthest from the node's own y-z plane (0 without a mesh).
float outermostX(const pf::Node& node) {
    const pf::MeshFilter* filter = node.getComponent<pf::MeshFilter>();
    const pf::Mesh* mesh = filter != nullptr ? filter->sharedMesh().get() : nullptr;
    float outermost = 0;
    if (mesh == nullptr) return outermost;
    for (const pf::Vec3& vertex : mesh->vertices())
        if (std::fabs(vertex.x) > std::fabs(outermost)) outermost = vertex.x;
    return outermost;
}

/// A blade piece swinging on a hinge: free of its parent, a light body of its own, its collider off.
pf::RigidBody& hingeBladePiece(pf::Node& piece, float mass, pf::RigidBody* connected, const pf::Vec3& axis,
                               const pf::Vec3& anchor, const pf::JointLimits& limits) {
    piece.setParent(nullptr, true);
    pf::RigidBody& rigid = piece.addComponent<pf::RigidBody>();
    rigid.setUseGravity(true);
    rigid.setKinematic(false);
    rigid.setMass(mass);
    pf::Node* carrier = piece.childCount() == 1 ? piece.child(0) : &piece;
    if (pf::Collider* collider = colliderOf(carrier)) collider->setEnabled(false);
    pf::HingeJoint& hinge = piece.addComponent<pf::HingeJoint>();
    hinge.setConnectedBody(connected);
    hinge.setAxis(axis);
    hinge.setAnchor(anchor);
    hinge.setLimits(limits);
    hinge.setUseLimits(true);
    return rigid;
}

/// Breaks the part, then queues its children (as they were named before it broke).
void breakWithChildren(ModelControl& mc, PartData& record) {
    const float child1 = record.childPartNum1;
    const float child2 = record.childPartNum2;
    mc.breakPart(&record);
    for (const float child : {child1, child2}) {
        if (!(child > 0)) continue;
        for (PartData& other : mc.pd)
            if (other.partNum == child && other.colideFlag == 0) other.colideFlag = 3;
    }
}

/// Judges a part that was hit: the whole model, a rotor or propeller, or the part by its own limits.
void judgeHit(ModelControl& mc, PartData& record) {
    record.colideFlag = 2;
    const float speed = record.velocity.magnitude();
    const bool propellerName =
        record.partName.find("Prop") != std::string::npos || record.partName.find("prop") != std::string::npos;
    if (speed > mc.maxPartsCrashSpeed * kBreakAllFactor) {
        mc.breakAll = 1;
        mc.modelCrash = 1;
        pf::Log::info("Crash due to hign speed - modelCrash=true,breakAll=true");
    } else if (record.pType == kPartTypeMainRotor) {
        if (pf::Collider* collider = colliderOf(record.go.get())) {
            collider->setEnabled(false);
            collider->setTrigger(true);
        }
        mc.mainRotorCrash = 1;
        mc.modelCrash = 1;
        pf::Log::info("Crash due main rotor hit - modelCrash=true,mainRotorCrash=true part name=" + record.partName);
    } else if (record.pType == kPartTypeTailOrProp && mc.modelType == ModelControl::MODELTYPE_HELI) {
        mc.tailRotorCrash = 1;
        pf::Log::info("Heli tail rotor break - tailRotorCrash=true");
    } else if ((record.pType == kPartTypeTailOrProp && mc.modelType == ModelControl::MODELTYPE_PLANE) ||
               propellerName) {
        if (pf::Collider* collider = colliderOf(record.go.get())) collider->setEnabled(false);
        mc.modelCrash = 1;
        mc.propCrash = 1;
        pf::Log::info("Plane prop crash - modelCrash=true, propCrash=true");
    } else if (record.pType == kPartTypeOwnLimits) {
        const float horizontal = std::hypot(record.velocity.x, record.velocity.z);
        const float vertical = std::fabs(record.velocity.y);
        record.colideFlag = 0;  // armed again unless it breaks
        if (record.horizontalSpeed < horizontal || record.verticalSpeed < kVerticalShare * vertical) {
            record.colideFlag = 2;
            breakWithChildren(mc, record);
        }
    }
}

/// The part comes off: a free node with a body of its own, thrown at a random speed.
void detachPart(ModelControl& mc, pf::Node& part) {
    part.setParent(nullptr, true);
    pf::RigidBody& rigid = part.addComponent<pf::RigidBody>();
    rigid.setContinuousCollision(true);
    const float r1 = mc.crashDraw();
    const float r2 = mc.crashDraw();
    const float r3 = mc.crashDraw();
    rigid.setVelocity({kBreakOffSpeed.x * r1, kBreakOffSpeed.y * r2, kBreakOffSpeed.z * r3});
}

/// The flight-model node that goes with the part, with the surface it carries.
void removeFlightSurface(ModelControl& mc, const PartData& record) {
    const std::string& surface = record.liftSurfName.empty() ? record.partName : record.liftSurfName;
    if (pf::Node* flight = ModelControl::findTransform(surface + "_mov", mc.fmodelObj.get())) {
        mc.engine().destroy(*flight);
        return;
    }
    pf::Log::info("flight surface not found: name=" + surface + "_mov" + " liftSurfName=" + record.liftSurfName +
                  " partName=" + record.partName + "_mov");
}

}  // namespace

float ModelControl::crashDraw() {
    return crashRandom ? crashRandom() : engine().random().value();
}

void ModelControl::createBreakParts() {
    if (pr == nullptr || pr->values("breakPart0") == nullptr) return;
    int count = 0;
    while (count < kMaxBreakParts && pr->values("breakPart" + pf::TextNumbers::format(count)) != nullptr) ++count;
    pd.assign(static_cast<std::size_t>(count), PartData{});
    maxPartsCrashSpeed = 0;
    for (int n = 0; n < count; ++n) {
        PartData& record = pd[static_cast<std::size_t>(n)];
        record.loadData("breakPart" + pf::TextNumbers::format(n), *pr);
        maxPartsCrashSpeed = std::max(maxPartsCrashSpeed, record.crashSpeed);
    }
}

void ModelControl::initBreakParts(pf::Node* node) {
    if (node == nullptr || pd.empty()) return;
    for (PartData& record : pd)
        if (record.partName == node->name()) record.go = node->handle();
    for (std::size_t i = 0; i < node->childCount(); ++i) initBreakParts(node->child(i));
}

void ModelControl::onCollisionEnter(const pf::Collision& collision) {
    if (notReady || collision.contacts.empty() || modelCrashFlag != 0 || pd.empty()) return;
    for (const pf::ContactPoint& contact : collision.contacts) {
        for (PartData& record : pd) {
            if (record.colideFlag != 0) continue;
            if (!namesPart(contact.thisCollider, record) && !namesPart(contact.otherCollider, record)) continue;
            record.colideFlag = 1;
            record.velocity = collision.relativeVelocity;
        }
    }
}

void ModelControl::updateCrash() {
    if (pd.empty()) return;
    for (PartData& record : pd) {
        if (record.colideFlag == 3) {
            record.colideFlag = 4;
            breakWithChildren(*this, record);
        }
        if (record.colideFlag == 1) judgeHit(*this, record);
    }

    const float fallLimit = modelTransCapab >= 1 ? kFallLimitConvertible : kFallLimit;
    const pf::Node* root = model.get();
    if (demoMode == 0 && modelCrashFlag == 0 && root != nullptr && root->position().y < groundLevel - fallLimit)
        breakAll = modelCrash = propCrash = mainRotorCrash = 1;

    if (breakAll == 1) {
        breakAll = 2;
        pf::Log::info("breakAll=true - breakimng all parts ");
        for (PartData& record : pd) breakPart(&record);
        modelCrashFlag = 1;
    } else if (modelCrash == 1) {
        modelCrashFlag = 1;
        modelCrash = 2;
        pf::Log::info("modelCrash=true - check all parts and break if crash speed exceeded");
        const pf::RigidBody* rigid = body.get();
        const float speed = rigid != nullptr ? rigid->velocity().magnitude() : 0.0f;
        for (PartData& record : pd) {
            if (!(record.crashSpeed < speed)) continue;
            pf::Log::info("modelCrash=true - break the part because crash speed exceeded");
            breakPart(&record);
        }
    }

    if (mainRotorCrash == 1 && rpm < kBladeBreakRpm && f1 == 0) {
        breakMainBlades();
        f1 = 1;
    }
}

void ModelControl::breakPart(PartData* record) {
    if (record == nullptr) return;
    try {
        if (record->pType == kPartTypeMainRotor) {
            mainRotorCrash = 1;
            return;
        }
        if (record->pType == kPartTypeTailOrProp) {
            propCrash = 1;
            return;
        }
        pf::Node* part = record->go.get();
        if (part == nullptr) return;
        // A primitive collider hangs on a collision node named after its body node: the body node breaks.
        if (pf::Node* parent = part->parent(); parent != nullptr && parent->name() == part->name()) {
            part = parent;
            record->go = part->handle();
        }
        if (record->statusFlag == 1) return;
        record->statusFlag = 1;
        detachPart(*this, *part);
        removeFlightSurface(*this, *record);
        if (record->partName == "propdisk" || record->partName == "movabledisk") engine().destroy(*part);
    } catch (const std::exception&) {
        // A part that cannot come off stays on; the crash step goes on with the next one.
    }
}

void ModelControl::breakMainBlades() {
    breakOneBlade("mainblade1", "mainblade1a");
    if (crashDraw() < kSecondBladeChance) breakOneBlade("mainblade2", "mainblade2a");
}

void ModelControl::breakOneBlade(std::string_view name1, std::string_view name2) {
    pf::Node* root = model.get();
    const std::string first(name1);
    const std::string second(name2);
    pf::Log::info("BreakOneBlade: " + first + " " + second + " name=" + (root != nullptr ? root->name() : ""));
    pf::Node* inner = findTransform(name1, root);
    pf::Node* outer = findTransform(name2, root);
    if (inner == nullptr || outer == nullptr) {
        pf::Log::info("BreakOneBlade: " + (inner == nullptr ? first : second) + " not found");
        return;
    }
    pf::RigidBody& innerBody =
        hingeBladePiece(*inner, kInnerBladeMass, body.get(), pf::Vec3(0, 1, 0), pf::Vec3(), kInnerBladeSwing);
    const float tip = outermostX(*inner);
    hingeBladePiece(*outer, kOuterBladeMass, &innerBody, pf::Vec3(0, 0, 1), pf::Vec3(tip, 0, 0), kOuterBladeSwing);
}

}  // namespace rcsim
