// Cost of the aero step of two models built through the model assembly from parameter texts (the shared
// test fixture): a plane with 10 lifting surfaces, a propeller and a drag sphere, and a helicopter with a
// main and a tail rotor. Each flies circles 40 m over the shipped airfield (its ground and buildings, and
// the helipad; no contacts) in the default wind setting (SummerDay3) with its sticks moving. The aero step is the
// fixed step of every physical part of the model; the peer is the physics world's step of the same scene, timed in the
// same steps, so both see the same body in the same state. Each benchmark iteration is one frame of the engine with one
// fixed step; marks placed in the fixed-step order time the two stages. Around them (not timed) the model's radio parts
// and frame work run and the body is put back on its circle. Summary line per model at the end: ours / peer (goal at
// most 0.5).
//
// Fair on a shared machine: the stages count the processor time of this thread (wall time would also count the time
// the process waits for a processor), the repetitions of the two models run interleaved in random order, and each
// side of a model counts its fastest repetition.

#include "model/ModelControl.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "radio/Controller.h"
#include "support/AeroModels.h"
#include "support/StepBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
namespace test = rcsim::test;
using rcsim::Controller;

constexpr double kGoalRatio = 0.5;   ///< aero step / Bullet step
constexpr float kFlightHeight = 40;  ///< m over the field: nothing to touch
constexpr float kTurnRate = 0.3f;    ///< rad/s about the vertical: circles over the field

struct Case {
    const char* name;
    test::AeroModel (*spec)();
    float speed;  ///< m/s along the model's heading
};

const Case kPlane{"plane", &test::tenSurfacePlane, 15};
const Case kHelicopter{"helicopter", &test::helicopter, 4};

/// One model flying over the default field, and the time its steps took.
class Flight {
public:
    explicit Flight(const Case& c) : case_(c) {
        engine_.setHeadless(true);
        engine_.addModule<pf::RenderWorld>();  // the field's materials need it, headless as it is
        pf::PhysicsWorld& world = engine_.addModule<pf::PhysicsWorld>();
        world.setGravity({0, 0, 0});  // it keeps its height between the resets: no contacts
        auto& resources = engine_.addModule<pf::Resources>(RCSIM_SHIPPED_RESOURCES);
        pf::registerPlatformComponents(resources.components());
        pf::registerPhysicsComponents(resources.components());  // the field's colliders
        for (const char* field : {"landscapes/Airfield/ObjectsBase", "landscapes/Common/HeliPad"})
            if (const auto prefab = resources.load<pf::Prefab>(field)) prefab->instantiate(engine_);

        hub_ = &test::inputHub(engine_);
        marked_.emplace(engine_, c.spec(), pf::Vec3{0, kFlightHeight, 0}, *hub_);
        model_ = marked_->model;
        if (model_ == nullptr) {
            std::fprintf(stderr, "aero bench: the %s did not assemble\n", c.name);
            return;
        }
        model_->wind = test::shippedWind(RCSIM_SHIPPED_RESOURCES, "SummerDay3");
        marked_->beforeAero->reached = [this] { aeroStart_ = rcsim::bench::threadSeconds(); };
        marked_->afterAero->reached = [this] { aeroEnd_ = rcsim::bench::threadSeconds(); };
        marked_->afterPhysics->reached = [this] {
            const double physicsEnd = rcsim::bench::threadSeconds();
            aeroSeconds += aeroEnd_ - aeroStart_;
            bulletSeconds += physicsEnd - aeroEnd_;
            ++steps;
        };
        run();  // start-up: the hub's sticks rest at -1 from here until moved
        hub_->setAxis(3, 0.6f);
        for (int i = 0; i < 200; ++i) run();
        aeroSeconds = bulletSeconds = 0;
        steps = 0;
    }

    bool ready() const { return model_ != nullptr && model_->body.get() != nullptr; }

