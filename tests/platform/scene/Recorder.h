#pragma once
// Test component that writes each hook it receives into a shared event list as
// "<label>.<hook>", so tests can assert on the exact order of a frame.

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Node.h"

#include <string>
#include <utility>
#include <vector>

namespace rcsim::test {

namespace pf = rcsim::platform;

using Events = std::vector<std::string>;

class Recorder : public pf::Cloneable<Recorder> {
public:
    Recorder(Events* events, std::string label) : events_(events), label_(std::move(label)) {}

    int value = 0;              ///< field a test sets between addComponent and start
    int valueSeenByStart = -1;  ///< value as start() saw it
    int updates = 0;
    int fixedUpdates = 0;
    float fixedDeltaSeen = 0.0f;   ///< s, Time::deltaTime() inside the last fixedUpdate
    float updateDeltaSeen = 0.0f;  ///< s, Time::deltaTime() inside the last update

    void awake() override { record("awake"); }
    void start() override {
        valueSeenByStart = value;
        record("start");
    }
    void update() override {
        ++updates;
        updateDeltaSeen = engine().time().deltaTime();
        record("update");
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        fixedDeltaSeen = engine().time().deltaTime();
        record("fixedUpdate");
    }
    void lateUpdate() override { record("lateUpdate"); }
    void onPreCull() override { record("onPreCull"); }
    void onGui() override { record("onGui"); }
    void onEndOfFrame() override { record("onEndOfFrame"); }
    void onEnable() override { record("onEnable"); }
    void onDisable() override { record("onDisable"); }
    void onDestroy() override { record("onDestroy"); }

    const std::string& label() const { return label_; }

private:
    void record(const char* hook) {
        if (events_ != nullptr) events_->push_back(label_ + "." + hook);
    }

    Events* events_;
    std::string label_;
};

/// Engine module that records its hooks into the same list.
class RecorderModule : public pf::EngineModule {
public:
    RecorderModule(pf::Engine& engine, Events* events, std::string label)
        : EngineModule(engine), events_(events), label_(std::move(label)) {}

    std::string_view name() const override { return label_; }
    void pollInput() override { record("pollInput"); }
    void physicsStep(float /*dt*/) override { record("physicsStep"); }
    void preCull() override { record("preCull"); }
    void render() override { record("render"); }
    void gui() override { record("gui"); }
    void endOfFrame() override { record("endOfFrame"); }
    void onNodeDestroyed(pf::Node& node) override { record(("nodeDestroyed:" + node.name()).c_str()); }

private:
    void record(const char* hook) { events_->push_back(label_ + "." + hook); }

    Events* events_;
    std::string label_;
};

}  // namespace rcsim::test
