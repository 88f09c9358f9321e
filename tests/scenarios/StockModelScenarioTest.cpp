// The shipped stock models (scene objects run by their own controllers) taken from the shipped catalogue
// through the started context and put on a shipped field by the context's instantiation: each is offered
// as a stock model of its kind, the helicopter lifts off on the collective, the boat's propeller drives it
// over the water, the plane's propeller pushes it along the runway, and the car drives and steers on its
// wheel rigs. Real bodies, one physics step of the stock models' 1/120 s per frame.

#include "contact/BuoyancyForce.h"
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

#include "platform/io/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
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
    StartupFixture fixture_;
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

    scene.ctx().fire = true;
    scene.run(0.1f);
    EXPECT_FALSE(scene.ctx().fire) << "served";
    const std::vector<pf::Node*> shots = scene.engine().findAll("Rocket(Clone)");
    ASSERT_EQ(shots.size(), 1u);
    scene.run(0.3f);
    EXPECT_GT(horizontal(shots[0]->position(), scene.root().position()), 2) << "it flew off, clear of the model";
    EXPECT_EQ(scene.ctx().crashFlag, 0);
}

TEST(StockModelScenario, TheBoatsPropellerDrivesItOverTheWater) {
    StockScene scene("harbour1", "stockboat1");
    ASSERT_TRUE(scene.ready());
    // Scene data cannot carry a float yet (the buoyancy component is not among the types content may name),
    // so the hull is given the float a boat needs here; the propeller, its water volumes and the drive are
    // the shipped ones.
    BuoyancyForce& float_ = scene.root().addComponent<BuoyancyForce>();
    float_.setBuoyancyCollider(scene.root().getComponent<pf::Collider>());
    float_.setRigidbody(&scene.body());
    Propeller1& propeller = *scene.root().getComponentInChildren<Propeller1>();
    scene.setSticks(0, 0, -1, 0);
    scene.run(4);
    EXPECT_EQ(propeller.waterCount, 1) << "the propeller is in the harbour's water";
    EXPECT_NEAR(scene.controller().waterLevel, -1.7f, 0.01f);
    EXPECT_NEAR(scene.controller().rpm, 0, 1e-6f);
    const Vec3 start = scene.root().position();
    const Vec3 bow = scene.root().forward();
    EXPECT_LT(horizontal(scene.body().velocity(), Vec3()), 0.05f) << "idle: it lies still, bobbing on the float";

    scene.setSticks(0, 0, 1, 0);
    scene.run(3);
    const Vec3 moved = scene.root().position() - start;
    EXPECT_NEAR(scene.controller().rpm, 1, 1e-6f);
    EXPECT_GT(Vec3::dot(moved, bow), 2) << "full throttle drives it bow first";
    EXPECT_NEAR(scene.root().position().y, start.y, 0.2f) << "on the water";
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
    const Vec3 still = blades.right();
    scene.run(1);
    EXPECT_LT(horizontal(scene.root().position(), start), 0.05f) << "idle: it stands";
    EXPECT_LT(Vec3::distance(still, blades.right()), 1e-3f) << "idle: the propeller does not turn";

    scene.setSticks(0, 0, 1, 0);
    scene.run(2);
    const Vec3 moved = scene.root().position() - start;
    EXPECT_GT(Vec3::dot(moved, nose), 3) << "the propeller pushes it nose first";
    EXPECT_LT(std::abs(Vec3::dot(moved, scene.root().right())), 0.5f);
    EXPECT_NEAR(scene.controller().rpm, 1, 1e-6f);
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

}  // namespace
}  // namespace rcsim::test
