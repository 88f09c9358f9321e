// The shipped stock models (scene objects run by their own controllers) taken from the shipped catalogue
// through the started context and put on a shipped field by the context's instantiation: each is offered
// as a stock model of its kind, the helicopter lifts off on the collective, the boat floats on its hull and
// its propeller drives it over the water, the plane's propeller pushes it along the runway, and the car
// drives and steers on its sprung wheel rigs; each is heard through its engine loop, whose pitch and muting
// its controller drives. Real bodies, one physics step of the stock models' 1/120 s per frame; audio on the
// null backend.

#include "contact/BuoyancyForce.h"
#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "model/HeliController.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "model/PropRender.h"
#include "model/Propeller1.h"
#include "radio/Controller.h"
#include "support/AeroModels.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullBackend.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

using pf::Vec3;

constexpr float kStep = 1.0f / 120;  ///< s, the physics step every stock model sets

fs::path shippedResources() {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    return fs::path(source != nullptr ? source : ".") / "resources";
}

int indexOf(const GameItemList& items, const std::string& id) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->productIdentifier == id) return static_cast<int>(i);
    return -1;
}

float horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// degrees from a to b about the world vertical, positive clockwise seen from above (a right turn).
float yawTurn(const Vec3& a, const Vec3& b) {
    const float cross = a.z * b.x - a.x * b.z;
    const float dot = a.x * b.x + a.z * b.z;
    return std::atan2(cross, dot) * 57.29578f;
}

/// The started context on the shipped resources with its shipped catalogue; the stock model modelId is
/// made current and instantiated, then the field fieldId is laid out, as the play screen does.
class StockScene {
public:
    StockScene(const std::string& fieldId, const std::string& modelId)
        : fixture_(StartupFixture::Options{.resources = shippedResources()}) {
        fixture_.markStarted();
        pf::Engine& engine = fixture_.engine();
        audio_ = &engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
        hub_ = &inputHub(engine);
        engine.runFrame(kStep);  // the hub starts with its sticks at -1: idle, and the others centred after it
        setSticks(0, 0, -1, 0);
        Context& context = ctx();
        context.floorObject1 = engine.module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        context.loadContent();
        context.curLandscape = indexOf(context.landItems, fieldId);
        context.curModel = indexOf(context.modelItems, modelId);
        if (context.curLandscape < 0 || context.curModel < 0) {
            ADD_FAILURE() << "no shipped field " << fieldId << " or model " << modelId;
            return;
        }
        context.instantiateModel();
        context.instantiateLandscape();
        context.initController();
        context.controllerType = 0;  // the sticks the hub is given, as by touch
        pf::Node* root = context.model.get();
        controller_ = root != nullptr ? root->getComponent<ModelContext>() : nullptr;
        if (controller_ == nullptr) ADD_FAILURE() << "the stock model " << modelId << " was not instantiated";
    }

    bool ready() const { return controller_ != nullptr; }
    Context& ctx() { return fixture_.context(); }
    pf::Engine& engine() { return fixture_.engine(); }
    ModelContext& controller() { return *controller_; }
    pf::Node& root() { return controller_->node(); }
    pf::RigidBody& body() { return *controller_->body.get(); }
    std::shared_ptr<GameItem> item() { return ctx().getModelGameItem(ctx().curModel); }
    /// The engine loop on the top node, which the heli controller, the propellers and the car drive read.
    pf::AudioSource* sound() { return root().getComponent<pf::AudioSource>(); }
    /// The sounds the null backend is playing, and how many of them are loud enough to hear.
    int voicesPlaying() { return backend().playingCount(); }
    int voicesHeard() {
        int heard = 0;
        for (int v = 0; v < backend().voiceCount(); ++v)
            if (backend().voice(v).playing() && backend().voice(v).params.gain > 0.01f) ++heard;
        return heard;
    }

