#pragma once
// Models whose physical parts do the work, built through the model assembly from a parameter text and a
// small node tree, shared by the aero step's allocation test, its benchmark and the flight scenarios:
// a plane with 10 lifting surfaces, a propeller and a drag sphere; a helicopter with a main and a tail
// rotor; and the builder that turns either (or a test's own) into an assembled model.

#include "aero/PhysicsPart.h"
#include "aero/Wind.h"
#include "model/ModelControl.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Node.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::test {

/// A physical part's node pair in the "fmodel" tree: the pivot "<name>_rot" at a pose in model axes and its
/// child "<name>", which carries the part (and, for a surface, its plate mesh).
struct AeroPartNode {
    std::string name;
    pf::Vec3 position;    ///< m, model axes
    pf::Vec3 euler;       ///< degrees
    float halfSpan = 0;   ///< m along the part's x; with halfChord the plate mesh (none when 0)
    float halfChord = 0;  ///< m along the part's z
};

struct AeroModel {
    std::vector<std::string> params;  ///< the parameter file's lines
    std::vector<AeroPartNode> parts;
    pf::Vec3 fuselage{0.2f, 0.2f, 1.0f};  ///< m, the body's box collider
};

/// Appends a "#begin kind.name" ... "#end kind.name" section.
inline void addSection(std::vector<std::string>& lines, const std::string& kind, const std::string& name,
                       const std::vector<std::string>& keys) {
    lines.push_back("#begin " + kind + "." + name);
    lines.insert(lines.end(), keys.begin(), keys.end());
    lines.push_back("#end " + kind + "." + name);
}

/// A servo on receiver channel ch that turns a lifting surface about its x axis.
inline std::vector<std::string> surfaceServo(int ch, const std::string& surface, float ratio) {
    return {"inputName Rx",
            "inputType receiver",
            "inputChanel " + std::to_string(ch),
            "servoLinkRatio " + std::to_string(ratio),
            "controlledPartName " + surface,
            "controlledPartType liftsurface",
            "controlledPartMovement rotate",
            "controlledAxisName x"};
}

/// A 1.2 kg plane: two wing panels, flaps and ailerons on each side, a stabiliser with two elevator halves
/// and a fin (10 lifting surfaces, the tail in the propeller's wash), a nose propeller on a motor and a
/// drag sphere for the fuselage.
inline AeroModel tenSurfacePlane() {
    AeroModel m;
    m.params = {"#begin params",    "verNumber 6",           "modelType 1", "modelMass 1.2",
                "dimensions 1 1 1", "centerOfGravity 0 0 0", "#end params"};
    auto& lines = m.params;
    addSection(lines, "transmiter", "Tx", {"txmodel 2"});
    addSection(lines, "receiver", "Rx", {"inputName Tx", "inputType transmiter"});
    addSection(lines, "servo", "LAil", surfaceServo(1, "LAileron", 1));
    addSection(lines, "servo", "RAil", surfaceServo(1, "RAileron", -1));
    addSection(lines, "servo", "LElev", surfaceServo(2, "LElevator", 1));
    addSection(lines, "servo", "RElev", surfaceServo(2, "RElevator", 1));
    addSection(lines, "servo", "Rud", surfaceServo(4, "Fin", 1));
    addSection(lines, "servo", "Thr", {"inputName Rx", "inputType receiver", "inputChanel 3"});
    addSection(lines, "motor", "E",
               {"inputThrotName Thr", "inputThrotType servo", "inputThrotChanel 1", "maxRPM 12000",
                "powerCurveWatts 0 60 120 180 240"});
    addSection(lines, "propeller", "Propeller",
               {"inputMotorName E", "inputMotorType motor", "propDiamInch 10", "propPitchDegree 12", "controlSound 1",
                "propDirection 1"});
    addSection(lines, "dragsphere", "Sphere1", {"dragCoef 0.5"});
    const std::vector<std::string> washed = {"thrustWashName Propeller", "propWashCoef 1"};
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        addSection(lines, "liftsurface", s + "Wing", {"airfoilDataName NACA-0012", "liftCoef 1.1"});
        addSection(lines, "liftsurface", s + "Flap", {"airfoilDataName NACA-0012"});
        addSection(lines, "liftsurface", s + "Aileron", {"airfoilDataName NACA-0009"});
        addSection(lines, "liftsurface", s + "Elevator", washed);
    }
    addSection(lines, "liftsurface", "Stab", washed);
    addSection(lines, "liftsurface", "Fin", washed);

    const float wingY = 0.1f;
    m.parts = {
        {"LWing", {-0.35f, wingY, 0.05f}, {-3, 0, 0}, 0.3f, 0.12f},
        {"RWing", {0.35f, wingY, 0.05f}, {-3, 0, 0}, 0.3f, 0.12f},
        {"LFlap", {-0.2f, wingY, -0.12f}, {0, 0, 0}, 0.15f, 0.04f},
        {"RFlap", {0.2f, wingY, -0.12f}, {0, 0, 0}, 0.15f, 0.04f},
        {"LAileron", {-0.55f, wingY, -0.12f}, {0, 0, 0}, 0.15f, 0.04f},
        {"RAileron", {0.55f, wingY, -0.12f}, {0, 0, 0}, 0.15f, 0.04f},
        {"Stab", {0, 0.05f, -0.75f}, {0, 0, 0}, 0.25f, 0.07f},
        {"LElevator", {-0.12f, 0.05f, -0.85f}, {0, 0, 0}, 0.12f, 0.03f},
        {"RElevator", {0.12f, 0.05f, -0.85f}, {0, 0, 0}, 0.12f, 0.03f},
        {"Fin", {0, 0.15f, -0.8f}, {0, 0, 90}, 0.1f, 0.08f},
        {"Propeller", {0, 0, 0.55f}, {90, 0, 0}},
        {"Sphere1", {0, 0, 0}, {0, 0, 0}, 0.1f, 0.4f},
    };
    return m;
}

