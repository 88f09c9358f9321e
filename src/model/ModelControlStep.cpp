// The running model: the start-up step, the physics step (mass properties,
// then the radio parts in the fixed type order) and the per-frame step's
// input-hub flag, servo visuals and ground probe.

#include "model/ModelControl.h"

#include "radio/Controller.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"

#include "platform/io/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <exception>

namespace rcsim {

namespace {

constexpr float kProbeRise = 100;         ///< m above the model the ground ray starts
constexpr float kProbeLength = 1000;      ///< m
constexpr float kGroundPlaneDrop = 0.5f;  ///< m below the ground level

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
    createCarControl();
    if (!groundPlane) groundPlane = engine().createNode(node().name() + "GroundPlane").handle();
    failedParts_.reserve(countOf(transmiters) + countOf(servos) + countOf(gyros) + countOf(mixers) +
                         countOf(receivers) + countOf(motors) + countOf(switches));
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
    const float dt = engine().time().deltaTime();
    stepRadioParts(transmiters, dt);
    stepRadioParts(servos, dt);
    stepRadioParts(gyros, dt);
    stepRadioParts(mixers, dt);
    stepRadioParts(receivers, dt);
    stepRadioParts(motors, dt);
    stepRadioParts(switches, dt);
}

template <class Part>
void ModelControl::stepRadioParts(RadioParts<Part>& parts, float dt) {
    if (!parts) return;
    for (const std::unique_ptr<Part>& part : *parts) {
        SimPart& stepped = *part;
        if (engine().invokeHook(*this, pf::Hook::FixedUpdate, [&stepped, dt] { stepped.physicsStep(dt); })) continue;
        if (std::find(failedParts_.begin(), failedParts_.end(), &stepped) != failedParts_.end()) continue;
        failedParts_.push_back(&stepped);
        pf::Log::error("ModelControl: " + stepped.type() + " " + stepped.name() +
                       " failed in its physics step (logged once)");
    }
}

void ModelControl::update() {
    if (notReady) return;
    try {
        Controller* hub = ctl.get();
        if (hub == nullptr) return;  // no hub pushed yet: nothing this frame
        hub->transModel = modelTransCapab >= 1;
        const float dt = engine().time().deltaTime();
        if (servos)
            for (const std::unique_ptr<SimServo>& servo : *servos) servo->Update(dt);
        if (const pf::Node* root = model.get()) updateGroundDistance(root->position());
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

}  // namespace rcsim
