// Cost of a car's own physics step, its controller and its four raycast wheels, next to the Bullet
// step of the same scene: the car on the shipped airfield (its ground and buildings, and the helipad)
// driving in a slow circle, timed in the same fixed steps. The car is the test fixture's (a body, a model
// controller carrying the values the car reads, an input hub and four wheel rigs as the wheel parts build
// them). Each benchmark iteration is one frame of the engine with one fixed step: the car's controller and
// wheels are stepped in their place of the fixed-step pass by one timing component made after them (as
// the loop would step them, so their ground probes see the world as the step left it), and the physics
// world's step is timed from there to a mark after it. Both count the processor time of this thread; each
// side counts its fastest repetition. Summary line at the end: ours / peer (goal at most 0.5).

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
#include "support/AeroModels.h"
#include "support/StepBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
using rcsim::UniversalWheel;
using rcsim::test::CarRig;

constexpr float kStep = pf::Time::kDefaultFixedDeltaTime;
constexpr double kGoalRatio = 0.5;  ///< car step / Bullet step
constexpr float kProbeHeight = 50;  ///< m: the ground probe starts this high

/// Steps the car's controller and wheels in their place of the fixed-step pass, timing them.
class CarStepper : public pf::Cloneable<CarStepper> {
public:
    std::vector<pf::Component*> stepped;  ///< the controller, then the wheels
    double seconds = 0;                   ///< processor time of their fixed steps
    double stepEnd = 0;                   ///< thread time at the end of the last one

    void fixedUpdate() override {
        const double begin = rcsim::bench::threadSeconds();
        for (pf::Component* part : stepped)
            engine().invokeHook(*part, pf::Hook::FixedUpdate, [part] { part->fixedUpdate(); });
        stepEnd = rcsim::bench::threadSeconds();
        seconds += stepEnd - begin;
    }

    void update() override {
        for (pf::Component* part : stepped) engine().invokeHook(*part, pf::Hook::Update, [part] { part->update(); });
    }
};

/// The default field and the car driving on it.
struct Scene {
    Scene() {
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();  // the field's materials need it, headless as it is
        engine.addModule<pf::PhysicsWorld>();
        auto& resources = engine.addModule<pf::Resources>(RCSIM_SHIPPED_RESOURCES);
        pf::registerPlatformComponents(resources.components());
        pf::registerPhysicsComponents(resources.components());  // the field's colliders
        for (const char* field : {"landscapes/Airfield/ObjectsBase", "landscapes/Common/HeliPad"})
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
        if (car->car->carComplete != 1.0f) std::fprintf(stderr, "car bench: the car did not set up\n");

        stepper = &engine.createNode("CarStepper").addComponent<CarStepper>();
        stepper->stepped.push_back(car->car);
        for (std::size_t corner = 0; corner < CarRig::kCorners.size(); ++corner)
            if (UniversalWheel* wheel = car->wheel(corner)) stepper->stepped.push_back(wheel);
        for (pf::Component* part : stepper->stepped) part->setEnabled(false);
        auto& mark = engine.addModule<rcsim::test::PhysicsStepMark>();  // after the physics world
        mark.reached = [this] {
            bulletSeconds += rcsim::bench::threadSeconds() - stepper->stepEnd;
            ++steps;
        };
        engine.runFrame(kStep);  // the stepper's start
    }

    void clear() {
        stepper->seconds = bulletSeconds = 0;
        steps = 0;
    }

    pf::Engine engine;
    std::unique_ptr<CarRig> car;
    CarStepper* stepper = nullptr;
    double bulletSeconds = 0;
    long steps = 0;
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_CarFrame(benchmark::State& state) {
    Scene& s = scene();
    if (s.stepper->stepped.size() != 1 + CarRig::kCorners.size()) {
        state.SkipWithError("the car has no four wheels");
        return;
    }
    s.clear();
    for (auto _ : state) s.engine.runFrame(kStep);
    if (s.steps <= 0) return;
    state.counters["car_us"] = s.stepper->seconds / static_cast<double>(s.steps) * 1e6;
    state.counters["bullet_us"] = s.bulletSeconds / static_cast<double>(s.steps) * 1e6;
}

BENCHMARK(BM_CarFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(10);

/// Prints the runs as usual and keeps the fastest repetition of each side (us per step).
class StageTimeReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto car = run.counters.find("car_us");
            const auto bullet = run.counters.find("bullet_us");
            if (car == run.counters.end() || bullet == run.counters.end()) continue;
            car_ = car_ > 0 ? std::fmin(car_, car->second.value) : car->second.value;
            bullet_ = bullet_ > 0 ? std::fmin(bullet_, bullet->second.value) : bullet->second.value;
        }
    }

    void printSummary() const {
        if (car_ <= 0 || bullet_ <= 0) return;
        rcsim::bench::printRatioLine("car step", car_, bullet_, kGoalRatio);
    }

private:
    double car_ = 0;
    double bullet_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    StageTimeReporter reporter;
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::AsRegistered, reporter,
                                       [&reporter] { reporter.printSummary(); });
}
