// Real-time factor of each shipped model made of files in flight: the model built from its folder by the
// context's instantiation on a shipped field (the scenario tests' scene: the real context, radio chain and
// physics, headless, nothing drawn), one fixed step of the default length per frame, the sticks moving
// gently around a hover (the car drives a steady circle). Each benchmark iteration is one whole frame; the real-time
// factor is the simulated time of a frame over the processor time it took (the fastest repetition).
//
// The split of the frame: the model's stepping components are disabled and stepped, in the same place of
// the fixed-step pass and in the same order, by one timing component made after them, which times each by
// its kind: radio (the model controller, which steps the radio parts), aero (surfaces, propellers, rotors,
// drag spheres), contact (gear, wheels, floats, the car controller); Bullet is the physics world's step
// after them; rest is everything else in the frame (updates, the context's housekeeping, the null renderer).
//
// Summary per model at the end: "<model>: real-time factor N" and its split line.

#include "aero/PhysicsPart.h"
#include "aero/Surface.h"
#include "aero/Surface1.h"
#include "contact/BasicGear.h"
#include "contact/BuoyancyForce.h"
#include "contact/CarControl.h"
#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "scenarios/ShippedScene.h"
#include "support/AeroModels.h"
#include "support/StepBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
using rcsim::bench::threadSeconds;
using rcsim::test::ShippedScene;
using rcsim::test::Sticks;

/// Every shipped model made of files, with the field it flies over and how it is flown: the lead-in sticks
/// held first (the climb to the flight height, or the car's idle while its gear comes down), then the cruise
/// sticks with the aileron, elevator and rudder swinging around them. A new model is one more row.
struct FlightCase {
    const char* model;  ///< folder below resources/models
    const char* field;  ///< product id of a shipped field
    Sticks lead;        ///< held for leadSeconds
    float leadSeconds;  ///< s
    Sticks cruise;      ///< held while timed, the swing added
    float swing;        ///< amplitude of the moving aileron, elevator and rudder
};

constexpr float kClimbSeconds = 4;
constexpr float kStickSwing = 0.2f;
constexpr float kCarSettleSeconds = 6;  ///< the car's gear comes down over 5 s
/// The car idles (the idle throttle also brakes), then drives a steady circle of a few metres at 0.4 of its
/// top speed on the south side of its field, clear of the infield block and the gates' posts.
constexpr Sticks kCarIdle = {0, 0, -1, 0};
constexpr Sticks kCarCircle = {0, 0, -0.2f, -0.5f};

const FlightCase kModels[] = {
    {"Quadcopter", "airfield1", {0, 0, 0.5f, 0}, kClimbSeconds, {}, kStickSwing},
    {"Helicopter", "airfield1", {0, 0, 0.4f, 0}, kClimbSeconds, {}, kStickSwing},
    {"Trainer", "airfield1", {0, 0, 1.0f, 0}, kClimbSeconds, {}, kStickSwing},
    {"Car", "carfield1", kCarIdle, kCarSettleSeconds, kCarCircle, 0},
    {"Boat", "harbour1", {0, 0, 0.8f, 0}, kClimbSeconds, {}, kStickSwing},
};

enum Kind : std::size_t { Radio, Aero, Contact, KindCount };
constexpr std::array<const char*, KindCount> kKindNames = {"radio", "aero", "contact"};

/// The kind of a component whose fixed step is the model's, or KindCount for any other.
std::size_t kindOf(pf::Component& component) {
    if (dynamic_cast<rcsim::ModelControl*>(&component) != nullptr) return Radio;
    if (dynamic_cast<rcsim::BasicGear*>(&component) != nullptr ||
        dynamic_cast<rcsim::UniversalWheel*>(&component) != nullptr ||
        dynamic_cast<rcsim::BuoyancyForce*>(&component) != nullptr ||
        dynamic_cast<rcsim::CarControl*>(&component) != nullptr)
        return Contact;
    if (dynamic_cast<rcsim::PhysicsPart*>(&component) != nullptr ||
        dynamic_cast<rcsim::Surface*>(&component) != nullptr || dynamic_cast<rcsim::Surface1*>(&component) != nullptr)
        return Aero;
    return KindCount;
}

/// Steps the model's components in their place of the fixed-step pass, timing each by its kind.
class StepTimer : public pf::Cloneable<StepTimer> {
public:
    struct Stepped {
        pf::Component* component;
        std::size_t kind;
    };
    std::vector<Stepped> stepped;
    std::array<double, KindCount> seconds{};
    double stepEnd = 0;  ///< thread time at the end of the last fixed step's parts

    void fixedUpdate() override {
        for (const Stepped& part : stepped) {
            const double begin = threadSeconds();
            engine().invokeHook(*part.component, pf::Hook::FixedUpdate, [&] { part.component->fixedUpdate(); });
            seconds[part.kind] += threadSeconds() - begin;
        }
        stepEnd = threadSeconds();
    }

    void update() override {
        for (const Stepped& part : stepped)
            engine().invokeHook(*part.component, pf::Hook::Update, [&] { part.component->update(); });
    }
};

