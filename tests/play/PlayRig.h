#pragma once
// A small play scene for the camera and view tests: the context made the way the app makes it (headless,
// physics, input, resources, straight to play, so every frame runs its per-frame housekeeping), the input
// hub on "Controller2" as the context's hub, and a model: a root "Model" with its "body" node, which the
// context keeps as its current model. Frames run at a fixed 1/60 s.

#include "core/Context.h"
#include "core/StartupFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/Controller.h"
#include "support/AeroModels.h"
#include "support/SourceTree.h"

#include <filesystem>
#include <string>

namespace rcsim::test {

class PlayRig {
public:
    static constexpr float kFrame = 1.0f / 60.0f;  ///< s

    PlayRig() : fixture_(StartupFixture::Options{.resources = sourceRoot() / "resources"}) {
        Controller::shared.reset();
        fixture_.markStarted();
        hub_ = &inputHub(engine());
        hub_->expo = 0;  // the views then show the stick values as set
        context().cd = hub_->cd;
        context().controllerType = 0;  // the sticks the hub is given, as by touch
        context().initController();
        pf::Node& root = engine().createNode("Model");
        body_ = &engine().createNode("body", &root);
        context().model = root.handle();
        context().mobj = body_->handle();
    }
    ~PlayRig() { Controller::shared.reset(); }

    pf::Engine& engine() { return fixture_.engine(); }
    Context& context() { return fixture_.context(); }
    Controller& hub() { return *hub_; }
    pf::Node& model() { return *context().model.get(); }
    pf::Node& body() { return *body_; }
    std::filesystem::path dataDir() const { return fixture_.dataDir(); }

    void frame() { engine().runFrame(kFrame); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    /// A static box on layer 0 whose top is at height top (m), 200 m across.
    pf::Node& ground(const std::string& name, float top) {
        pf::Node& node = engine().createNode(name);
        node.setPosition({0, top, 0});
        auto& box = node.addComponent<pf::BoxCollider>();
        box.setCenter({0, -0.5f, 0});
        box.setSize({200, 1, 200});
        return node;
    }

private:
    StartupFixture fixture_;
    Controller* hub_ = nullptr;
    pf::Node* body_ = nullptr;
};

}  // namespace rcsim::test
