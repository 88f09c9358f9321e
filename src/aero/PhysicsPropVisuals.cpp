// The per-frame side of a propeller or rotor: which drive turns it on a
// convertible model, its colliders following the model's shape, the engine
// speed and throttle it reports to the model (sound, readouts and the
// stabilisation damping read them), the turning and parking of its visual
// nodes, and the fading of blades and blur disc by speed bands so that a fast
// propeller shows as a translucent disc.

#include "aero/PhysicsProp.h"

#include "model/ModelControl.h"
#include "radio/GearBoxInterface.h"

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace rcsim {

namespace {

constexpr float kFullTurn = 360.0f;
constexpr float kParkTurnDegSec = 108.00001f;  // how fast parking blades turn towards the park angle
constexpr float kParkTurn = 1;                 // parkProp: turn to parkDegree, then hold
constexpr float kParkHold = 2;                 // parkProp: held at parkDegree
constexpr float kWholeBladesCrash = 3;         // modelCrash: show whole blades, no disc
constexpr float kNewBlurVersion = 6;           // above: the blur follows this part's own speed
constexpr float kMinFade = 0.01f;

constexpr std::string_view kTwoSidedShader = "Custom/Standard2Sided";
constexpr std::string_view kFadingShader = "Custom/TransparentVertexLit";
constexpr pf::PropertyId kAmbient = pf::PropertyId::of("_Ambient");
constexpr pf::PropertyId kSpecColor = pf::PropertyId::of("_SpecColor");
constexpr pf::PropertyId kEmission = pf::PropertyId::of("_Emission");
constexpr pf::PropertyId kShininess = pf::PropertyId::of("_Shininess");
constexpr pf::PropertyId kReflectColor = pf::PropertyId::of("_ReflectColor");

constexpr std::array<std::string_view, 8> kGroupNames = {"Prop", "Prop1", "Prop2", "Prop3",
                                                         "tail", "tail1", "rotor", "rotor1"};
constexpr float kTailGroup = 5;
constexpr float kTail1Group = 6;

/// Disc and blade fade values of one speed band: the band applies above its speed.
struct BlurBand {
    float above;
    float disc;
    float blade;
};
constexpr std::array<BlurBand, 5> kBlurBands = {{
    {0.9f, 0.9f, 0.98f},
    {0.8f, 0.85f, 0.96f},
    {0.7f, 0.8f, 0.94f},
    {0.6f, 0.77f, 0.92f},
    {0.2f, 0.73f, 0.9f},
}};
constexpr BlurBand kAtRest = {0, 1, 0};

float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

/// 1 for "Prop" up to 8 for "rotor1" (exact match), 0 for any other name.
float groupNumber(std::string_view renderGroupName) {
    for (std::size_t i = 0; i < kGroupNames.size(); ++i) {
        if (kGroupNames[i] == renderGroupName) return static_cast<float>(i + 1);
    }
    return 0;
}

/// The groups whose last character is a suffix after the node word ("Prop1" → "PropBlades1_rot").
bool hasSuffix(float group) {
    return group == 2 || group == 3 || group == 6 || group == 8;
}

/// The names of the four visual nodes of a render group.
struct VisualNames {
    std::string prop, blades, head, disk;
};

VisualNames visualNames(const std::string& group, float number) {
    std::string base = group;
    std::string suffix;
    if (group.size() >= 3 && hasSuffix(number)) {
        base = group.substr(0, group.size() - 1);
        suffix = group.substr(group.size() - 1);
    }
    return {group + "_rot", base + "Blades" + suffix + "_rot", base + "Head" + suffix + "_rot",
            base + "Disk" + suffix + "_rot"};
}

/// rotDeg brought back into 0..360: once either way, as a normal frame's turn needs; a turn of more than
/// a whole revolution in one frame is wrapped fully so the angle stays bounded.
float wrapDegrees(float deg) {
    if (!std::isfinite(deg)) return 0;
    if (deg > kFullTurn) deg -= kFullTurn;
    if (deg < 0) deg += kFullTurn;
    if (deg > kFullTurn || deg < 0) {
        deg = std::fmod(deg, kFullTurn);
        if (deg < 0) deg += kFullTurn;
    }
    return deg;
}

const BlurBand& blurBand(float s) {
    for (const BlurBand& band : kBlurBands) {
        if (s > band.above) return band;
    }
    return kAtRest;
}

/// The see-through material that replaces a two-sided one once, keeping its texture.
std::shared_ptr<pf::Material> fadingMaterial(pf::Engine& engine, const pf::Material& old) {
    auto* world = engine.module<pf::RenderWorld>();
    std::shared_ptr<const pf::Shader> shader = world != nullptr ? world->shaders().find(kFadingShader) : nullptr;
    if (!shader) return nullptr;
    auto fading = std::make_shared<pf::Material>(std::move(shader), old.name());
    fading->setMainTexture(old.mainTexture());
    fading->setColor(kAmbient, pf::Color(0, 0, 0, 0));
    fading->setColor(kSpecColor, pf::Color(0, 0, 0, 0));
    fading->setColor(kEmission, pf::Color(0.4f, 0.4f, 0.4f, 0));
    fading->setFloat(kShininess, 0);
    fading->setColor(kReflectColor, pf::Color(0, 0, 0, 0));
    return fading;
}

/// Children first, then the node: a translucent material takes the alpha 1 − max(t, 0.01).
void fadeTree(pf::Node& node, float t) {
    for (std::size_t i = 0; i < node.childCount(); ++i) fadeTree(*node.child(i), t);
    auto* renderer = node.getComponent<pf::MeshRenderer>();
    if (renderer == nullptr) return;
    std::shared_ptr<pf::Material> material = renderer->material();
    if (!material) return;
    const pf::Color c = material->color();
    if (c.a == 1) return;
    if (material->shaderName().find(kTwoSidedShader) != std::string::npos) {
        if (auto fading = fadingMaterial(node.engine(), *material)) {
            renderer->setSharedMaterial(std::move(fading));
            material = renderer->material();
        }
    }
    material->setColor(pf::Color(c.r, c.g, c.b, 1 - std::max(t, kMinFade)));
}

/// The drive in use for this frame; sets the part's speed fraction (not yet clamped) and gives its
/// revolutions per second. A convertible model's plane engine turns by the drone speed.
float chooseDrive(PhysicsProp& part, ModelControl& owner) {
    const auto fraction = [&part](float speed) {
        return part.propMaxRPM > 0 ? finiteOrZero(speed / part.propMaxRPM) : 0.0f;
    };
    part.rpm = fraction(part.propRPM);
    if (owner.modelTransCapab == 0 || owner.transDroneConv > 0) {
        part.controllingPartGearBox.set(part.controllingPartGearBox0.get());
    } else if (owner.transPlaneEngine > 0) {
        part.controllingPartGearBox.set(part.controllingPartGearBox1.get());
        part.rpm = fraction(part.propRPM1);
        const float rs = finiteOrZero(part.propRPM1 / 60);
        if (part.transformType() == ModelControl::TRANSFORM_DRONE_ENG && part.controlSound == 1) {
            owner.rpm = part.rpm;
            owner.rpmSec = rs;
        }
        return rs;
    } else if (!part.controllingPartGearBox) {
        part.controllingPartGearBox.set(part.controllingPartGearBox0.get());
    }
    return finiteOrZero(part.propRPM / 60);
}

/// The frame's turn while the model parks its blades: forward towards the park angle, or held there;
/// parking silences the engine. Any other park state keeps the turn.
float parkingTurn(float& rotDeg, ModelControl& owner, float dt, float turn) {
    if (owner.parkProp == kParkTurn) {
        owner.rpm = 0;
        turn = dt * kParkTurnDegSec;
        if (std::fabs(rotDeg - owner.parkDegree) <= turn) {
            rotDeg = owner.parkDegree;
            turn = 0;
        }
    } else if (owner.parkProp == kParkHold) {
        owner.rpm = 0;
        rotDeg = owner.parkDegree;
        turn = 0;
    }
    return turn;
}

/// The propeller node turns about its y; blades, hub and disc too, or about z in the tail groups.
void turnNodes(PhysicsProp& part) {
    const bool tail = part.legacyPropName == kTailGroup || part.legacyPropName == kTail1Group;
    const pf::Quat spin = pf::Quat::euler(0, part.rotDeg, 0);
    const pf::Quat inner = tail ? pf::Quat::euler(0, 0, part.rotDeg) : spin;
    if (pf::Node* n = part.propTg.get()) n->setLocalRotation(spin);
    for (const auto* handle : {&part.propBladesTg, &part.propHeadTg, &part.propDiskTg}) {
        if (pf::Node* n = handle->get()) n->setLocalRotation(inner);
    }
}

void bindNamed(pf::Node& node, const VisualNames& names, PhysicsProp& part) {
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        pf::Node& child = *node.child(i);
        const std::string& name = child.name();
        if (name == names.prop) part.propTg = child.handle();
        if (name == names.blades) part.propBladesTg = child.handle();
        if (name == names.head) part.propHeadTg = child.handle();
        if (name == names.disk) part.propDiskTg = child.handle();
        bindNamed(child, names, part);
    }
}

}  // namespace