    /// Sticks 1 aileron, 2 elevator, 3 throttle or collective (-1 idle), 4 rudder.
    void setSticks(float aileron, float elevator, float throttle, float rudder) {
        hub_->setAxis(1, aileron);
        hub_->setAxis(2, elevator);
        hub_->setAxis(3, throttle);
        hub_->setAxis(4, rudder);
    }
    /// Runs frames for seconds, calling each (if any) after every frame.
    void run(float seconds, const std::function<void()>& each = {}) {
        const long frames = std::lround(seconds / kStep);
        for (long f = 0; f < frames; ++f) {
            engine().runFrame(kStep);
            if (each) each();
        }
    }

private:
    pf::NullBackend& backend() { return dynamic_cast<pf::NullBackend&>(audio_->backend()); }

    StartupFixture fixture_;
    pf::Audio* audio_ = nullptr;
    Controller* hub_ = nullptr;
    ModelContext* controller_ = nullptr;
};

TEST(StockModelScenario, EachIsOfferedByTheCatalogueAndInstantiatedAsAStockModelOfItsKind) {
    struct Row {
        const char* id;
        const char* field;
        int kind;
        float mass;  ///< kg, the item's "mass"
    };
    const Row rows[] = {
        {"stockheli1", "airfield1", ModelControl::M_HELI, 1},
        {"stockboat1", "harbour1", ModelControl::M_BOAT, 1.5f},
        {"stockplane1", "airfield1", ModelControl::M_PLANE, 1.1f},
        {"stockcar1", "airfield1", ModelControl::M_CAR, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        pf::LogCapture log;
        StockScene scene(row.field, row.id);
        ASSERT_TRUE(scene.ready());
        const std::shared_ptr<GameItem> item = scene.item();
        EXPECT_EQ(item->loadMethod, 0) << "a stock scene object";
        EXPECT_EQ(item->mType, row.kind);
        EXPECT_EQ(item->localContent, 1);
        EXPECT_TRUE(scene.ctx().showItem(scene.ctx().modelItems, scene.ctx().curModel, 0, row.kind))
            << "the content browser lists it with its kind";

        scene.run(0.5f);
        ModelContext& controller = scene.controller();
        EXPECT_EQ(controller.myGA, item);
        EXPECT_EQ(controller.mType, row.kind);
        EXPECT_NEAR(scene.engine().time().fixedDeltaTime(), kStep, 1e-7f);
        EXPECT_NEAR(scene.body().mass(), row.mass, 1e-5f);
        EXPECT_EQ(scene.ctx().modelObject.get(), &scene.root());
        ASSERT_TRUE(scene.ctx().mobj) << "the camera, the gates and the ground probe have a node to follow";
        EXPECT_EQ(scene.ctx().mobj->parent(), &scene.root());
        EXPECT_EQ(scene.ctx().crashFlag, 0);
        // Neither reading nor building the scene object found fault with it (such lines name its file).
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("models/Stock"), std::string::npos) << line;
            EXPECT_EQ(line.find("instantiateModel exception"), std::string::npos) << line;
        }
        const bool heli = row.kind == ModelControl::M_HELI;
        const bool car = row.kind == ModelControl::M_CAR;
        EXPECT_EQ(scene.root().getComponent<HeliController>() != nullptr, heli);
        EXPECT_EQ(scene.root().getComponentInChildren<Propeller1>() != nullptr, !heli && !car);
        EXPECT_EQ(scene.root().getComponentInChildren<PropRender>() != nullptr, !heli && !car);
        EXPECT_EQ(controller.carComplete, car ? 1 : 0) << "a car builds its four rigs at its first step";
        if (car) {
            ASSERT_NE(scene.ctx().gx, nullptr);
            EXPECT_TRUE(scene.ctx().gx->watObject) << "the car's ground probe finds what it stands on";
        }
    }
}

