// Time from a model folder to the model's first physics step, through the
// three assembly calls the application context makes (meshes, parameter
// layering, assembly) and one frame with one fixed step, against reading the
// same files alone (the three meshes and "params.txt"). Two models: the test
// plane, and a generated one of 100,000 more triangles with 20 parts.
//
// The shipped resources are the fixtures' kit templates and the app's standard
// materials. Goal: the whole road costs at most twice the reading alone. A summary line
// per model is printed at the end:
//   <case>: ours X, peer Y, ratio R (goal G: ok|missed)

#include "model/ModelControl.h"
#include "modelfiles/ModelLoader.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace pf = rcsim::platform;

constexpr double kGoal = 2.0;
constexpr float kFrame = 0.0105f;  ///< s: one fixed step of 0.01 s

const fs::path& fixtures() {
    static const fs::path folder = RCSIM_MODEL_FIXTURES;
    return folder;
}

void put(std::string& text, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

/// An AC3D object "skin" of side x side quads (two triangles each), appended as one more kid of the world.
std::string gridObject(int side) {
    const int n = side + 1;
    std::string text = "OBJECT poly\nname \"skin\"\nnumvert " + std::to_string(n * n) + "\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            put(text, -0.5f + static_cast<float>(x) / static_cast<float>(side));
            text += ' ';
            put(text, 0.1f);
            text += ' ';
            put(text, -0.5f + static_cast<float>(y) / static_cast<float>(side));
            text += '\n';
        }
    text += "numsurf " + std::to_string(side * side * 2) + "\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * n + x;
            for (const auto& tri : {std::array<int, 3>{a, a + 1, a + n}, std::array<int, 3>{a + 1, a + n + 1, a + n}}) {
                text += "SURF 0x10\nmat 0\nrefs 3\n";
                for (int v : tri) text += std::to_string(v) + " 0 0\n";
            }
        }
    text += "kids 0\n";
    return text;
}

/// The folder of the models: the test plane as it is, and "bigplane": its files with a 100k-triangle skin
/// on the body and ten more radio parts (20 parts in all).
const fs::path& modelsFolder() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "rcsim-bench-model-assembly";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fixtures() / "testplane", dir / "testplane", fs::copy_options::recursive);
        fs::copy(fixtures() / "testplane", dir / "bigplane", fs::copy_options::recursive);
        std::string body = pf::FileIO::readText(dir / "bigplane/data/body.ac").value();
        const std::size_t kids = body.find("kids 13");
        if (kids == std::string::npos) throw std::runtime_error("unexpected test plane body");
        body.replace(kids, 7, "kids 14");
        body += gridObject(224);  // 224 * 224 * 2 = 100,352 triangles
        pf::FileIO::writeText(dir / "bigplane/data/body.ac", body, pf::WriteMode::Replace);
        std::string params = pf::FileIO::readText(dir / "bigplane/params.txt").value();
        for (int i = 0; i < 6; ++i)
            params += "#begin servo.Aux" + std::to_string(i) + "\ninputName Rx\ninputType receiver\n#end servo.Aux" +
                      std::to_string(i) + "\n";
        for (const char* kind : {"mixer", "gyro"})
            for (int i = 0; i < 2; ++i)
                params += std::string("#begin ") + kind + ".K" + std::to_string(i) +
                          "\ninputName Rx\ninputType receiver\n#end " + kind + ".K" + std::to_string(i) + "\n";
        pf::FileIO::writeText(dir / "bigplane/params.txt", params, pf::WriteMode::Replace);
        return dir;
    }();
    return folder;
}

/// The kit templates of the test fixtures with the app's shipped materials beside them, as the app has them.
const fs::path& resourcesFolder() {
    static const fs::path folder = [] {
        const fs::path dir = modelsFolder() / "resources";
        fs::copy(fixtures() / "resources", dir, fs::copy_options::recursive);
        fs::copy(fs::path(RCSIM_SHIPPED_RESOURCES) / "Common", dir / "Common", fs::copy_options::recursive);
        return dir;
    }();
    return folder;
}

struct Scene {
    pf::Engine engine;
    pf::Node* ground = nullptr;
    Scene() {
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::PhysicsWorld>();
        auto& resources = engine.addModule<pf::Resources>(resourcesFolder());
        pf::registerPlatformComponents(resources.components());
        ground = &engine.createNode("Floor");
        ground->setPosition({0, -2.2f, 0});
        ground->addComponent<pf::BoxCollider>().setSize({50, 1, 50});
    }
    void clear() {
        for (pf::Node* root : engine.roots())
            if (root != ground) engine.destroyImmediate(*root);
    }
};

void ours(benchmark::State& state, const std::string& model) {
    const fs::path folder = modelsFolder();
    Scene scene;
    for (auto _ : state) {
        pf::Node* root = rcsim::ModelControl::createInstanceFromFiles(scene.engine, folder.string(), model);
        const auto lines = pf::FileIO::readLines(folder / model / "params.txt");
        if (root == nullptr || !lines) throw std::runtime_error("model " + model + " did not load");
        rcsim::ModelControl* mc = rcsim::ModelControl::createModelFromInstanceNew(*root, &*lines, nullptr);
        if (mc == nullptr) throw std::runtime_error("model " + model + " was refused");
        mc->landPlaneFlag = 1;
        mc->organizeModel();
        scene.engine.runFrame(kFrame);
        benchmark::DoNotOptimize(mc->body.get());
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
}

void peer(benchmark::State& state, const std::string& model) {
    const fs::path folder = modelsFolder();
    Scene scene;
    rcsim::ModelLoader loader(scene.engine);
    const std::string data = (folder / model / "data").string() + "/";
    for (auto _ : state) {
        for (const char* mesh : {"body", "fmodel", "colbody"})
            benchmark::DoNotOptimize(loader.loadModelFile(data, mesh));
        benchmark::DoNotOptimize(pf::FileIO::readLines(folder / model / "params.txt"));
        state.PauseTiming();
        scene.clear();
        state.ResumeTiming();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    pf::Log::setStderr(false);
    const std::vector<std::string> models = {"testplane", "bigplane"};
    for (const std::string& model : models) {
        benchmark::RegisterBenchmark(("ours/" + model).c_str(), ours, model)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("peer/" + model).c_str(), peer, model)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const std::string& model : models) {
        const auto o = reporter.seconds.find("ours/" + model);
        const auto p = reporter.seconds.find("peer/" + model);
        if (o == reporter.seconds.end() || p == reporter.seconds.end()) continue;
        const double ratio = o->second / p->second;
        std::printf("%s: ours %.3f ms, peer %.3f ms, ratio %.2f (goal %.0f: %s)\n", model.c_str(), o->second, p->second,
                    ratio, kGoal, ratio <= kGoal ? "ok" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