// --- set-up ----------------------------------------------------------------------------------------

void PhysicsProp::bindVisuals() {
    legacyPropName = groupNumber(renderGroupName);
    const ModelControl* owner = mctx();
    const pf::Node* root = owner != nullptr ? owner->model.get() : nullptr;
    initPropRenderer(root != nullptr ? root->find("body") : nullptr);
}

void PhysicsProp::initPropRenderer(pf::Node* tr) {
    if (tr == nullptr) return;
    bindNamed(*tr, visualNames(renderGroupName, legacyPropName), *this);
}

void PhysicsProp::remapHandles(pf::HandleRemap& remap) {
    PhysicsPart::remapHandles(remap);
    remap(propTg, propBladesTg, propHeadTg, propDiskTg);
}

// --- each frame ------------------------------------------------------------------------------------

void PhysicsProp::update() {
    frameStep(engine().time().deltaTime());
}

void PhysicsProp::frameStep(float frameTime) {
    ModelControl* owner = mctx();
    if (owner == nullptr) return;
    const float dt = std::isfinite(frameTime) && frameTime > 0 ? frameTime : 0.0f;
    float rs = chooseDrive(*this, *owner);
    rpm = std::clamp(rpm, 0.0f, 1.0f);
    if (owner->transBoatEngine == 1 && waterCoef != 0) owner->propWaterCoef = finiteOrZero(waterCoef1 / waterCoef);

    updateTransColliders(propDiskTg.get());
    updateTransColliders(propTg.get());

    const bool engaged = getTransEngineCoef() > 0;
    if (engaged && isDummy) {
        rpm = finiteOrZero(owner->rpm);
        rs = finiteOrZero(owner->rpmSec);
    } else if (engaged && controlSound == 1) {
        owner->rpm = rpm;
        owner->rpmSec = rs;
        if (const GearBoxInterface* drive = controllingPartGearBox.get())
            owner->curThrot = finiteOrZero(drive->getThrotPos());
    }

    float turn = dt * rs * kFullTurn * (propDirection == 1 ? 1.0f : -1.0f);
    if (engaged) turn = parkingTurn(rotDeg, *owner, dt, turn);
    rotDeg = wrapDegrees(rotDeg + turn);
    turnNodes(*this);

    BlurBand band = blurBand(owner->verNumber > kNewBlurVersion ? rpm : owner->rpm);
    if (owner->modelCrash == kWholeBladesCrash) band = kAtRest;
    setTransp(propTg.get(), band.blade);
    setTransp(propBladesTg.get(), band.blade);
    setTransp(propDiskTg.get(), band.disc);
}

void PhysicsProp::updateTransColliders(pf::Node* go) {
    const ModelControl* owner = mctx();
    if (go == nullptr || owner == nullptr || owner->modelTransCapab == 0) return;
    const float t = transformType();
    const bool heli = owner->transHeliConv == 1 && t == ModelControl::TRANSFORM_HELI_ENG;
    const bool plane = owner->transPlaneConv == 1 &&
                       (t == ModelControl::TRANSFORM_PLANE_ENG || t == ModelControl::TRANSFORM_DRONE_ENG);
    const bool drone = owner->transDroneConv == 1 && t == ModelControl::TRANSFORM_DRONE_ENG;
    enableColliders(go, heli || plane || drone);
}

void PhysicsProp::enableColliders(pf::Node* go, bool en) {
    if (go == nullptr) return;
    if (auto* collider = go->getComponent<pf::Collider>()) collider->setEnabled(en);
    for (std::size_t i = 0; i < go->childCount(); ++i) enableColliders(go->child(i), en);
}

void PhysicsProp::setTransp(pf::Node* tr, float v) {
    if (tr == nullptr) return;
    for (std::size_t i = 0; i < tr->childCount(); ++i) fadeTree(*tr->child(i), v);
}

}  // namespace rcsim
