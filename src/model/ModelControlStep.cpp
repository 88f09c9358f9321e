// The running model: the start-up step, the physics step (mass properties,
// then the radio parts in the fixed type order) and the per-frame step (sky
// once, the hub's convertible flag, transformation, smoke, servo visuals,
// sounds, ground probe, blob shadow, crash step).

#include "model/ModelControl.h"

#include "radio/Controller.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"

#include "platform/audio/Audio.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <exception>

namespace rcsim {

using platform::mathf::finiteOr;

namespace {

constexpr float kProbeRise = 100;         ///< m above the model the ground ray starts
constexpr float kProbeLength = 1000;      ///< m
constexpr float kGroundPlaneDrop = 0.5f;  ///< m below the ground level
constexpr float kShadowLift = 0.01f;      ///< m above the ground point
constexpr float kShadowParked = -10000;   ///< m: where the shadow waits while over water
constexpr float kShadowSmallest = 0.1f;   ///< scale factor at and above s_height

/// A copy of the shipped scene object at path, or null (the engine has no resources or none is there).
pf::Node* instantiateResource(pf::Engine& engine, std::string_view path) {
    pf::Resources* resources = engine.module<pf::Resources>();
    const std::shared_ptr<pf::Prefab> prefab = resources != nullptr ? resources->load<pf::Prefab>(path) : nullptr;
    return prefab != nullptr ? &prefab->instantiate(engine) : nullptr;
}

void collectSmokeSystems(pf::Node& node, std::vector<pf::ParticleSystem*>& found) {
    if (node.name() == "Smoke1")
        for (pf::ParticleSystem* system : node.getComponents<pf::ParticleSystem>()) found.push_back(system);
    for (std::size_t i = 0; i < node.childCount(); ++i) collectSmokeSystems(*node.child(i), found);
}

template <class Parts>
std::size_t countOf(const Parts& parts) {
    return parts ? parts->size() : 0;
}

}  // namespace

void ModelControl::start() {
    breakAll = modelCrash = propCrash = mainRotorCrash = tailRotorCrash = 0;
    transPlaneEngine = transHeliEngine = transCarEngine = transBoatEngine = transDroneEngine = 0;
    transPlaneConv = transHeliConv = transDroneConv = transGearConv = transHullConv = transWheelsDown = 0;
    // On the collider layer before anything casts a ray (the ground probe and the wheels also hit layer 0),
    // so nothing finds the model itself before its first physics step.
    if (pf::Node* root = model.get(); root != nullptr && !notReady) {
        setColLayer(*root, LAYER_MODEL_COLLIDER);
        colLayersSet = true;
    }
    if (pf::Node* blob = instantiateResource(engine(), "Shadow1")) {
        blob->setName(node().name() + "Shadow");
        shadow = blob->handle();
        const pf::Vec3 low = getModelBoundsMin();
        const pf::Vec3 high = getModelBoundsMax();
        s_scale1 = s_scale * 0.1f * 0.5f * ((high.x - low.x) + (high.z - low.z));
    }
    if (auto* audio = engine().module<pf::Audio>()) audio->setMasterVolume(1);
    createCarControl();
    if (!groundPlane) {
        groundPlane = engine().createNode(node().name() + "GroundPlane").handle();
        madeGroundPlane_ = true;
    }
    failedParts_.reserve(countOf(transmiters) + countOf(servos) + countOf(gyros) + countOf(mixers) +
                         countOf(receivers) + countOf(motors) + countOf(switches));
}

void ModelControl::onDestroy() {
    if (pf::Node* blob = shadow.get()) engine().destroy(*blob);
    if (pf::Node* marker = groundPlane.get(); marker != nullptr && madeGroundPlane_) engine().destroy(*marker);
}

void ModelControl::fixedUpdate() {
    if (notReady) return;
    pf::Node* root = model.get();
    if (!colLayersSet && root != nullptr) {
        colLayersSet = true;
        setColLayer(*root, LAYER_MODEL_COLLIDER);
    }
    updateCenterOfMass();
    if (const pf::RigidBody* rigid = body.get(); rigid != nullptr && root != nullptr)
        localAngularVelocity = root->inverseTransformDirection(rigid->angularVelocity());

    // A part reads what an earlier kind computed in this step and what a later kind computed in the last.
    pf::Engine& loop = engine();
    const float dt = loop.time().deltaTime();
    stepPoseTaken_ = false;
    steppingParts_ = true;
    stepRadioParts(loop, transmiters, dt);
    stepRadioParts(loop, servos, dt);
    stepRadioParts(loop, gyros, dt);
    stepRadioParts(loop, mixers, dt);
    stepRadioParts(loop, receivers, dt);
    stepRadioParts(loop, motors, dt);
    stepRadioParts(loop, switches, dt);
    steppingParts_ = false;
}

const ModelControl::StepPose* ModelControl::stepPose() const {
    if (!steppingParts_) return nullptr;
    if (stepPoseTaken_) return &stepPose_;
    stepPoseTaken_ = true;
    StepPose pose;
    const pf::Node* root = model.get();
    const pf::RigidBody* rigid = body.get();
    pose.hasRoot = root != nullptr;
    pose.hasBody = rigid != nullptr;
    if (rigid != nullptr) pose.velocity = finiteOr(rigid->velocity(), 0);
    if (root != nullptr) {
        // One inverse rotation for both directions: the same numbers as two inverseTransformDirection calls.
        const pf::Quat toModel = root->rotation().inverse();
        pose.up = finiteOr(toModel * pf::Vec3::up(), 0);
        pose.height = finiteOr(root->position().y, 0);
        if (rigid != nullptr) pose.localVelocity = finiteOr(toModel * pose.velocity, 0);
    }
    stepPose_ = pose;
    return &stepPose_;
}

template <class Part>
void ModelControl::stepRadioParts(pf::Engine& loop, RadioParts<Part>& parts, float dt) {
    if (!parts) return;
    for (const std::unique_ptr<Part>& part : *parts) {
        Part& stepped = *part;
        if (loop.invokeHook(*this, pf::Hook::FixedUpdate, [&stepped, dt] { stepped.physicsStep(dt); })) continue;
        SimPart& failed = stepped;
        if (std::find(failedParts_.begin(), failedParts_.end(), &failed) != failedParts_.end()) continue;
        failedParts_.push_back(&failed);
        pf::Log::error("ModelControl: " + failed.type() + " " + failed.name() +
                       " failed in its physics step (logged once)");
    }
}

void ModelControl::update() {
    if (notReady) return;
    try {
        if (!skySet) {
            skySet = true;
            setSkyBox(cubeMap, model.get());
        }
        Controller* hub = ctl.get();
        if (hub == nullptr) return;  // no hub pushed yet: the rest waits for it
        hub->transModel = modelTransCapab >= 1;
        const float dt = engine().time().deltaTime();
        updateTransformModel();
        updateSmoke();
        if (servos)
            for (const std::unique_ptr<SimServo>& servo : *servos) servo->Update(dt);
        sound.update(dt);
        if (const pf::Node* root = model.get()) {
            updateGroundDistance(root->position());
            placeShadow(root->position().y);
        }
        updateCrash();
    } catch (const std::exception&) {
        // A failing frame step ends this frame's step; the next frame starts again.
    }
}

float ModelControl::getGroundDistance(const pf::Vec3& position) const {
    return position.y - groundLevel;
}

void ModelControl::updateGroundDistance(const pf::Vec3& p) {
    overWater = false;
    constexpr pf::LayerMask kGroundAndWater = pf::LayerMask{1} << 0 | pf::LayerMask{1}
                                                                          << ModelControl::LAYER_WATER_COLLIDER;
    const auto hit = pf::Physics::raycast(engine(), p + pf::Vec3(0, kProbeRise, 0), pf::Vec3(0, -1, 0), kProbeLength,
                                          kGroundAndWater);
    if (hit) {
        groundProj = hit->point;
        if (const pf::Node* ground = hit->node.get())
            overWater = ground->name().find("Water") != std::string::npos || ground->layer() == LAYER_WATER_COLLIDER;
    }
    groundLevel = groundProj.y;
    groundDistance = p.y - groundLevel;
    if (pf::Node* plane = groundPlane.get()) plane->setLocalPosition({0, groundLevel - kGroundPlaneDrop, 0});
}

void ModelControl::placeShadow(float modelHeight) {
    pf::Node* blob = shadow.get();
    if (blob == nullptr) return;
    const float y = overWater ? kShadowParked : groundProj.y + kShadowLift;
    blob->setPosition({groundProj.x, y, groundProj.z});
    const float h = std::clamp(modelHeight - y, 0.0f, s_height);
    const float shrink = s_height > 0 ? (s_height - h) / s_height : 0.0f;
    s_scale2 = s_scale1 * std::max(shrink, kShadowSmallest);
    blob->setLocalScale({s_scale2, 1, s_scale2});
}

void ModelControl::loadSmoke() {
    smokeFlag = -1;
    pf::Node* root = model.get();
    pf::Node* smoke = root != nullptr ? instantiateResource(engine(), "Common/Smoke/Smoke1") : nullptr;
    if (smoke == nullptr) return;
    smoke->setName("Smoke1");
    smoke->setParent(root, true);
    smoke1 = smoke->handle();
    std::vector<pf::ParticleSystem*> systems;
    collectSmokeSystems(*root, systems);
    for (pf::ParticleSystem* system : systems) {
        smoke1System = system->handle<pf::ParticleSystem>();
        system->stop();
        smokeFlag = 0;
        if (modelType == MODELTYPE_HELI) system->node().rotate({90, 0, 0}, pf::Space::Self);
    }
}

void ModelControl::updateSmoke() {
    pf::ParticleSystem* system = smoke1System.get();
    if (system == nullptr || smokeFlag <= 0) return;
    const bool heli = modelType == MODELTYPE_HELI;
    float speed = 0.5f;
    float size = 0.3f;
    if (rpm >= 0.05f) {
        speed = std::max(5 * rpm, 3.0f);
        size = 1;
    }
    if (heli) speed = 0.5f * relativePropPitchDegree;
    system->main.startSpeed = speed;
    system->main.startSize = size;
    const bool heavy = smokeFlag == 2;
    system->emission.rateOverTime = heavy ? 200.0f : 100.0f;
    const float alpha = heavy ? (heli ? 40.0f : 100.0f) : (heli ? 20.0f : 50.0f);
    system->main.startColor = pf::Color(1, 1, 1, alpha / 255.0f);
}

}  // namespace rcsim
