#pragma once
// A small car on a real Bullet body for the car controller's tests and benchmark: a root "Model" with
// its rigid body, a box collider on the model layer, the model controller (not assembled: it only
// carries the values the car reads), an input hub, and below "body" four visible wheel nodes with the
// wheel rigs a wheel part builds for them: a pivot "<name>-col1" at the wheel's pose under "body" and
// on it "<name>-col" (local yaw 90 degrees) with the UniversalWheel, its sphere collider (1.1 × radius,
// model layer) and the wheel part's settings. The visible wheels are yawed 90 degrees, the frame the
// wheel rig turns back so that the raycast wheels roll along the car's +z.
//
// The car's section is a "control.car" text with the four name keys; extra lines go in the section.
// The same file has the generated test car from files (TestCar).

#include "contact/CarControl.h"
#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "model/TestPlane.h"
#include "modelfiles/ModelParams.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::test {

/// The rig a wheel part builds for its visible wheel under target: a pivot "<wheel>-col1" at the wheel's
/// pose, on it "<wheel>-col" yawed by 90 degrees with the UniversalWheel, the wheel part's settings (its
/// defaults for a model of modelMass kg) and a sphere collider of 1.1 × radius on the model layer.
inline UniversalWheel& addWheelPartRig(pf::Engine& engine, pf::Node& target, pf::Node& wheel, pf::RigidBody& body,
                                       float radius, float modelMass) {
    pf::Node& pivot = engine.createNode(wheel.name() + "-col1", &target);
    pivot.setPosition(wheel.position());
    pivot.setRotation(wheel.rotation());
    pf::Node& col = engine.createNode(wheel.name() + "-col", &pivot);
    col.setLocalRotation(pf::Quat::euler(0, 90, 0));
    auto& uw = col.addComponent<UniversalWheel>();
    uw.mass = 0.01f;
    uw.radius = radius;
    uw.suspensionTravel = radius;
    uw.springRate = 10 * modelMass;
    uw.springPreload = 0.04f;
    uw.damping = modelMass;
    uw.rigidBody = body.handle<pf::RigidBody>();
    uw.forwardFrictionCoef = 0.3f;
    uw.forwardSlipCoef = 0.3f;
    uw.sidewayFrictionCoef = 1.0123f;
    uw.sidewaySlipCoef = 1;
    col.addComponent<pf::SphereCollider>().setRadius(radius * 1.1f);
    col.setLayer(ModelControl::LAYER_MODEL_COLLIDER);
    return uw;
}

struct CarRig {
    static constexpr float kWheelRadius = 0.06f;  ///< m
    static constexpr float kWheelBase = 0.5f;     ///< m, front to rear axle
    static constexpr float kTrack = 0.3f;         ///< m, left to right wheel
    static constexpr float kMass = 1.0f;          ///< kg, as the car section's default
    static constexpr float kRideHeight = 0.09f;   ///< m, wheel nodes over the ground at rest
    static constexpr int kModelLayer = ModelControl::LAYER_MODEL_COLLIDER;

    struct Corner {
        const char* name;
        float x, z;
    };
    static constexpr std::array<Corner, 4> kCorners = {{
        {"WheelLF", -kTrack / 2, kWheelBase / 2},
        {"WheelLB", -kTrack / 2, -kWheelBase / 2},
        {"WheelRF", kTrack / 2, kWheelBase / 2},
        {"WheelRB", kTrack / 2, -kWheelBase / 2},
    }};

    /// Builds the car at height y on engine (which must have its PhysicsWorld) and runs one frame in which
    /// everything but the car controller starts; missing lists the corner
    /// names left without a visible wheel and wheel rig, noRig those whose visible wheel has no wheel rig.
    CarRig(pf::Engine& engine, const std::vector<std::string>& extraLines, float y = kRideHeight,
           const std::vector<std::string>& missing = {}, const std::vector<std::string>& noRig = {}) {
        pf::Node& hubNode = engine.createNode("Controller2");
        hub = &hubNode.addComponent<Controller>();
        Controller::shared.reset();
        hub->cd = std::make_shared<ControlerData>();
        hub->cd->initCtlChans();
        hub->expo = 0;
        hub->controlMode = 2;

        root = &engine.createNode("Model");
        root->setPosition({0, y, 0});
        body = &root->addComponent<pf::RigidBody>();
        body->setMass(kMass);
        mc = &root->addComponent<ModelControl>();
        mc->model = root->handle();
        mc->body = body->handle<pf::RigidBody>();
        mc->ctl = hub->handle<Controller>();
        bodyNode = &engine.createNode("body", root);
        pf::Node& chassis = engine.createNode("chassis", bodyNode);
        chassis.setLocalPosition({0, 0.05f, 0});
        chassis.setLayer(kModelLayer);
        chassis.addComponent<pf::BoxCollider>().setSize({kTrack * 0.8f, 0.06f, kWheelBase * 1.2f});

        for (const Corner& corner : kCorners) {
            if (contains(missing, corner.name)) continue;
            pf::Node& wheel = engine.createNode(corner.name, bodyNode);
            wheel.setLocalPosition({corner.x, 0, corner.z});
            wheel.setLocalRotation(pf::Quat::euler(0, 90, 0));
            if (!contains(noRig, corner.name)) addWheelRig(engine, wheel);
        }

        std::vector<std::string> lines = {"#begin control.car"};
        for (const Corner& corner : kCorners) {
            const std::string side = std::string(corner.name).substr(5);
            lines.push_back(side + "name " + corner.name + " " + corner.name);
            // 3 cm of travel, about 0.6 of critical damping, tyres four times as stiff sideways
            lines.push_back(std::string(corner.name) + ".wc.suspensionDistance 0.03");
            lines.push_back(std::string(corner.name) + ".wc.sfc 1 4");
            lines.push_back(std::string(corner.name) + ".wc.spring 30");
            lines.push_back(std::string(corner.name) + ".wc.damper 6");
        }
        lines.insert(lines.end(), extraLines.begin(), extraLines.end());
        lines.emplace_back("#end control.car");
        params.loadParams(lines);

        // The hub and the model controller start first (the controller's start-up zeroes the mode values
        // and would add its own car controller for a "control.car" section of its parameters).
        engine.runFrame(engine.time().fixedDeltaTime());
        mc->curSkill = 3;
        mc->transGearConv = 1;
        mc->transCarEngine = 1;
        mc->sChan[static_cast<std::size_t>(mc->cbaseCar + 1)] = 1;  // friction on
        mc->sChan[static_cast<std::size_t>(mc->cbaseCar + 2)] = 1;  // suspension fully out
        car = &root->addComponent<CarControl>();
        car->setPr(params.getComponentPR("control", "car"));
        car->setMctx(mc);
    }
    CarRig(const CarRig&) = delete;
    CarRig& operator=(const CarRig&) = delete;