TEST(StockModelScenario, TheHelicopterLiftsOffOnTheCollectiveAndFiresItsProjectile) {
    StockScene scene("airfield1", "stockheli1");
    ASSERT_TRUE(scene.ready());
    HeliController& heli = *scene.root().getComponent<HeliController>();
    ASSERT_NE(heli.rocket.get(), nullptr) << "the projectile template is wired by its node reference";
    scene.setSticks(0, 0, -1, 0);
    scene.run(1);
    ASSERT_NE(heli.rotorBlades1.get(), nullptr) << "found on its path when the controller started";
    ASSERT_NE(heli.tailBlades1.get(), nullptr);
    const Vec3 start = scene.root().position();
    EXPECT_LT(scene.body().velocity().magnitude(), 0.05f) << "at rest on its skids";
    EXPECT_EQ(scene.ctx().crashFlag, 0);

    const Vec3 blades = heli.rotorBlades1.get()->right();
    scene.setSticks(0, 0, 1, 0);
    scene.run(1.5f);
    const Vec3 lifted = scene.root().position();
    EXPECT_GT(lifted.y - start.y, 1) << "full collective lifts it off";
    EXPECT_LT(horizontal(lifted, start), 0.5f) << "straight up with the cyclic centred";
    EXPECT_GT(scene.root().up().y, 0.95f) << "level";
    EXPECT_GT(Vec3::distance(blades, heli.rotorBlades1.get()->right()), 0.01f) << "the blades turn";
    // The rotor discs are faded in by the collective, on a fading material of their own: at full collective
    // alpha (0.2 - 0.1) × 0.75 on the discs and 0.7 of that on the blades.
    const auto alpha = [](const pf::Handle<pf::Node>& turned) {
        const pf::Node* node = turned.get();
        auto* renderer =
            node != nullptr && node->childCount() > 0 ? node->child(0)->getComponent<pf::MeshRenderer>() : nullptr;
        return renderer != nullptr ? renderer->material()->getColor(pf::Material::kColor).a : -1.0f;
    };
    ASSERT_NE(heli.rotorDisk1.get(), nullptr);
    ASSERT_NE(heli.tailDisk1.get(), nullptr);
    EXPECT_NEAR(alpha(heli.rotorDisk1), 0.075f, 1e-4f);
    EXPECT_NEAR(alpha(heli.tailDisk1), 0.075f, 1e-4f);
    EXPECT_NEAR(alpha(heli.rotorBlades1), 0.7f * 0.075f, 1e-4f);
    pf::MeshRenderer& disc = *heli.rotorDisk1.get()->child(0)->getComponent<pf::MeshRenderer>();
    EXPECT_EQ(disc.material()->getFloat("_Mode"), 2.0f) << "a fading material, so its alpha shows";
    EXPECT_NE(disc.mesh(), nullptr);

    scene.ctx().fire = true;
    scene.run(0.1f);
    EXPECT_FALSE(scene.ctx().fire) << "served";
    const std::vector<pf::Node*> shots = scene.engine().findAll("Rocket(Clone)");
    ASSERT_EQ(shots.size(), 1u);
    scene.run(0.3f);
    EXPECT_GT(horizontal(shots[0]->position(), scene.root().position()), 2) << "it flew off, clear of the model";
    EXPECT_EQ(scene.ctx().crashFlag, 0);
}