/// A 3 kg helicopter: a main rotor on the motor's first drive shaft and a tail rotor on its second, with
/// collective, cyclic and tail pitch from the transmitter's helicopter mix.
inline AeroModel helicopter() {
    AeroModel m;
    m.params = {"#begin params",          "verNumber 6",           "modelType 0", "modelMass 3",
                "dimensions 0.3 0.3 0.3", "centerOfGravity 0 0 0", "#end params"};
    auto& lines = m.params;
    addSection(lines, "transmiter", "Tx",
               {"txmodel 1", "throttleCurveNormal 0.6 0.6 0.6", "pitchCurveNormal -0.4 0 0.5",
                "tailPitchCurveNormal 0 0.1 0.2"});
    addSection(lines, "receiver", "Rx", {"inputName Tx", "inputType transmiter"});
    for (int ch = 1; ch <= 6; ++ch)
        addSection(lines, "servo", "S" + std::to_string(ch),
                   {"inputName Rx", "inputType receiver", "inputChanel " + std::to_string(ch)});
    addSection(lines, "motor", "E",
               {"inputThrotName S3", "inputThrotType servo", "inputThrotChanel 1", "maxRPM 3000",
                "powerCurveWatts 0 300 600 900 1200", "driveshaft2GearRatio 5"});
    addSection(
        lines, "mainrotor", "MainRotor",
        {"inputMotorName E", "inputMotorType motor", "inputMotorDriveshaftNumber 1", "propDiamInch 50",
         "propPitchDegree 6", "inputAileName S1", "inputAileType servo", "inputElevName S2", "inputElevType servo"});
    addSection(lines, "tailrotor", "TailRotor",
               {"inputMotorName E", "inputMotorType motor", "inputMotorDriveshaftNumber 2", "propDiamInch 9",
                "propPitchDegree 4"});
    m.parts = {
        {"MainRotor", {0, 0.25f, 0}, {0, 0, 0}},
        {"TailRotor", {0.05f, 0.1f, -0.9f}, {0, 0, 90}},
    };
    m.fuselage = {0.2f, 0.25f, 0.8f};
    return m;
}

/// The corners of a flat mesh in its node's x-z plane (a surface measures only its vertices).
inline std::shared_ptr<pf::Mesh> plateMesh(float halfSpan, float halfChord) {
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices(
        {{-halfSpan, 0, -halfChord}, {halfSpan, 0, -halfChord}, {halfSpan, 0, halfChord}, {-halfSpan, 0, halfChord}});
    return mesh;
}

