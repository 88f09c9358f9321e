// Cost of a car's own physics step, its controller and its four raycast wheels, next to the Bullet
// step of the same scene: the car standing on the default field (the Airfield with the default floor
// and helipad) and driving in a slow circle, in the same run. The car is the test fixture's (a body,
// a model controller carrying the values the car reads, an input hub and four wheel rigs as the
// wheel parts build them). Summary line at the end: ours / peer (goal at most 0.5).

#include "contact/CarControl.h"
#include "contact/UniversalWheel.h"
#include "model/TestCar.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/StepBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
using rcsim::UniversalWheel;
using rcsim::bench::StepTimeReporter;
using rcsim::test::CarRig;

constexpr float kStep = pf::Time::kDefaultFixedDeltaTime;
constexpr double kGoalRatio = 0.5;  ///< car step / Bullet step
constexpr float kProbeHeight = 50;  ///< m: the ground probe starts this high

/// The default field and the car driving on it; built once, shared by both cases.
struct Scene {
    Scene() {
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();  // the field's materials need it, headless as it is
        world = &engine.addModule<pf::PhysicsWorld>();
        auto& resources = engine.addModule<pf::Resources>(RCSIM_SHIPPED_RESOURCES);
        pf::registerPlatformComponents(resources.components());
        pf::registerPhysicsComponents(resources.components());  // the field's colliders
        for (const char* field : {"landscapes/Airfield/Prefab", "landscapes/Common/Floor", "landscapes/Common/HeliPad"})
            if (const auto prefab = resources.load<pf::Prefab>(field)) prefab->instantiate(engine);
        engine.runFrame(kStep);  // the field's colliders enter the physics
        float ground = 0;
        if (const auto hit = pf::Physics::raycast(engine, {0, kProbeHeight, 0}, {0, -1, 0}, 2 * kProbeHeight))
            ground = hit->point.y;
        else
            std::fprintf(stderr, "car bench: no ground under the car\n");
        car = std::make_unique<CarRig>(engine, std::vector<std::string>{"CG 0 -0.02 0", "maxSpeed 3"},
                                       ground + CarRig::kRideHeight);
        for (int i = 0; i < 100; ++i) engine.runFrame(kStep);  // settle
        car->drive(0.0f, 0.3f);
        for (int i = 0; i < 100; ++i) engine.runFrame(kStep);
        for (std::size_t corner = 0; corner < wheels.size(); ++corner) wheels[corner] = car->wheel(corner);
        if (car->car->carComplete != 1.0f) std::fprintf(stderr, "car bench: the car did not set up\n");
    }

    pf::Engine engine;
    pf::PhysicsWorld* world = nullptr;
    std::unique_ptr<CarRig> car;
    std::array<UniversalWheel*, 4> wheels{};
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_CarStep(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.car->car->physicsStep();
        for (UniversalWheel* wheel : s.wheels)
            if (wheel != nullptr) wheel->physicsStep(kStep);
    }
}

void BM_BulletStep(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.world->physicsStep(kStep);
}

BENCHMARK(BM_CarStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void printSummary(const StepTimeReporter& reporter) {
    const double ours = reporter.secondsPerStep("BM_CarStep");
    const double peer = reporter.secondsPerStep("BM_BulletStep");
    if (ours <= 0.0 || peer <= 0.0) return;
    rcsim::bench::printRatioLine("car step", ours * 1e6, peer * 1e6, kGoalRatio);
}

}  // namespace

int main(int argc, char** argv) {
    StepTimeReporter reporter(StepTimeReporter::Measure::MeanWallClock);
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::AsRegistered, reporter,
                                       [&reporter] { printSummary(reporter); });
}
