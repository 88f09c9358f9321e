// A model assembled from parameter lines of any content over a fixed mesh set
// (the test plane's body, flight model and collision meshes, and its kit
// template) either is refused or becomes a model whose body stays finite over
// a few physics steps; nothing of a run is left in the scene.
#include "model/ModelControl.h"

#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace pf = rcsim::platform;

struct Scene {
    pf::Engine engine;
    pf::Node* prototype = nullptr;  ///< the loaded meshes, inactive; each run assembles a copy
    pf::Node* ground = nullptr;

    Scene() {
        pf::Log::setStderr(false);
        const std::filesystem::path fixtures = RCSIM_FUZZ_MODEL_DIR;
        engine.setHeadless(true);
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::PhysicsWorld>();
        auto& resources = engine.addModule<pf::Resources>(fixtures / "resources");
        pf::registerPlatformComponents(resources.components());
        prototype = rcsim::ModelControl::createInstanceFromFiles(engine, fixtures.string(), "testplane");
        if (prototype == nullptr) std::abort();
        prototype->setActive(false);
        ground = &engine.createNode("Floor");
        ground->setPosition({0, -2.2f, 0});
        ground->addComponent<pf::BoxCollider>().setSize({50, 1, 50});
    }

    void clearRun() {
        for (pf::Node* root : engine.roots())
            if (root != prototype && root != ground) engine.destroyImmediate(*root);
    }
};

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scene scene;
    const std::vector<std::string> lines = splitLines(std::string_view(reinterpret_cast<const char*>(data), size));

    pf::Node& root = scene.engine.instantiate(*scene.prototype);
    root.setActive(true);
    rcsim::ModelControl* mc = rcsim::ModelControl::createModelFromInstanceNew(root, &lines, &lines);
    if (mc != nullptr) {
        mc->landPlaneFlag = 1;
        mc->organizeModel();
        if (mc->notReady) std::abort();
        for (int frame = 0; frame < 3; ++frame) scene.engine.runFrame(1.0f / 60.0f);
        const pf::RigidBody* body = mc->body.get();
        if (body == nullptr || !finite(body->node().position()) || !finite(body->velocity())) std::abort();
    }
    scene.clearRun();
    return 0;
}