TEST(StockModelScenario, TheBoatFloatsOnItsHullAndItsPropellerDrivesItOverTheWater) {
    StockScene scene("harbour1", "stockboat1");
    ASSERT_TRUE(scene.ready());
    // The float comes with the scene object: the hull's own box, pushing the boat's body.
    const BuoyancyForce* float_ = scene.root().getComponent<BuoyancyForce>();
    ASSERT_NE(float_, nullptr);
    const auto* hull = scene.root().getComponent<pf::BoxCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(float_->BuoyancyCollider(), hull);
    EXPECT_EQ(float_->body(), &scene.body());
    Propeller1& propeller = *scene.root().getComponentInChildren<Propeller1>();
    scene.setSticks(0, 0, -1, 0);
    scene.run(6);
    // Measured on the sized box: the columns span the box grown by 1 cm, each meeting it over its height.
    const pf::Vec3 size = hull->size();
    const float measured = (size.x + 0.01f) * (size.z + 0.01f) * size.y;
    ASSERT_GT(float_->getInverseVolume(), 0) << "the hull's volume was measured";
    EXPECT_NEAR(1 / float_->getInverseVolume(), measured, 0.02f * measured);
    ASSERT_EQ(float_->getFluidVolumes().size(), 1u) << "the hull is in the harbour's water";
    EXPECT_EQ(propeller.waterCount, 1) << "the propeller is in the harbour's water";
    EXPECT_NEAR(scene.controller().waterLevel, -1.7f, 0.01f);
    EXPECT_NEAR(scene.controller().rpm, 0, 1e-6f);
    // Weighted to lift 1.5 times the boat when fully under, the hull floats two thirds under water.
    const float draft = size.y / 1.5f;
    const float restY = -1.7f - draft + size.y / 2;
    EXPECT_NEAR(scene.root().position().y, restY, 0.01f) << "at its draft";
    float lowest = scene.root().position().y;
    float highest = lowest;
    scene.run(1, [&] {
        lowest = std::min(lowest, scene.root().position().y);
        highest = std::max(highest, scene.root().position().y);
    });
    EXPECT_LT(highest - lowest, 0.005f) << "steady, not bobbing";
    const Vec3 start = scene.root().position();
    const Vec3 bow = scene.root().forward();
    EXPECT_LT(horizontal(scene.body().velocity(), Vec3()), 0.05f) << "idle: it lies still";

    scene.setSticks(0, 0, 1, 0);
    scene.run(3);
    const Vec3 moved = scene.root().position() - start;
    EXPECT_NEAR(scene.controller().rpm, 1, 1e-6f);
    EXPECT_GT(Vec3::dot(moved, bow), 2) << "full throttle drives it bow first";
    EXPECT_NEAR(scene.root().position().y, start.y, 0.05f) << "on the water";
    EXPECT_GT(scene.root().up().y, 0.9f) << "upright";
    EXPECT_GT(propeller.thrust, 0);
}

TEST(StockModelScenario, ThePlanesPropellerPushesItAlongTheRunway) {
    StockScene scene("airfield1", "stockplane1");
    ASSERT_TRUE(scene.ready());
    scene.setSticks(0, 0, -1, 0);
    scene.run(1);
    const Vec3 start = scene.root().position();
    const Vec3 nose = scene.root().forward();
    pf::Node& blades = scene.root().getComponentInChildren<PropRender>()->node();
    // In the plane's own axes, so that a plane rocking in the wind does not count as a turning propeller.
    const auto bladeAxis = [&] { return scene.root().inverseTransformDirection(blades.right()); };
    const Vec3 still = bladeAxis();
    scene.run(1);
    EXPECT_LT(horizontal(scene.root().position(), start), 0.05f) << "idle: it stands";
    EXPECT_LT(Vec3::distance(still, bladeAxis()), 1e-3f) << "idle: the propeller does not turn";

    scene.setSticks(0, 0, 1, 0);
    scene.run(2);
    const Vec3 moved = scene.root().position() - start;
    EXPECT_GT(Vec3::dot(moved, nose), 3) << "the propeller pushes it nose first";
    EXPECT_LT(std::abs(Vec3::dot(moved, scene.root().right())), 0.5f);
    EXPECT_NEAR(scene.controller().rpm, 1, 1e-6f);
    EXPECT_EQ(scene.ctx().crashFlag, 0);
}

// The wing, tailplane and fin are older lifting surfaces: on full throttle the plane takes off and climbs
// away wings level, nose ahead, without looping or falling back.
TEST(StockModelScenario, ThePlaneTakesOffAndClimbsOnFullThrottle) {
    StockScene scene("airfield1", "stockplane1");
    ASSERT_TRUE(scene.ready());
    scene.setSticks(0, 0, -1, 0);
    scene.run(1);
    const Vec3 start = scene.root().position();
    const Vec3 nose = scene.root().forward();
    scene.setSticks(0, 0, 1, 0);
    float lowestUp = 1;
    float lowestNose = 1;
    scene.run(8, [&] {
        lowestUp = std::min(lowestUp, scene.root().up().y);
        lowestNose = std::min(lowestNose, Vec3::dot(scene.root().forward(), nose));
    });
    const Vec3 moved = scene.root().position() - start;
    EXPECT_GT(moved.y, 5) << "it climbed";
    EXPECT_GT(scene.body().velocity().y, 0) << "still climbing";
    EXPECT_GT(Vec3::dot(moved, nose), 30) << "flying on, nose first";
    EXPECT_GT(lowestUp, 0.5f) << "never on its back";
    EXPECT_GT(lowestNose, 0.5f) << "never turned round";
    EXPECT_EQ(scene.ctx().crashFlag, 0);
}

