// Cost of the whole radio step of a model with 30 radio parts (transmitter, receiver with its
// helicopter assists on, servos, mixers with a multicopter mix, gyros, switches, motors), built through
// the model assembly from a parameter text, next to the Bullet step of the same body flying over the
// shipped airfield (its ground and buildings, and the helipad; no contacts), in the same run.
// The radio step is the model's physics step as the engine runs it: its centre of mass, the body's
// angular velocity in model axes, then every radio part in the fixed kind order. The peer is the
// physics world's step of the same scene. Summary line at the end: ours / peer (goal at most 0.25).
//
// Fair to both sides on a shared machine: the repetitions of the two run interleaved in random order and
// each side counts the processor time of its fastest repetition (both steps run on one thread; wall time
// would also count the time the process waits for a processor), so load elsewhere cannot land on one side
// only. The moving sticks are a table made at set-up, as input is read outside the physics step in the engine.

#include "model/ModelControl.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "support/StepBench.h"
#include "support/ThirtyRadioParts.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
using rcsim::Controller;
using rcsim::ModelControl;
using rcsim::bench::StepTimeReporter;

constexpr float kStep = pf::Time::kDefaultFixedDeltaTime;
constexpr double kGoalRatio = 0.25;  ///< radio step / Bullet step
constexpr float kFlightHeight = 40;  ///< m over the field: nothing to touch

/// The default field, the model flying over it and the input hub; built once, shared by both cases.
struct Scene {
    Scene() {
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();  // the field's materials need it, headless as it is
        world = &engine.addModule<pf::PhysicsWorld>();
        world->setGravity({0, 0, 0});  // it keeps flying at its height: no contacts
        auto& resources = engine.addModule<pf::Resources>(RCSIM_SHIPPED_RESOURCES);
        pf::registerPlatformComponents(resources.components());
        pf::registerPhysicsComponents(resources.components());  // the field's colliders
        for (const char* field : {"landscapes/Airfield/ObjectsBase", "landscapes/Common/HeliPad"})
            if (const auto prefab = resources.load<pf::Prefab>(field)) prefab->instantiate(engine);

        hub = &engine.createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<rcsim::ControlerData>();  // without a calibration every stick reads 0
        hub->cd->initCtlChans();
        pf::Node& root = engine.createNode("Model");
        root.setPosition({0, kFlightHeight, 0});
        model = &root.addComponent<ModelControl>();
        engine.createNode("part", &engine.createNode("body", &root)).addComponent<pf::BoxCollider>();
        if (model->mParams.loadParams(rcsim::test::thirtyRadioParts()) != 0.0f)
            std::fprintf(stderr, "radio bench: bad params\n");
        model->pr = model->mParams.getComponentPR("params", "params");
        model->model = root.handle();
        model->colliderMode = 1;
        model->curSkill = 2;
        model->ctl = hub->handle<Controller>();
        model->organizeModel();
        if (model->notReady) std::fprintf(stderr, "radio bench: the model did not assemble\n");
        engine.runFrame(kStep);  // start-up and a first step
        if (pf::RigidBody* rigid = model->body.get()) rigid->setAngularVelocity({0.3f, -0.5f, 0.2f});
        for (int i = 0; i < 100; ++i) engine.runFrame(kStep);
    }

    /// Sticks that keep moving, so the assists and servos never settle: the next row of the table.
    void moveSticks() {
        const StickRow& row = stickTable[nextRow];
        nextRow = (nextRow + 1) % stickTable.size();
        for (int i = 1; i <= 4; ++i) hub->setAxis(i, row[static_cast<std::size_t>(i - 1)]);
    }

    using StickRow = std::array<float, 4>;
    /// Axis i (1..4) of row k (0..) at sin(0.01 (k + 1) i): each axis sweeps its whole travel at its own pace.
    static std::vector<StickRow> makeStickTable() {
        std::vector<StickRow> table(kStickRows);
        for (std::size_t k = 0; k < table.size(); ++k)
            for (std::size_t i = 0; i < 4; ++i)
                table[k][i] = std::sin(0.01f * static_cast<float>(k + 1) * static_cast<float>(i + 1));
        return table;
    }
    static constexpr std::size_t kStickRows = 4096;

    pf::Engine engine;
    pf::PhysicsWorld* world = nullptr;
    Controller* hub = nullptr;
    ModelControl* model = nullptr;
    std::vector<StickRow> stickTable = makeStickTable();
    std::size_t nextRow = 0;
};

Scene& scene() {
    static Scene shared;
    return shared;
}

void BM_RadioStep(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.moveSticks();
        s.model->fixedUpdate();
    }
}

void BM_BulletStep(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.world->physicsStep(kStep);
}

constexpr int kRepetitions = 10;
constexpr double kRepetitionSeconds = 0.2;

BENCHMARK(BM_RadioStep)->Unit(benchmark::kMicrosecond)->MinTime(kRepetitionSeconds)->Repetitions(kRepetitions);
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond)->MinTime(kRepetitionSeconds)->Repetitions(kRepetitions);

void printSummary(const StepTimeReporter& reporter) {
    const double ours = reporter.secondsPerStep("BM_RadioStep");
    const double peer = reporter.secondsPerStep("BM_BulletStep");
    if (ours <= 0.0 || peer <= 0.0) return;
    rcsim::bench::printRatioLine("radio step", ours * 1e6, peer * 1e6, kGoalRatio);
}

}  // namespace

int main(int argc, char** argv) {
    StepTimeReporter reporter(StepTimeReporter::Measure::FastestProcessor);
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::Interleaved, reporter,
                                       [&reporter] { printSummary(reporter); });
}
