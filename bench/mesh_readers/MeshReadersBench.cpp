// Our AC3D and OBJ paths (read + build of the rigged node tree) against the
// Open Asset Import Library (import without post-processing) and, for OBJ,
// tinyobjloader, on peer model files and on a synthetic model of one million
// triangles written first; and the parameter-file parser on 10,000 lines.
// Prints each time and the ratio ours / peer at the end.
//
// Targets: ours <= 0.5 x assimp on every file, <= 1 x tinyobjloader on OBJ.

#include "modelfiles/AC3DLoader.h"
#include "modelfiles/AC3DModel.h"
#include "modelfiles/ModelParams.h"
#include "modelfiles/MyObjLoader.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>
#include <assimp/Importer.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The extension picks the subfolder, and the test is case-sensitive: a name not ending in ".ac" is
// looked for under OBJ.
fs::path peerFile(const std::string& name) {
    return fs::path(RCSIM_PEER_MODELS) / (name.ends_with(".ac") ? "AC" : "OBJ") / name;
}

/// Appends the number in its shortest form, locale-independently.
void put(std::string& text, double value) {
    char buffer[32];
    // Narrowing to float first keeps the text short, since a float needs at most 9 significant
    // digits to read back exactly and a double up to 17. The 32 characters therefore hold any
    // value, sign and exponent included.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    text.append(buffer, result.ptr);
}

/// A folder with the synthetic grid model as grid.ac and grid.obj (side x side quads, 2 triangles each).
const fs::path& syntheticFolder() {
    // The static initialiser runs once per process, on the first request for a grid file. The
    // library may call a benchmark function several times while it settles the iteration count,
    // and the later calls reuse the files.
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "rcsim-bench-mesh-readers";
        fs::create_directories(dir);
        constexpr int side = 708;  // 708 * 708 * 2 = 1,002,528 triangles
        // One more vertex than quads along each side: 709 * 709 = 502,681 vertices, numbered row
        // by row, so vertex (x, y) has index y * n + x.
        constexpr int n = side + 1;
        std::string ac =
            "AC3Db\nMATERIAL \"m\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 0  trans 0\n"
            "OBJECT world\nkids 1\nOBJECT poly\nname \"grid\"\nnumvert " +
            std::to_string(n * n) + "\n";
        std::string obj = "o grid\n";
        std::string position;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                position.clear();
                put(position, x * 0.01);
                position += ' ';
                put(position, y * 0.01);
                position += ' ';
                // The brackets are needed because % binds tighter than ^. The height runs from 0
                // to 0.006, for example x = 5, y = 3 gives 5 ^ 3 = 6 and so 0.006, which keeps the
                // grid from being flat.
                put(position, (x ^ y) % 7 * 0.001);
                position += '\n';
                ac += position;
                obj += "v " + position;
            }
        }
        // Turns a vertex index back into its column and row, scaled to 0..1. The integer division
        // i / n must come before the division by the double: index 710 is column 1, row 1, so both
        // coordinates are 1/708.
        const auto uv = [&](std::string& text, int i) {
            put(text, i % n / double(side));
            text += ' ';
            put(text, i / n / double(side));
        };
        // OBJ keeps texture coordinates in a table of their own. Writing it in vertex order gives
        // each corner the same index for position and coordinate.
        for (int i = 0; i < n * n; ++i) {
            obj += "vt ";
            uv(obj, i);
            obj += '\n';
        }
        ac += "numsurf " + std::to_string(side * side) + "\n";
        obj += "usemtl m\n";
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The corners go round the edge of the quad, not row by row, which would make it
                // cross itself. The first quad is 0, 1, 710, 709.
                const int quad[4] = {y * n + x, y * n + x + 1, y * n + x + n + 1, y * n + x + n};
                ac += "SURF 0x10\nmat 0\nrefs 4\n";
                obj += "f";
                for (const int corner : quad) {
                    // AC3D counts vertices from 0 and carries the coordinates on each reference
                    // line, while OBJ counts from 1. The first OBJ face is therefore "f 1/1 2/2
                    // 711/711 710/710".
                    ac += std::to_string(corner) + " ";
                    uv(ac, corner);
                    ac += '\n';
                    obj += " " + std::to_string(corner + 1) + "/" + std::to_string(corner + 1);
                }
                obj += '\n';
            }
        }
        ac += "kids 0\n";
        // Replaced atomically: another run of this benchmark may be reading them.
        pf::FileIO::replaceAtomically(dir / "grid.ac", ac);
        pf::FileIO::replaceAtomically(dir / "grid.obj", obj);
        return dir;
    }();
    return folder;
}

// The prefix "grid" is reserved for the generated files. The benchmarks call this before their
// loops, so writing the grid stays out of the measured time.
fs::path fileFor(const std::string& name) {
    return name.starts_with("grid") ? syntheticFolder() / name : peerFile(name);
}

struct Scene {
    Scene() {
        // The engine member is already constructed when this body runs, although it is declared
        // below. Log output to stderr is switched off so that printing does not add to the
        // loaders' times.
        pf::Log::setStderr(false);
        engine.addModule<pf::RenderWorld>();
    }
    pf::Engine engine;
};

