/*
 * Sets up a flight for the scenario tests and steps it frame by frame. The constructor picks the
 * field, places the model and stores a pointer to its control in model_, which the other methods
 * use without a null check, so callers test ready() first. Time advances only through runFrame:
 * run() loops over it, and fly() and fastestSpeedOver() sample the model through run()'s callback.
 * Sticks set on the hub stay in force until the next setSticks().
 */
#include "scenarios/ShippedScene.h"

#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "platform/physics/RigidBody.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "radio/Controller.h"
#include "support/AeroModels.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

/// The shipped folder as a model made of files, the way the context builds an imported one.
std::shared_ptr<GameItem> filesModel(const std::string& folder) {
    auto item = std::make_shared<GameItem>();
    item->title = folder;
    item->productIdentifier = folder;
    item->loadMethod = 1;
    item->localContent = 1;
    item->appDataPath = (sourceRoot() / "resources" / "models").string() + "/";
    item->modelDirName = folder;
    return item;
}

}  // namespace

float horizontal(const pf::Vec3& a, const pf::Vec3& b) {
    // Height is left out: (0, 5, 0) and (3, 9, 4) are 5 apart.
    return std::hypot(a.x - b.x, a.z - b.z);
}

void expectSameTrajectory(const std::vector<pf::Vec3>& first, const std::vector<pf::Vec3>& second) {
    // The sizes must match before the loop, which indexes both vectors by the first one's length.
    // The values are compared exactly, without a tolerance, and the first difference ends the
    // check.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].x, second[i].x) << "step " << i;
        ASSERT_EQ(first[i].y, second[i].y) << "step " << i;
        ASSERT_EQ(first[i].z, second[i].z) << "step " << i;
    }
}

ShippedScene::ShippedScene(const std::string& fieldId, const std::string& modelFolder)
    : fixture_(StartupFixture::Options{.resources = sourceRoot() / "resources"}) {
    fixture_.markStarted();  // straight to play: each frame runs the context's per-frame housekeeping
    pf::Engine& engine = fixture_.engine();
    pf::Resources& resources = *engine.module<pf::Resources>();
    hub_ = &inputHub(engine);
    dt_ = engine.time().fixedDeltaTime();

    Context& context = ctx();
    context.floorObject1 = resources.load<pf::Prefab>("landscapes/Common/Floor");
    context.loadContent();
    // -1 marks "not found" and is tested after the search.
    context.curLandscape = -1;
    for (std::size_t i = 0; i < context.landItems.size(); ++i)
        if (context.landItems[i]->productIdentifier == fieldId) context.curLandscape = static_cast<int>(i);
    if (context.curLandscape < 0) {
        // ASSERT macros cannot be used in a constructor, so the failure is recorded and model_
        // stays null, which makes ready() false.
        ADD_FAILURE() << "no shipped field " << fieldId;
        return;
    }
    context.modelItems = {filesModel(modelFolder)};
    context.curModel = 0;
    context.instantiateLandscape();
    // Taken after the field is laid out and before the model exists, so reset() can tell what to
    // keep.
    for (pf::Node* root : engine.roots()) scenery_.push_back(root->handle());
    context.instantiateModel();
    context.initController();
    context.controllerType = 0;  // the sticks the hub is given, as by touch
    model_ = context.getModelControl();
    if (model_ == nullptr) {
        ADD_FAILURE() << "the shipped model " << modelFolder << " was not built";
        return;
    }
    engine.runFrame(dt_);  // start-up: the hub's sticks rest at -1 until moved
    setSticks({});
}

void ShippedScene::reset() {
    pf::Engine& loop = engine();
    const auto isScenery = [this](const pf::Node* root) {
        return std::any_of(scenery_.begin(), scenery_.end(),
                           [root](const pf::Handle<pf::Node>& kept) { return kept.get() == root; });
    };
    for (pf::Node* root : loop.roots())
        if (!isScenery(root)) loop.destroyImmediate(*root);
    ctx().instantiateModel();
    // The old pointer belonged to the model just removed, so it has to be fetched again.
    model_ = ctx().getModelControl();
    if (model_ == nullptr) {
        ADD_FAILURE() << "the model was not placed again";
        return;
    }
    loop.runFrame(dt_);
}

void ShippedScene::setSticks(const Sticks& sticks) {
    hub_->setAxis(1, sticks.aileron);
    hub_->setAxis(2, sticks.elevator);
    hub_->setAxis(3, sticks.throttle);
    hub_->setAxis(4, sticks.rudder);
}

void ShippedScene::run(float seconds, const std::function<void()>& each) {
    // Rounds to the nearest whole step, so run(dt()) is exactly one frame; with a step of 0.01 s,
    // 1.5 s gives 150 frames.
    const long steps = std::lround(seconds / dt_);
    for (long i = 0; i < steps; ++i) {
        engine().runFrame(dt_);
        // Calling an empty std::function would throw, hence the test.
        if (each) each();
    }
}

std::vector<pf::Vec3> ShippedScene::fly(const std::vector<StickStep>& script) {
    std::vector<pf::Vec3> trajectory;
    for (const StickStep& step : script) {
        setSticks(step.sticks);
        // The first entry is the position after the first step, not the starting point.
        run(step.seconds, [&] { trajectory.push_back(position()); });
    }
    return trajectory;
}

pf::Vec3 ShippedScene::position() {
    return model_->model.get()->position();
}

pf::Vec3 ShippedScene::velocity() {
    return model_->body.get()->velocity();
}

float ShippedScene::fastestSpeedOver(float seconds) {
    float fastest = 0;
    // Vertical speed counts too, and the simulation moves on by this time.
    run(seconds, [&] { fastest = std::max(fastest, velocity().magnitude()); });
    return fastest;
}

float ShippedScene::groundDistance() {
    // Probes at the present position first, so the value read is not left over from an earlier
    // update.
    model_->updateGroundDistance(position());
    return model_->groundDistance;
}

float ShippedScene::heading() {
    const pf::Vec3 nose = model_->model.get()->forward();
    // A nose along +z gives 0, along +x 90 and along -x -90.
    return std::atan2(nose.x, nose.z) * 180 / std::numbers::pi_v<float>;
}

}  // namespace rcsim::test
