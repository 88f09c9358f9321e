#pragma once
// The generated test plane (tests/fixtures/model/testplane, on its kit template with overlay) built
// through ModelControl from its files on an engine with render, physics and the fixture's resources,
// assembled as on a field for planes. controller is null when any step failed.

#include "model/ModelControl.h"
#include "platform/io/FileIO.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/SourceTree.h"

#include <filesystem>

namespace rcsim::test {

inline std::filesystem::path modelFixtures() {
    return sourceRoot() / "tests/fixtures/model";
}

struct TestPlane {
    /// Adds the modules to engine; call before building.
    explicit TestPlane(pf::Engine& engine) {
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::PhysicsWorld>();
        auto& resources = engine.addModule<pf::Resources>(modelFixtures() / "resources");
        pf::registerPlatformComponents(resources.components());
    }

    /// Builds and assembles the plane (extra scene set-up, such as a floor, goes before this call).
    void build(pf::Engine& engine) {
        root = ModelControl::createInstanceFromFiles(engine, modelFixtures().string(), "testplane");
        const auto lines = pf::FileIO::readLines(modelFixtures() / "testplane/params.txt");
        if (root == nullptr || !lines) return;
        controller = ModelControl::createModelFromInstanceNew(*root, &*lines, nullptr);
        if (controller == nullptr) return;
        controller->landPlaneFlag = 1;
        controller->organizeModel();
    }

    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
};

}  // namespace rcsim::test