    void addWheelRig(pf::Engine& engine, pf::Node& wheel) {
        addWheelPartRig(engine, *bodyNode, wheel, *body, kWheelRadius, kMass);
    }

    /// Throttle (-1 idle .. 1) and rudder (-1 left .. 1 right) for the following steps.
    void drive(float throttle, float rudder) const {
        hub->setAxis(3, throttle);
        hub->setAxis(4, rudder);
    }

    UniversalWheel* wheel(std::size_t corner) const {
        const auto* col = bodyNode->findRecursive(std::string(kCorners[corner].name) + "-col");
        return col != nullptr ? col->getComponent<UniversalWheel>() : nullptr;
    }

    /// World position of the rear-axle centre.
    pf::Vec3 rearAxleCentre() const { return root->transformPoint({0, 0, -kWheelBase / 2}); }

    static bool contains(const std::vector<std::string>& names, const std::string& name) {
        for (const std::string& n : names)
            if (n == name) return true;
        return false;
    }

    ModelParams params;  ///< holds the car section
    Controller* hub = nullptr;
    pf::Node* root = nullptr;
    pf::RigidBody* body = nullptr;
    ModelControl* mc = nullptr;
    pf::Node* bodyNode = nullptr;
    CarControl* car = nullptr;
};

/// The generated test car (tests/fixtures/model/testcar) built through ModelControl from its files on an
/// engine with render, physics and the fixture's resources, in car mode, with an input hub. Its four
/// wheel parts build the raycast wheels its car controller binds. controller is null when any step
/// failed. The car mode ramps in over the first frames: the engine over 2 s, the gear over 5 s.
struct TestCar {
    static constexpr std::array<const char*, 4> kTyres = {"tyreLF", "tyreLB", "tyreRF", "tyreRB"};
    static constexpr float kWheelBase = 0.5f;  ///< m

    /// Adds the modules to engine; call before building.
    explicit TestCar(pf::Engine& engine) : modules(engine) {}

    /// Builds and assembles the car at position (extra scene set-up, such as a floor, goes before).
    void build(pf::Engine& engine, const pf::Vec3& position) {
        hub = &engine.createNode("Controller2").addComponent<Controller>();
        Controller::shared.reset();
        hub->cd = std::make_shared<ControlerData>();
        hub->cd->initCtlChans();
        hub->expo = 0;
        hub->controlMode = 2;
        root = ModelControl::createInstanceFromFiles(engine, modelFixtures().string(), "testcar");
        const auto lines = pf::FileIO::readLines(modelFixtures() / "testcar/params.txt");
        if (root == nullptr || !lines) return;
        root->setPosition(position);
        ModelControl* built = ModelControl::createModelFromInstanceNew(*root, &*lines, nullptr);
        if (built == nullptr) return;
        built->landCarFlag = 1;
        built->curSkill = 3;
        built->ctl = hub->handle<Controller>();
        built->organizeModel();
        if (built->notReady || built->body.get() == nullptr || built->bodyObj.get() == nullptr) return;
        controller = built;
    }

    /// Raycast wheels on nodes named "<tyre>-col" anywhere below node.
    static int raycastWheelsOf(const pf::Node& node, const std::string& tyre) {
        int count = node.name() == tyre + "-col" && node.getComponent<UniversalWheel>() != nullptr ? 1 : 0;
        for (std::size_t i = 0; i < node.childCount(); ++i) count += raycastWheelsOf(*node.child(i), tyre);
        return count;
    }

    CarControl* car() const { return controller ? controller->carControl.get() : nullptr; }
    /// World position of the rear-axle centre.
    pf::Vec3 rearAxleCentre() const { return root->transformPoint({0, 0, -kWheelBase / 2}); }
    void drive(float throttle, float rudder) const {
        hub->setAxis(3, throttle);
        hub->setAxis(4, rudder);
    }

    TestPlane modules;  ///< the same modules as the test plane's
    Controller* hub = nullptr;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
};

}  // namespace rcsim::test
