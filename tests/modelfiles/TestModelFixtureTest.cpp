// The generated test model (tests/fixtures/model, tools/generate-test-model.py)
// read by the model-file readers: its trees, pivots, collision pairs,
// parameter layers and sounds are what the assembly and the parts expect.

#include "modelfiles/ModelLoader.h"
#include "modelfiles/ModelParams.h"

#include "SceneFixture.h"

#include "platform/audio/WavReader.h"
#include "platform/render/Mesh.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/res/TextAsset.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim {
namespace {

namespace fs = std::filesystem;
using test::SceneFixture;

fs::path sourceDir() {
    return test::sourceRoot();
}
fs::path fixtures() {
    return sourceDir() / "tests/fixtures/model";
}
// A path's string has no separator at its end, so one is added for the loader, which takes folder
// and name as separate arguments.
std::string modelData() {
    return (fixtures() / "testplane/data").string() + "/";
}

// Binary mode prevents newline translation, which the byte comparison with the generator's output
// depends on. A file that can't be opened gives an empty vector, not an error.
std::vector<char> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The newline is dropped from each line, and a last line without one is still returned. A file
// that can't be opened gives no lines, which layer() checks for.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// World box of the mesh on node (its vertices through the node's transform).
pf::Bounds worldBounds(const pf::Node& node) {
    const auto* filter = node.getComponent<pf::MeshFilter>();
    EXPECT_NE(filter, nullptr) << node.name();
    // EXPECT_NE records a failure but lets the function go on, so the null case needs its own
    // exit.
    if (filter == nullptr || filter->sharedMesh() == nullptr) return {};
    // The limits start reversed, so the first vertex replaces both of them.
    pf::Vec3 low{1e9f, 1e9f, 1e9f};
    pf::Vec3 high{-1e9f, -1e9f, -1e9f};
    for (const pf::Vec3& v : filter->sharedMesh()->vertices()) {
        // Each vertex is transformed, not the corners of the local box: in a turned pivot frame
        // the box around a turned box could be larger than the mesh.
        const pf::Vec3 w = node.transformPoint(v);
        low = {std::min(low.x, w.x), std::min(low.y, w.y), std::min(low.z, w.z)};
        high = {std::max(high.x, w.x), std::max(high.y, w.y), std::max(high.z, w.z)};
    }
    return pf::Bounds::fromMinMax(low, high);
}

// The callers loop over tables of parts, so the text is needed to tell which row failed.
void expectNear(const pf::Vec3& actual, const pf::Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The helpers throw because ASSERT macros work only in functions returning void. GoogleTest
// reports the exception as a failure of the running test, and the message names the file or node.
class TestModelFixture : public SceneFixture {
protected:
    pf::Node& load(const std::string& name) {
        pf::Node* root = loader.loadModelFile(modelData(), name);
        if (root == nullptr) throw std::runtime_error("no " + name);
        return *root;
    }
    // For nodes that have to exist. Tests that expect a node to be absent call find or
    // findRecursive directly and compare with null.
    static pf::Node& at(pf::Node& root, const std::string& path) {
        pf::Node* node = root.find(path);
        if (node == nullptr) throw std::runtime_error("no node " + path);
        return *node;
    }

    // The loader refers to the base class's engine, which is constructed before it and destroyed
    // after it.
    ModelLoader loader{engine};
};

TEST_F(TestModelFixture, BodyPartsSitWhereTheyAreDrawn) {
    pf::Node& body = load("body");
    struct Row {
        const char* path;
        pf::Vec3 min, max;  ///< m, world
    };
    // The boxes are in world space, so a wrong pivot and a wrong mesh offset both show. The
    // elevator's pivot is at (0, 0.05, -0.6), for example, so its mesh has to reach from -0.05 to
    // 0 in local z to fill -0.65 to -0.6 here.
    const std::vector<Row> rows = {
        {"fuselage", {-0.05f, -0.05f, -0.6f}, {0.05f, 0.05f, 0.4f}},
        {"wing", {-0.75f, 0.054f, -0.05f}, {0.75f, 0.066f, 0.1f}},
        {"fin", {-0.004f, 0.05f, -0.6f}, {0.004f, 0.25f, -0.5f}},
        {"maingear1", {-0.13f, -0.19f, 0.11f}, {-0.11f, -0.11f, 0.19f}},  // the lowest point: y -0.19
        {"tailgear", {-0.005f, -0.1f, -0.6f}, {0.005f, -0.06f, -0.56f}},
        // Moving parts keep their place after the rigging re-expressed them in their pivot frames.
        {"Elevator_mov/Elevator_rot/elevator", {-0.2f, 0.047f, -0.65f}, {0.2f, 0.053f, -0.6f}},
        {"Rudder_mov/Rudder_rot/rudder", {-0.003f, 0.05f, -0.65f}, {0.003f, 0.25f, -0.6f}},
        {"PropellerNose_mov/PropellerNose_rot/blade", {-0.1f, -0.012f, 0.415f}, {0.1f, 0.012f, 0.425f}},
    };
    for (const Row& row : rows) {
        const pf::Bounds bounds = worldBounds(at(body, row.path));
        expectNear(bounds.min(), row.min, row.path);
        expectNear(bounds.max(), row.max, row.path);
    }
    // The gear does not move, so it stays directly below the root with no pivot nodes in between.
    for (const char* gear : {"maingear1", "maingear2", "tailgear"}) EXPECT_EQ(body.find(gear)->parent(), &body) << gear;
    EXPECT_EQ(loader.ht.size(), 3u);
    for (const char* rot : {"Elevator_rot", "Rudder_rot", "PropellerNose_rot"})
        EXPECT_TRUE(loader.ht.contains(rot)) << rot;
}

TEST_F(TestModelFixture, PivotFramesGiveTheHingeAndThrustAxes) {
    pf::Node& body = load("body");
    pf::Node& flight = load("fmodel");
    struct Row {
        // Rudder_mov and PropellerNose_mov occur in both trees, so a path alone would not identify
        // the pivot.
        pf::Node* tree;
        const char* path;
        pf::Vec3 position, right, up, forward;  ///< world
    };
    const pf::Vec3 x = pf::Vec3::right(), y = pf::Vec3::up(), z = pf::Vec3::forward();
    // The wing is set 4.5 degrees nose-up against the tailplane: its leading edge (forward) turned up.
    const float incidence = 4.5f * 0.017453292f;
    // This is y and z turned about the x axis. At 4.5 degrees the sine is about 0.0785 and the
    // cosine 0.9969, giving up (0, 0.9969, -0.0785) and forward (0, 0.0785, 0.9969), which remain
    // perpendicular unit vectors.
    const pf::Vec3 wingUp{0, std::cos(incidence), -std::sin(incidence)};
    const pf::Vec3 wingForward{0, std::sin(incidence), std::cos(incidence)};
    // In each row right × up gives forward, so the frames are turned but not mirrored: for the
    // rudder y × -x = z, for the propeller x × z = -y.
    const std::vector<Row> rows = {
        {&body, "Elevator_mov", {0, 0.05f, -0.6f}, x, y, z},    // hinge along x
        {&body, "Rudder_mov", {0, 0.15f, -0.6f}, y, -x, z},     // a vertical surface: span up
        {&body, "PropellerNose_mov", {0, 0, 0.42f}, x, z, -y},  // thrust axis (local up) forward
        {&flight, "Wing_mov", {0, 0.06f, 0.025f}, x, wingUp, wingForward},
        {&flight, "Rudder_mov", {0, 0.15f, -0.6f}, y, -x, z},
        {&flight, "PropellerNose_mov", {0, 0, 0.42f}, x, z, -y},
    };
    for (const Row& row : rows) {
        const pf::Node& pivot = at(*row.tree, row.path);
        // Position and axes are read in world space, so they include the transforms of any nodes
        // above the pivot.
        expectNear(pivot.position(), row.position, row.path);
        expectNear(pivot.right(), row.right, std::string(row.path) + " right");
        expectNear(pivot.up(), row.up, std::string(row.path) + " up");
        expectNear(pivot.forward(), row.forward, std::string(row.path) + " forward");
    }
}

TEST_F(TestModelFixture, FlightModelHasEverySurfaceAndThePropellerOnARotationNode) {
    pf::Node& flight = load("fmodel");
    const std::vector<std::string> parts = {"Wing", "Tailplane", "Elevator", "Rudder", "PropellerNose"};
    EXPECT_EQ(loader.ht.size(), parts.size());
    for (const std::string& part : parts) {
        // Asserted because the next line dereferences the result of the lookup.
        ASSERT_TRUE(loader.ht.contains(part + "_rot")) << part;
        const pf::Node& rot = *loader.ht.find(part + "_rot");
        ASSERT_GE(rot.childCount(), 1u) << part;  // a part's component goes on the first child
        EXPECT_NE(rot.child(0)->getComponent<pf::MeshFilter>(), nullptr) << part;
    }
    // The surfaces lie in their frames' x-z planes: the wing spans 1.5 m, the rudder 0.2 m up its local x.
    const pf::Node& wing = *at(flight, "Wing_mov/Wing_rot").child(0);
    // Mesh bounds are in the part's own frame, not in the world, so these sizes test how the
    // surface lies relative to its pivot.
    EXPECT_NEAR(wing.getComponent<pf::MeshFilter>()->sharedMesh()->bounds().size().x, 1.5f, 1e-5f);
    const pf::Node& rudder = *at(flight, "Rudder_mov/Rudder_rot").child(0);
    // The rudder's local x axis is world up, so its height from 0.05 to 0.25 appears as 0.2 in x.
    EXPECT_NEAR(rudder.getComponent<pf::MeshFilter>()->sharedMesh()->bounds().size().x, 0.2f, 1e-5f);
    // Local y is the direction across the surface, so only its small thickness may remain there.
    EXPECT_LT(rudder.getComponent<pf::MeshFilter>()->sharedMesh()->bounds().size().y, 0.01f);
}

// The template's flight model comes as a prefab from the resources, the plane's own is read from
// its model file. Both are placed in the same engine as separate trees and must agree in pivots,
// surface names and extents.
TEST_F(TestModelFixture, KitFlightModelMatchesTheModelsOwn) {
    auto& resources = engine.addModule<pf::Resources>(fixtures() / "resources");
    const auto prefab = resources.load<pf::Prefab>("models/Templates/Glider1/fmodel");
    ASSERT_NE(prefab, nullptr);
    pf::Node& kit = prefab->instantiate(engine);
    pf::Node& own = load("fmodel");
    // The loop variable is a std::string, not a const char*, so that + below joins text.
    for (const std::string part : {"Wing", "Tailplane", "Elevator", "Rudder", "PropellerNose"}) {
        const std::string pivot = part + "_mov", rot = pivot + "/" + part + "_rot";
        // Position, up and forward settle the whole frame; the right axis follows from the other
        // two.
        expectNear(at(kit, pivot).position(), at(own, pivot).position(), pivot);
        expectNear(at(kit, pivot).up(), at(own, pivot).up(), pivot + " up");
        expectNear(at(kit, pivot).forward(), at(own, pivot).forward(), pivot + " forward");
        // The surface is taken by position, as the rotation node's first child, so the comparison
        // of names below also covers the order of children.
        const pf::Node& kitSurface = *at(kit, rot).child(0);
        const pf::Node& ownSurface = *at(own, rot).child(0);
        EXPECT_EQ(kitSurface.name(), ownSurface.name()) << part;
        expectNear(worldBounds(kitSurface).min(), worldBounds(ownSurface).min(), part + " min");
        expectNear(worldBounds(kitSurface).max(), worldBounds(ownSurface).max(), part + " max");
    }
}

TEST_F(TestModelFixture, CollisionBoxesCoverTheBodyNodesOfTheSameName) {
    pf::Node& body = load("body");
    pf::Node& colliders = load("colbody");
    // The same path is used in both trees, so a collision box has to lie below the same pivot and
    // rotation nodes as the part it covers, besides having the same extent.
    for (const char* path : {"fuselage", "wing", "tailplane", "fin", "Elevator_mov/Elevator_rot/elevator",
                             "Rudder_mov/Rudder_rot/rudder", "PropellerNose_mov/PropellerNose_rot/blade"}) {
        expectNear(worldBounds(at(colliders, path)).min(), worldBounds(at(body, path)).min(), path);
        expectNear(worldBounds(at(colliders, path)).max(), worldBounds(at(body, path)).max(), path);
    }
    // The gear has no collision node. The search covers the whole tree, so one placed below
    // another node would be found too.
    for (const char* gear : {"maingear1", "maingear2", "tailgear"}) EXPECT_EQ(colliders.findRecursive(gear), nullptr);
}

// A test has to call layer() before it reads params. GoogleTest builds a new fixture object for
// each test, so nothing loaded by one test reaches the next.
class TestModelParams : public TestModelFixture {
protected:
    /// Kit, overlay, then the model's own lines, as layered over a template (without the rewrite of the
    /// own lines, which the assembly does).
    void layer() {
        const std::vector<std::string> own = linesOf(fixtures() / "testplane/params.txt");
        // Has to come before own[0] is read, which is undefined for an empty vector. A failed
        // ASSERT here leaves only layer(), not the test that called it.
        ASSERT_FALSE(own.empty());
        // This line names the template and the overlay, and so ties the plane to the two resource
        // paths loaded below: Glider1/params and Glider1/Tow.
        ASSERT_EQ(own[0], "$Glider1 Tow");
        auto& resources = engine.addModule<pf::Resources>(fixtures() / "resources");
        const auto kit = resources.load<pf::TextAsset>("models/Templates/Glider1/params");
        const auto overlay = resources.load<pf::TextAsset>("models/Templates/Glider1/Tow");
        ASSERT_NE(kit, nullptr);
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(params.loadParams(kit->lines()), 0.0f);
        ASSERT_EQ(params.loadParams(overlay->lines()), 0.0f);
        ASSERT_EQ(params.loadParams(own), 0.0f);
    }
    // A type without sections gives an empty list here, so a comparison with the expected names
    // fails with both lists printed instead of throwing on an empty optional.
    std::vector<std::string> names(const char* type) const {
        return params.getComponentNames(type).value_or(std::vector<std::string>{});
    }

    ModelParams params;
};

TEST_F(TestModelParams, LayersGiveThePartsOfAPoweredGlider) {
    layer();
    using Names = std::vector<std::string>;
    EXPECT_EQ(names("transmiter"), (Names{"tx"}));
    EXPECT_EQ(names("receiver"), (Names{"rx"}));
    EXPECT_EQ(names("servo"), (Names{"elevator", "rudder"}));
    EXPECT_EQ(names("motor"), (Names{"engine"}));
    EXPECT_EQ(names("propeller"), (Names{"PropellerNose"}));
    // The comparison covers order as well as content, so sections must be listed as Wing,
    // Tailplane, Elevator, Rudder.
    EXPECT_EQ(names("liftsurface"), (Names{"Wing", "Tailplane", "Elevator", "Rudder"}));
    const ParamsRecord* main = params.getComponentPR("params", "params");
    ASSERT_NE(main, nullptr);
    EXPECT_GE(main->getParamNum(0.0f, "verNumber"), 6.0f);
    // The keys are numbered from 0 without gaps, and breakPart5 must be missing, which makes the
    // number of break parts exactly five. EveryNamedPartExists walks the same five.
    for (int i = 0; i < 5; ++i) EXPECT_NE(main->values("breakPart" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(main->values("breakPart5"), nullptr);
}

// Sections refer to each other by a pair of values, a type and a name. Each pair is read from one
// record and looked up again, so a misspelt reference in the parameter files fails here with the
// section's name.
TEST_F(TestModelParams, EveryNamedPartExists) {
    layer();
    // Radio inputs and servo outputs name sections of the type they give.
    for (const char* type : {"receiver", "servo", "motor"}) {
        for (const std::string& name : names(type)) {
            // The name comes from the list for the same type, so the record is there to
            // dereference.
            const ParamsRecord& record = *params.getComponentPR(type, name);
            const std::string inputType = record.getParamVal("", "inputType");
            EXPECT_NE(params.getComponentPR(inputType, record.getParamVal("", "inputName")), nullptr)
                << type << "." << name;
        }
    }
    // Servos are linked in both directions: their input was checked above, and here the part they
    // move.
    for (const std::string& name : names("servo")) {
        const ParamsRecord& record = *params.getComponentPR("servo", name);
        EXPECT_NE(params.getComponentPR(record.getParamVal("", "controlledPartType"),
                                        record.getParamVal("", "controlledPartName")),
                  nullptr)
            << name;
    }
    // The propeller uses keys of its own, inputMotorType and inputMotorName, so it can't join the
    // loop over receiver, servo and motor.
    const ParamsRecord& prop = *params.getComponentPR("propeller", "PropellerNose");
    EXPECT_NE(params.getComponentPR(prop.getParamVal("", "inputMotorType"), prop.getParamVal("", "inputMotorName")),
              nullptr);
    // This value is a bare name without a type; it has to match the propeller section's name.
    EXPECT_EQ(params.getComponentPR("liftsurface", "Tailplane")->getParamVal("", "thrustWashName"), "PropellerNose");

    // Surfaces and the propeller bind their flight-model nodes; the break parts name collision nodes.
    load("fmodel");
    // Must be set before loadGONodes, which binds the records to nodes; fObj is tested only after
    // both steps.
    params.fHT = loader.ht;
    params.loadGONodes();
    for (const char* type : {"liftsurface", "propeller"})
        for (const std::string& name : names(type))
            EXPECT_TRUE(params.getComponentPR(type, name)->fObj) << type << "." << name;
    pf::Node& colliders = load("colbody");
    const ParamsRecord& main = *params.getComponentPR("params", "params");
    for (int i = 0; i < 5; ++i) {
        const std::string partName = main.getParamVal("", "breakPart" + std::to_string(i));
        // The parameters give plain node names, not paths, and the colliders of moving parts lie
        // below a pivot and a rotation node, so the whole tree is searched.
        EXPECT_NE(colliders.findRecursive(partName), nullptr) << partName;
    }
}

TEST(TestModelSounds, ThePlaneSetIsReadable) {
    for (const char* file : {"plane.wav", "crash1.wav"}) {
        const std::vector<char> bytes = bytesOf(fixtures() / "testplane/wavdata" / file);
        // The file was read as char, while the reader takes unsigned bytes, so the same memory is
        // viewed through another type without a copy.
        const auto pcm =
            pf::WavReader::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), file);
        ASSERT_TRUE(pcm.has_value()) << file;
        EXPECT_EQ(pcm->channels, 1) << file;
        EXPECT_GE(pcm->duration(), 0.2) << file;
        EXPECT_LE(pcm->duration(), 1.0) << file;  // short: the fixture stays small
        int loudest = 0;
        // Samples are 16 bits, low byte first. Bytes 0x18 0xFC make 0xFC18, which the cast to
        // int16 turns into -1000 and abs into 1000. Widening to int before abs lets -32768 become
        // 32768. The bound i + 1 < size leaves out an odd last byte and copes with empty data.
        for (std::size_t i = 0; i + 1 < pcm->bytes.size(); i += 2)
            loudest = std::max(
                loudest,
                std::abs(static_cast<int>(static_cast<std::int16_t>(pcm->bytes[i] | (pcm->bytes[i + 1] << 8)))));
        // 3000 is roughly a tenth of the 16-bit range, well above rounding noise.
        EXPECT_GT(loudest, 3000) << file;  // not silence
    }
}

// Runs the generator into an empty folder and compares the result with the files in the source
// tree, so a change to the script or to a fixture file has to be made on both sides. This needs a
// script that writes identical bytes on each run.
TEST(TestModelGenerator, TheCheckedInFixtureIsWhatTheScriptWrites) {
    // Without an interpreter the comparison can't be made, so the test is skipped instead of
    // failed.
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    test::TempDir out;
    // The quotes keep paths with spaces together in the shell. Only standard output is discarded,
    // so Python's error messages remain visible when the run fails.
    const std::string command = "python3 '" + (sourceDir() / "tools/generate-test-model.py").string() + "' '" +
                                out.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Paths are stored relative to their own base folder, so both sides read like
    // testplane/params.txt. Sets make the comparison independent of the order in which directories
    // are listed.
    std::set<fs::path> written, checkedIn;
    for (const auto& entry : fs::recursive_directory_iterator(out.path()))
        if (entry.is_regular_file()) written.insert(fs::relative(entry.path(), out.path()));
    // Only these folders are compared, so other files beside them under the fixtures don't count.
    // The script's output is walked in full, and a new top-level folder there would show as a
    // difference.
    for (const char* folder : {"testplane", "resources", "testcar"})
        for (const auto& entry : fs::recursive_directory_iterator(fixtures() / folder))
            if (entry.is_regular_file()) checkedIn.insert(fs::relative(entry.path(), fixtures()));
    // Equality works in both directions: it finds a file the script no longer writes as well as
    // one not yet checked in. The contents are compared even if this fails.
    EXPECT_EQ(written, checkedIn);
    for (const fs::path& file : written) EXPECT_EQ(bytesOf(out.path() / file), bytesOf(fixtures() / file)) << file;
}

}  // namespace
}  // namespace rcsim