/// Builds the model's root "name" at position (its body box, its "fmodel" tree of part nodes) and loads its
/// parameters, with hub as its input; organizeModel() is still to come. Null when the text does not load.
inline ModelControl* buildAeroModel(pf::Engine& engine, const AeroModel& spec, const pf::Vec3& position,
                                    Controller& hub, const std::string& name = "Model") {
    pf::Node& root = engine.createNode(name);
    root.setPosition(position);
    auto& model = root.addComponent<ModelControl>();
    engine.createNode("fuselage", &engine.createNode("body", &root))
        .addComponent<pf::BoxCollider>()
        .setSize(spec.fuselage);
    pf::Node& flight = engine.createNode("fmodel", &root);
    for (const AeroPartNode& part : spec.parts) {
        pf::Node& pivot = engine.createNode(part.name + "_rot", &flight);
        pivot.setLocalPosition(part.position);
        pivot.setLocalRotation(pf::Quat::euler(part.euler));
        pf::Node& carrier = engine.createNode(part.name, &pivot);
        if (part.halfSpan > 0 && part.halfChord > 0)
            carrier.addComponent<pf::MeshFilter>().setSharedMesh(plateMesh(part.halfSpan, part.halfChord));
    }
    if (model.mParams.loadParams(spec.params) != 0.0f) return nullptr;
    model.pr = model.mParams.getComponentPR("params", "params");
    model.model = root.handle();
    model.colliderMode = 1;
    model.curSkill = 2;
    model.ctl = hub.handle<Controller>();
    return &model;
}

/// buildAeroModel, then the assembly; null when either fails.
inline ModelControl* assembleAeroModel(pf::Engine& engine, const AeroModel& spec, const pf::Vec3& position,
                                       Controller& hub, const std::string& name = "Model") {
    ModelControl* model = buildAeroModel(engine, spec, position, hub, name);
    if (model == nullptr) return nullptr;
    model->organizeModel();
    return model->notReady ? nullptr : model;
}

/// The input hub on "Controller2". Its start (the first frame) puts every stick at -1; a test moves them after.
inline Controller& inputHub(pf::Engine& engine) {
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    hub.cd = std::make_shared<ControlerData>();  // no pad calibration: the sticks read what a test sets
    hub.cd->initCtlChans();
    return hub;
}

/// A shipped wind setting, loaded from the resources folder that holds "wind".
inline std::shared_ptr<Wind> shippedWind(const std::filesystem::path& resources, const std::string& setting) {
    auto wind = std::make_shared<Wind>();
    wind->resourcesRoot = resources;
    wind->windScriptName = setting;
    wind->loadFlag = 1;
    wind->calcWind(0.01f);
    return wind;
}

/// Every physical part of the model, depth first from its root (the order the assembly created them).
inline std::vector<PhysicsPart*> physicalParts(const ModelControl& model) {
    const pf::Node* root = model.model.get();
    return root != nullptr ? root->getComponentsInChildren<PhysicsPart>(true) : std::vector<PhysicsPart*>{};
}

/// A component whose fixed step calls a function. The engine runs fixed steps in creation order, so one
/// made just before a model's physical parts and one made just after them bracket the model's aero step.
class FixedStepMark : public pf::Cloneable<FixedStepMark> {
public:
    std::function<void()> reached;

protected:
    void fixedUpdate() override {
        if (reached) reached();
    }
};

/// An engine module whose physics step calls a function: added after the physics world, it runs right after
/// the world's step.
class PhysicsStepMark : public pf::EngineModule {
public:
    using pf::EngineModule::EngineModule;
    std::string_view name() const override { return "PhysicsStepMark"; }
    void physicsStep(float /*dt*/) override {
        if (reached) reached();
    }
    std::function<void()> reached;
};

/// The stages of a model's fixed steps as the engine runs them: the aero step (every physical part of the
/// model) lies between beforeAero and afterAero, the physics world's step between afterAero and
/// afterPhysics. Made in place of assembleAeroModel, on an engine whose physics world is already added.
struct MarkedAeroModel {
    MarkedAeroModel(pf::Engine& engine, const AeroModel& spec, const pf::Vec3& position, Controller& hub) {
        afterPhysics = &engine.addModule<PhysicsStepMark>();
        model = buildAeroModel(engine, spec, position, hub);
        if (model == nullptr) return;
        beforeAero = &engine.createNode("BeforeAero").addComponent<FixedStepMark>();
        model->organizeModel();
        afterAero = &engine.createNode("AfterAero").addComponent<FixedStepMark>();
        if (model->notReady) model = nullptr;
    }

    ModelControl* model = nullptr;
    FixedStepMark* beforeAero = nullptr;
    FixedStepMark* afterAero = nullptr;
    PhysicsStepMark* afterPhysics = nullptr;
};

}  // namespace rcsim::test