/// One model in flight and the time its frames took.
class Flight {
public:
    explicit Flight(const FlightCase& c) : case_(c), scene_(c.field, c.model) {
        if (!scene_.ready()) return;
        pf::Engine& engine = scene_.engine();
        scene_.ctx().throttleHold = 0;
        scene_.setSticks(c.lead);
        scene_.run(c.leadSeconds);
        scene_.setSticks(c.cruise);
        scene_.run(1);

        timer_ = &engine.createNode("StepTimer").addComponent<StepTimer>();
        for (pf::Component* component : scene_.model().model.get()->getComponentsInChildren<pf::Component>(true)) {
            const std::size_t kind = kindOf(*component);
            if (kind == KindCount || !component->enabled()) continue;
            component->setEnabled(false);
            timer_->stepped.push_back({component, kind});
        }
        bullet_ = &engine.addModule<rcsim::test::PhysicsStepMark>();  // after the physics world: its step ends there
        bullet_->reached = [this] { bulletSeconds_ += threadSeconds() - timer_->stepEnd; };
        run();  // the timer's start
        clear();
    }

    bool ready() { return timer_ != nullptr && scene_.ready() && !scene_.crashed(); }

    void run() {
        phase_ += scene_.dt();
        const Sticks& cruise = case_.cruise;
        const float swing = case_.swing;
        scene_.setSticks({cruise.aileron + swing * std::sin(phase_), cruise.elevator + swing * std::sin(1.3f * phase_),
                          cruise.throttle, cruise.rudder + swing * std::sin(0.7f * phase_)});
        const double begin = threadSeconds();
        scene_.engine().runFrame(scene_.dt());
        frameSeconds_ += threadSeconds() - begin;
        ++frames_;
    }

    void clear() {
        timer_->seconds = {};
        bulletSeconds_ = frameSeconds_ = 0;
        frames_ = 0;
    }

    /// us per frame: the whole frame, each kind, Bullet.
    double frameUs() const { return perFrameUs(frameSeconds_); }
    double kindUs(std::size_t kind) const { return perFrameUs(timer_->seconds[kind]); }
    double bulletUs() const { return perFrameUs(bulletSeconds_); }
    const FlightCase& flightCase() const { return case_; }

private:
    double perFrameUs(double seconds) const { return frames_ > 0 ? seconds / frames_ * 1e6 : 0; }

    const FlightCase& case_;
    ShippedScene scene_;
    StepTimer* timer_ = nullptr;
    rcsim::test::PhysicsStepMark* bullet_ = nullptr;
    double bulletSeconds_ = 0;
    double frameSeconds_ = 0;
    long frames_ = 0;
    float phase_ = 0;
};

/// The one flight alive (the context is one per process): made again when another model's turn comes.
Flight& flight(const FlightCase& c) {
    static std::unique_ptr<Flight> current;
    if (!current || &current->flightCase() != &c) {
        current.reset();
        current = std::make_unique<Flight>(c);
    }
    return *current;
}

void BM_Flight(benchmark::State& state, const FlightCase* c) {
    Flight& f = flight(*c);
    if (!f.ready()) {
        state.SkipWithError("the model was not built or crashed");
        return;
    }
    f.clear();
    for (auto _ : state) f.run();
    if (!f.ready()) {
        state.SkipWithError("the model crashed during the run");
        return;
    }
    state.counters["frame_us"] = f.frameUs();
    for (std::size_t kind = 0; kind < KindCount; ++kind) state.counters[kKindNames[kind]] = f.kindUs(kind);
    state.counters["bullet"] = f.bulletUs();
}

/// Prints the runs as usual and keeps, per model, the repetition with the fastest frame and its split.
class FlightReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto frame = run.counters.find("frame_us");
            if (frame == run.counters.end() || frame->second.value <= 0) continue;
            Split& best = fastest_[run.run_name.function_name];
            if (best.frame > 0 && best.frame <= frame->second.value) continue;
            best.frame = frame->second.value;
            for (std::size_t kind = 0; kind < KindCount; ++kind) best.kinds[kind] = counter(run, kKindNames[kind]);
            best.bullet = counter(run, "bullet");
        }
    }

    void printSummary(const FlightCase& c, float dt) const {
        const auto found = fastest_.find(std::string("BM_Flight/") + c.model);
        if (found == fastest_.end()) {
            std::printf("%s: not measured\n", c.model);
            return;
        }
        const Split& s = found->second;
        std::printf("%s: real-time factor %.0f\n", c.model, dt * 1e6 / s.frame);
        const double parts = s.kinds[Radio] + s.kinds[Aero] + s.kinds[Contact] + s.bullet;
        std::printf("%s: frame %.2f us = radio %.2f + aero %.2f + contact %.2f + Bullet %.2f + rest %.2f us\n", c.model,
                    s.frame, s.kinds[Radio], s.kinds[Aero], s.kinds[Contact], s.bullet, s.frame - parts);
    }

private:
    struct Split {
        double frame = 0;
        std::array<double, KindCount> kinds{};
        double bullet = 0;
    };

    static double counter(const Run& run, const std::string& name) {
        const auto found = run.counters.find(name);
        return found == run.counters.end() ? 0 : found->second.value;
    }

    std::map<std::string, Split> fastest_;  ///< by the benchmark's name
};

constexpr int kRepetitions = 5;
constexpr double kRepetitionSeconds = 0.5;

}  // namespace

int main(int argc, char** argv) {
    setenv("RCSIM_SOURCE_DIR", RCSIM_SOURCE_ROOT, 0);  // the scene reads the shipped resources from there
    pf::Log::setMinimumLevel(pf::LogLevel::Warning);
    for (const FlightCase& c : kModels)
        benchmark::RegisterBenchmark((std::string("BM_Flight/") + c.model).c_str(), BM_Flight, &c)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(kRepetitionSeconds)
            ->Repetitions(kRepetitions);
    FlightReporter reporter;
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::AsRegistered, reporter, [&reporter] {
        for (const FlightCase& c : kModels) reporter.printSummary(c, pf::Time::kDefaultFixedDeltaTime);
    });
}
