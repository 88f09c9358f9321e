#pragma once
// Quits the app when Escape goes down (the window's close button quits through
// the window module itself).

#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineModule.h"

namespace rcsim::app {

namespace pf = rcsim::platform;

class QuitOnEscape : public pf::EngineModule {
public:
    QuitOnEscape(pf::Engine& engine, pf::Input& input) : EngineModule(engine), input_(input) {}
    std::string_view name() const override { return "QuitOnEscape"; }

    void endOfFrame() override {
        if (input_.getKeyDown(pf::KeyCode::Escape)) engine().requestQuit();
    }

private:
    pf::Input& input_;
};

}  // namespace rcsim::app
