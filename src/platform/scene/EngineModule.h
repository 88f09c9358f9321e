#pragma once
// Base of the services that plug into the frame loop (physics world, input,
// renderer, audio, resources, screens). Created and owned by the engine:
// engine.addModule<T>(args...) constructs T(engine, args...). Modules run in
// the order they were added; each hook is a no-op unless overridden. An
// exception out of a hook is caught and logged once per module and hook.

#include <cstdint>
#include <string_view>

namespace rcsim::platform {

class Engine;
class Node;

class EngineModule {
public:
    explicit EngineModule(Engine& engine) : engine_(engine) {}
    virtual ~EngineModule() = default;
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    Engine& engine() const { return engine_; }
    /// For log lines.
    virtual std::string_view name() const = 0;

    /// First thing in a frame.
    virtual void pollInput() {}
    /// After each fixed step's fixedUpdate pass; dt (s) is the fixed step. Physics steps its world and
    /// delivers collision callbacks here.
    virtual void physicsStep(float /*dt*/) {}
    /// After the components' onPreCull.
    virtual void preCull() {}
    virtual void render() {}
    /// After the components' onGui.
    virtual void gui() {}
    /// Last thing in a frame, after the deferred destroys (screen changes happen here). A destroy() called
    /// here waits for the end of the next frame; use destroyImmediate to remove nodes at once.
    virtual void endOfFrame() {}
    /// For each node of a destroyed sub-tree, after its components' onDestroy, while it still exists.
    virtual void onNodeDestroyed(Node& /*node*/) {}

private:
    friend class Engine;
    Engine& engine_;
    std::uint32_t loggedHooks_ = 0;
};

}  // namespace rcsim::platform