    /// One frame of one fixed step; its aero and Bullet stages are timed by the marks.
    void run() {
        moveSticks();
        const float dt = engine_.time().fixedDeltaTime();
        engine_.runFrame(dt);
        model_->wind->calcWind(dt);
        keepOnCircle();
    }

    const Case& flightCase() const { return case_; }
    double aeroSeconds = 0;
    double bulletSeconds = 0;
    double steps = 0;

private:
    /// Aileron, elevator and rudder keep moving; the throttle stays where it was set.
    void moveSticks() {
        phase_ += 0.01f;
        hub_->setAxis(1, 0.3f * std::sin(phase_));
        hub_->setAxis(2, 0.3f * std::sin(phase_ * 1.3f));
        hub_->setAxis(4, 0.3f * std::sin(phase_ * 0.7f));
    }

    /// Level flight along the heading at the case's speed, turning at kTurnRate, whatever the forces did.
    void keepOnCircle() {
        pf::RigidBody& body = *model_->body.get();
        const pf::Vec3 heading = model_->model.get()->forward();
        body.setVelocity(pf::Vec3(heading.x, 0, heading.z).normalized() * case_.speed);
        body.setAngularVelocity({0, kTurnRate, 0});
    }

    const Case& case_;
    pf::Engine engine_;
    Controller* hub_ = nullptr;
    rcsim::ModelControl* model_ = nullptr;
    std::optional<test::MarkedAeroModel> marked_;
    double aeroStart_ = 0;
    double aeroEnd_ = 0;
    float phase_ = 0;
};

Flight& flight(const Case& c) {
    static Flight plane(kPlane);
    static Flight helicopter(kHelicopter);
    return &c == &kPlane ? plane : helicopter;
}

void BM_AeroStep(benchmark::State& state, const Case* c) {
    Flight& f = flight(*c);
    if (!f.ready()) {
        state.SkipWithError("the model did not assemble");
        return;
    }
    f.aeroSeconds = f.bulletSeconds = f.steps = 0;
    for (auto _ : state) f.run();
    if (f.steps <= 0) return;
    state.counters["aero_us"] = f.aeroSeconds / f.steps * 1e6;
    state.counters["bullet_us"] = f.bulletSeconds / f.steps * 1e6;
}

constexpr int kRepetitions = 10;
constexpr double kRepetitionSeconds = 0.2;

BENCHMARK_CAPTURE(BM_AeroStep, plane, &kPlane)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kRepetitionSeconds)
    ->Repetitions(kRepetitions);
BENCHMARK_CAPTURE(BM_AeroStep, helicopter, &kHelicopter)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kRepetitionSeconds)
    ->Repetitions(kRepetitions);

/// Prints the runs as usual and keeps, per model, the fastest repetition of each stage (us per step).
class StageTimeReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto aero = run.counters.find("aero_us");
            const auto bullet = run.counters.find("bullet_us");
            if (aero == run.counters.end() || bullet == run.counters.end()) continue;
            Fastest& fastest = fastest_[run.run_name.function_name];
            fastest.aero = fastest.aero > 0 ? std::fmin(fastest.aero, aero->second.value) : aero->second.value;
            fastest.bullet =
                fastest.bullet > 0 ? std::fmin(fastest.bullet, bullet->second.value) : bullet->second.value;
        }
    }

    void printSummary(const Case& c) const {
        const auto found = fastest_.find(std::string("BM_AeroStep/") + c.name);
        if (found == fastest_.end() || found->second.bullet <= 0) return;
        const double ours = found->second.aero;
        const double peer = found->second.bullet;
        rcsim::bench::printRatioLine(std::string(c.name) + " aero step", ours, peer, kGoalRatio);
    }

private:
    struct Fastest {
        double aero = 0;
        double bullet = 0;
    };
    std::map<std::string, Fastest> fastest_;  ///< by the benchmark's name
};

}  // namespace

int main(int argc, char** argv) {
    StageTimeReporter reporter;
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::Interleaved, reporter, [&reporter] {
        reporter.printSummary(kPlane);
        reporter.printSummary(kHelicopter);
    });
}