TEST(StockModelScenario, TheCarDrivesAndSteersOnItsWheelRigs) {
    struct Row {
        const char* what;
        float steering;  ///< the stick a car steers with in its stick mode: where an aircraft's aileron is
        float turnAtLeast, turnAtMost;  ///< degrees of right turn of the heading
    };
    const Row rows[] = {
        {"straight on", 0, -3, 3},
        {"full right", 1, 20, 1e6f},
        {"full left", -1, -1e6f, -20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockScene scene("airfield1", "stockcar1");
        ASSERT_TRUE(scene.ready());
        scene.setSticks(0, 0, -1, 0);
        scene.run(2);
        ASSERT_EQ(scene.controller().carComplete, 1);
        pf::Node& car = scene.root();
        const Vec3 start = car.position();
        const auto heading = [&car] { return car.right() * -1.0f; };  // the rigs roll the car towards its -x
        const Vec3 startHeading = heading();
        EXPECT_LT(scene.controller().groundSpeed, 0.05f) << "idle brakes hold it";
        scene.setSticks(row.steering, 0, 1, 0);
        scene.run(0.5f);
        EXPECT_GT(Vec3::dot(car.position() - start, startHeading), 0.2f) << "it drives off forwards";
        // The heading turned, summed frame by frame (a tight circle turns it more than once round).
        Vec3 last = heading();
        float turned = yawTurn(startHeading, last);
        float lowest = 1;
        scene.run(2, [&] {
            turned += yawTurn(last, heading());
            last = heading();
            lowest = std::min(lowest, car.up().y);
        });
        EXPECT_GT(scene.controller().groundSpeed, 1);
        EXPECT_GT(lowest, 0.9f) << "on its wheels throughout";
        EXPECT_GE(turned, row.turnAtLeast);
        EXPECT_LE(turned, row.turnAtMost);
    }
}

// Each raycast wheel pushes its corner's sprung body, which the joint lets move only up and down on its
// drive spring: at rest the four springs, pushed up by the wheels, carry the whole car between them, and
// the joint's limits and locks take up none of its weight.
TEST(StockModelScenario, TheCarStandsOnItsFourSprungWheelBodies) {
    StockScene scene("airfield1", "stockcar1");
    ASSERT_TRUE(scene.ready());
    scene.setSticks(0, 0, -1, 0);
    scene.run(3);
    ModelContext& car = scene.controller();
    ASSERT_EQ(car.carComplete, 1);
    constexpr float kSpring = 150;         ///< N/m, the item's ".spring.yDrive.positionSpring"
    constexpr float kLimit = 0.03f;        ///< m, its ".spring.linearLimit.limit"
    constexpr float kSprungMass = 0.012f;  ///< kg, the default ".spring.mass"
    constexpr float kG = 9.81f;
    std::vector<const pf::ConfigurableJoint*> joints;
    std::vector<const pf::RigidBody*> sprungBodies;
    for (const std::optional<WheelData>* rig : {&car.LFWheel, &car.RFWheel, &car.LBWheel, &car.RBWheel}) {
        ASSERT_TRUE(rig->has_value());
        const WheelData& wheel = **rig;
        SCOPED_TRACE(wheel.name);
        const pf::ConfigurableJoint* joint = wheel.springJT.get();
        ASSERT_NE(joint, nullptr) << "the corner's sprung body and its joint come with the scene object";
        const pf::RigidBody* sprung = wheel.springGO.get()->getComponent<pf::RigidBody>();
        EXPECT_EQ(wheel.uw.get()->rigidBody.get(), sprung) << "the raycast wheel pushes the sprung body";
        EXPECT_EQ(joint->connectedBody(), &scene.body());
        EXPECT_NEAR(sprung->mass(), kSprungMass, 1e-6f);
        EXPECT_EQ(joint->yMotion(), pf::JointMotion::Limited);
        EXPECT_EQ(joint->xMotion(), pf::JointMotion::Locked);
        EXPECT_NEAR(joint->linearLimit(), kLimit, 1e-6f);
        EXPECT_NEAR(joint->yDrive().positionSpring, kSpring, 1e-3f);
        joints.push_back(joint);
        sprungBodies.push_back(sprung);
    }
    // Over a second at rest: the four wheels, which push only the sprung bodies, carry the whole car between
    // them; the sprung bodies have come to rest on their springs, each within its travel and locked across,
    // the front ones (nearer the centre of gravity) pushed up further; the springs' forces, k times their
    // travel, add up to the car's weight, so the joint constraint carries none of it.
    const std::optional<WheelData>* rigs[] = {&car.LFWheel, &car.RFWheel, &car.LBWheel, &car.RBWheel};
    float pressed = 0;
    float carried = 0;
    float frontTravel = 0;
    float backTravel = 0;
    float highest = 0;
    float sideways = 0;
    float fastest = 0;
    constexpr int kFrames = 120;
    for (int f = 0; f < kFrames; ++f) {
        scene.run(kStep);
        for (std::size_t w = 0; w < joints.size(); ++w) {
            const Vec3 at = joints[w]->currentPosition();
            pressed += (*rigs[w])->uw.get()->totalForce.y / kFrames;
            carried += kSpring * at.y / kFrames;
            (w < 2 ? frontTravel : backTravel) += at.y / (2 * kFrames);
            highest = std::max(highest, std::abs(at.y));
            sideways = std::max({sideways, std::abs(at.x), std::abs(at.z)});
            fastest = std::max(fastest, Vec3::distance(sprungBodies[w]->velocity(), scene.body().velocity()));
        }
    }
    const float carWeight = scene.body().mass() * kG;
    const float weight = carWeight + 4 * kSprungMass * kG;
    EXPECT_NEAR(pressed, weight, 0.02f * weight) << "the wheels carry the car through the sprung bodies";
    EXPECT_NEAR(carried, carWeight, 0.03f * carWeight) << "the drive springs carry the car, the joint nothing";
    EXPECT_LT(fastest, 0.05f) << "the sprung bodies rest on their springs";
    EXPECT_GT(backTravel, 0.005f) << "the back springs are pushed up";
    EXPECT_GT(frontTravel, backTravel) << "the front springs, nearer the centre of gravity, further";
    EXPECT_LT(highest, kLimit) << "on the springs, not on their limits";
    EXPECT_LT(sideways, 1e-3f) << "locked across";
}

// Each stock model carries its own engine loop on the node its controller reads: it plays from the moment
// the model is placed, and its pitch and muting follow the throttle by the controller's formula. The
// helicopter's rotor sound runs on at idle; the propeller and car engines fall silent at idle.
TEST(StockModelScenario, EachIsHeardThroughItsEngineLoopAsItsControllerDrivesIt) {
    struct Row {
        const char* id;
        const char* field;
        bool mutedAtIdle;
        std::function<float(StockScene&)> pitch;  ///< the controller's pitch for the sticks and state now
    };
    const auto heliPitch = [](StockScene& scene) {
        const HeliController& heli = *scene.root().getComponent<HeliController>();
        const float thr = scene.ctx().crashFlag > 0 ? -1.0f : scene.ctx().ctl.get()->getAxis(3);
        return heli.pitchCoefAudio * (thr * heli.thrustCoef * 0.1f) + 1;
    };
    const auto propellerPitch = [](StockScene& scene) {
        const Propeller1& propeller = *scene.root().getComponentInChildren<Propeller1>();
        return propeller.pitchCoefMin + scene.controller().rpm * propeller.pitchCoefMax;
    };
    const auto carPitch = [](StockScene& scene) {
        const ModelContext& car = scene.controller();
        return car.pitchCoefMin + car.pitchCoefMax * (car.pedal + 1) / 2;
    };
    const Row rows[] = {
        {"stockheli1", "airfield1", false, heliPitch},
        {"stockboat1", "harbour1", true, propellerPitch},
        {"stockplane1", "airfield1", true, propellerPitch},
        {"stockcar1", "airfield1", true, carPitch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        StockScene scene(row.field, row.id);
        ASSERT_TRUE(scene.ready());
        pf::AudioSource* sound = scene.sound();
        ASSERT_NE(sound, nullptr) << "the scene object carries its engine sound on its top node";
        ASSERT_NE(sound->clip(), nullptr);
        EXPECT_EQ(sound->clip()->name(), "engine") << "the model's own clip";
        EXPECT_TRUE(sound->clip()->isReady());
        EXPECT_GT(sound->clip()->length(), 0.1);
        EXPECT_TRUE(sound->loop());
        EXPECT_EQ(sound->spatialBlend(), 1.0f) << "heard where the model is";
        EXPECT_TRUE(sound->isPlaying()) << "it starts by itself once the model is placed";

        scene.setSticks(0, 0, -1, 0);
        scene.run(1);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_GT(sound->time(), 0.0f) << "its clock runs";
        EXPECT_EQ(scene.voicesPlaying(), 1);
        EXPECT_EQ(sound->mute(), row.mutedAtIdle) << "at idle";
        EXPECT_EQ(scene.voicesHeard(), row.mutedAtIdle ? 0 : 1);
        const float idlePitch = sound->pitch();
        EXPECT_NEAR(idlePitch, row.pitch(scene), 1e-5f);

        scene.setSticks(0, 0, 1, 0);
        scene.run(1);
        EXPECT_FALSE(sound->mute()) << "the throttle is up";
        EXPECT_EQ(scene.voicesHeard(), 1);
        EXPECT_NEAR(sound->pitch(), row.pitch(scene), 1e-5f);
        EXPECT_GT(sound->pitch(), idlePitch + 0.1f) << "the pitch rises with the throttle";
        EXPECT_EQ(scene.ctx().crashFlag, 0);
    }
}

TEST(StockModelScenario, TheHelicoptersSoundIsMutedAfterACrash) {
    StockScene scene("airfield1", "stockheli1");
    ASSERT_TRUE(scene.ready());
    pf::AudioSource& sound = *scene.sound();
    scene.setSticks(0, 0, 1, 0);
    scene.run(0.5f);
    ASSERT_FALSE(sound.mute());
    ASSERT_GT(sound.pitch(), 1.0f);
    scene.ctx().crashFlag = 1;
    scene.run(0.5f);
    EXPECT_TRUE(sound.mute()) << "crashed, with the collective still up";
    EXPECT_NEAR(sound.pitch(), 0.8f, 1e-5f) << "the collective counts as -1: 1 + (-1 × 2 × 0.1)";
    EXPECT_TRUE(sound.isPlaying()) << "muted, not stopped";
    EXPECT_EQ(scene.voicesHeard(), 0);
}

// The main menu shows the current model as a display model: held still and silent, whatever its controller.
TEST(StockModelScenario, TheMainMenusDisplayModelIsSilent) {
    for (const char* id : {"stockheli1", "stockboat1", "stockplane1", "stockcar1"}) {
        SCOPED_TRACE(id);
        StartupFixture fixture(StartupFixture::Options{.resources = shippedResources()});
        pf::Engine& engine = fixture.engine();
        pf::Audio& audio = engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = true});
        fixture.markStarted();
        Context& ctx = fixture.context();
        ctx.floorObject1 = engine.module<pf::Resources>()->load<pf::Prefab>("landscapes/Common/Floor");
        ctx.loadContent();
        ctx.curLandscape = indexOf(ctx.landItems, "airfield1");
        ctx.curModel = indexOf(ctx.modelItems, id);
        ASSERT_GE(ctx.curModel, 0);
        ctx.loadScreen(Context::LEVEL_MENU);
        fixture.runFrames(20);
        pf::Node* model = ctx.model.get();
        ASSERT_NE(model, nullptr) << "the menu put up its display model";
        pf::AudioSource* sound = model->getComponent<pf::AudioSource>();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->mute());
        EXPECT_TRUE(model->getComponent<pf::RigidBody>()->isKinematic());
        const auto& backend = dynamic_cast<pf::NullBackend&>(audio.backend());
        for (int v = 0; v < backend.voiceCount(); ++v) {
            if (backend.voice(v).playing()) {
                EXPECT_EQ(backend.voice(v).params.gain, 0.0f) << "nothing is heard";
            }
        }
    }
}

}  // namespace
}  // namespace rcsim::test