void oursAc3d(benchmark::State& state, std::string name) {
    const std::string file = fileFor(name).string();
    Scene scene;
    rcsim::AC3DLoader loader;
    for (auto _ : state) {
        auto model = loader.load(file);
        if (model == nullptr) throw std::runtime_error(file + " does not load");
        pf::Node& root = model->createGameObject(scene.engine);
        benchmark::DoNotOptimize(&root);
        // Tearing down is not part of the measurement. The model is reset here by hand because its
        // destructor would otherwise run at the end of the loop body, after timing has resumed.
        state.PauseTiming();
        scene.engine.destroyImmediate(root);
        model.reset();
        state.ResumeTiming();
    }
}

void oursObj(benchmark::State& state, std::string name) {
    const fs::path file = fileFor(name);
    Scene scene;
    rcsim::MyObjLoader loader;
    for (auto _ : state) {
        // Both the reading and the arranging of the nodes are timed; the tree is destroyed with
        // the clock paused, so nodes do not pile up between iterations.
        pf::Node& root = loader.organizeModel(loader.LoadObjFile1(scene.engine, file));
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        scene.engine.destroyImmediate(root);
        state.ResumeTiming();
    }
}

void assimp(benchmark::State& state, std::string name) {
    const std::string file = fileFor(name).string();
    for (auto _ : state) {
        // The importer owns the scene it returns, so the pointer is valid only while this
        // iteration's importer lives and must not be deleted.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file, 0);
        if (scene == nullptr) throw std::runtime_error(file + ": " + importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
}

void tinyObjLoader(benchmark::State& state, std::string name) {
    const fs::path file = fileFor(name);
    const std::string folder = file.parent_path().string() + "/";
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn;
        std::string err;
        // Triangulation is left at its default, on, so the grid's quads come back as triangles.
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, file.string().c_str(), folder.c_str())) {
            throw std::runtime_error(file.string() + ": " + err);
        }
        benchmark::DoNotOptimize(shapes.data());
    }
}

void paramsParser(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int section = 0; lines.size() < 10'000; ++section) {
        lines.push_back("#begin liftsurface.wing" + std::to_string(section));
        for (int key = 0; key < 98; ++key) {
            lines.push_back("key" + std::to_string(key) + " 1.25 -3.5e2 0.001 name // remark");
        }
        lines.push_back("breakPart part 1 20 15 30 100 1 1 0 0 wing");
        lines.push_back("#end liftsurface");
    }
    // A section is 101 lines, so 99 sections give 9,999 lines and the loop adds a hundredth,
    // reaching 10,100. The cut leaves only that section's "#begin" line, so the input ends with a
    // section still open.
    lines.resize(10'000);
    for (auto _ : state) {
        // A new object per iteration makes each parse start from empty parameters.
        rcsim::ModelParams params;
        benchmark::DoNotOptimize(params.loadParams(lines));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

/// Keeps every run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The time is in the unit the benchmark was registered with, so both sides of a ratio need
        // the same one. A later run of the same name replaces the earlier.
        for (const Run& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> acFiles = {"Wuson.ac", "grid.ac"};
    const std::vector<std::string> objFiles = {"WusonOBJ.obj", "spider.obj", "grid.obj"};
    for (const std::string& file : acFiles) {
        // The summary finds results by these exact names, prefix, slash and file. Options such as
        // MinTime would append to the name and the row would not be found.
        benchmark::RegisterBenchmark(("ours/" + file).c_str(), oursAc3d, file)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("assimp/" + file).c_str(), assimp, file)->Unit(benchmark::kMillisecond);
    }
    for (const std::string& file : objFiles) {
        benchmark::RegisterBenchmark(("ours/" + file).c_str(), oursObj, file)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("assimp/" + file).c_str(), assimp, file)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("tinyobj/" + file).c_str(), tinyObjLoader, file)->Unit(benchmark::kMillisecond);
    }
    // This one has no peer, so it shows in the console report but gets no row in the ratio table.
    benchmark::RegisterBenchmark("ours/params-10000-lines", paramsParser)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-14s %-8s %10s %10s %8s %8s\n", "file", "peer", "ours", "peer", "ratio", "target");
    const auto row = [&](const std::string& file, const char* peer, double target) {
        const auto ours = reporter.seconds.find("ours/" + file);
        const auto theirs = reporter.seconds.find(std::string(peer) + "/" + file);
        // A benchmark left out by a command-line filter has no entry, and its row is skipped.
        // Otherwise 40 ms against 100 ms gives 0.4, which meets a target of 0.5, while 60 ms gives
        // 0.6 and prints MISSED.
        if (ours == reporter.seconds.end() || theirs == reporter.seconds.end()) return;
        const double ratio = ours->second / theirs->second;
        std::printf("%-14s %-8s %10.3f %10.3f %8.3f %8.2f %s\n", file.c_str(), peer, ours->second, theirs->second,
                    ratio, target, ratio <= target ? "ok" : "MISSED");
    };
    for (const std::string& file : acFiles) row(file, "assimp", 0.5);
    for (const std::string& file : objFiles) {
        row(file, "assimp", 0.5);
        row(file, "tinyobj", 1.0);
    }
    benchmark::Shutdown();
    // A missed target shows only in the table; the exit code stays 0.
    return 0;
}
