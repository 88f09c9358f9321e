/*
 * Runs whole frames of an engine and compares the hook calls, handles, clocks and lookups that
 * result with fixed expectations. Recorder components, recorder modules and a few local types push
 * their calls into an Events list, which is declared before the engine because hooks still write
 * to it during teardown. Outside a BuildScope, addComponent runs awake and onEnable at once, start
 * waits for the first frame that can run it, and a deferred destroy takes effect at the end of a
 * frame. Several tests depend on creation order, since components are called in it, and on the
 * default fixed step.
 */
#include "platform/scene/Engine.h"

#include "Recorder.h"
#include "platform/io/Log.h"
#include "platform/task/Task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace pf = rcsim::platform;
using rcsim::test::Events;
using rcsim::test::Recorder;
using rcsim::test::RecorderModule;

namespace {

/// Events of one frame only.
Events runOneFrame(pf::Engine& engine, Events& events, float seconds) {
    // Drops what earlier calls recorded, such as awake and onEnable from addComponent, so the
    // returned copy holds this frame alone.
    events.clear();
    engine.runFrame(seconds);
    return events;
}

}  // namespace

// The frame lengths rest on the default fixed step: 0.005 s falls short of it, 0.015 s holds one
// step and 0.025 s holds two. Another default could change the expected lists. In each row start
// comes once, ahead of the first fixedUpdate or update that is due.
TEST(EngineLifecycle, FirstFrameOrderDependsOnWhetherFixedStepsRun) {
    struct Row {
        const char* what;
        float frameSeconds;
        Events expected;
    };
    const std::vector<Row> rows = {
        // No fixed step due: start comes right before the first update.
        {"short frame", 0.005f, {"c.start", "c.update", "c.lateUpdate", "c.onPreCull", "c.onGui", "c.onEndOfFrame"}},
        // One fixed step: start runs before the first fixedUpdate, not again before update.
        {"one step",
         0.015f,
         {"c.start", "c.fixedUpdate", "c.update", "c.lateUpdate", "c.onPreCull", "c.onGui", "c.onEndOfFrame"}},
        // Two fixed steps in one frame.
        {"two steps",
         0.025f,
         {"c.start", "c.fixedUpdate", "c.fixedUpdate", "c.update", "c.lateUpdate", "c.onPreCull", "c.onGui",
          "c.onEndOfFrame"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Events events;  // outlives the engine, whose teardown still records
        pf::Engine engine;
        pf::Node& node = engine.createNode("n");
        auto& component = node.addComponent<Recorder>(&events, "c");
        // awake and onEnable ran inside addComponent, before any frame.
        EXPECT_EQ(events, (Events{"c.awake", "c.onEnable"}));
        // Set after awake has run and before the first frame; start can see 42 only because it
        // waits for that frame.
        component.value = 42;
        EXPECT_EQ(runOneFrame(engine, events, row.frameSeconds), row.expected);
        EXPECT_EQ(component.valueSeenByStart, 42);
    }
}

TEST(EngineLifecycle, FrameRunsEveryPhaseInOrderWithModulesInTheOrderAdded) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    engine.addModule<RecorderModule>(&events, "m1");
    engine.addModule<RecorderModule>(&events, "m2");
    pf::Node& node = engine.createNode("n");
    auto& component = node.addComponent<Recorder>(&events, "c");
    // The list is passed as a parameter, not captured: a coroutine copies its parameters into its
    // own frame, while captures would live in the lambda object, which is gone at the end of this
    // statement, before the task resumes.
    component.startTask([](Events* log) -> pf::Task {
        co_await pf::nextFrame();
        log->push_back("task.resumed");
    }(&events));
    // A deferred destroy asked for before the frame: the node still gets its full round of hooks,
    // and its removal is recorded near the end of the same frame.
    engine.destroy(node);

    // In the phases that components and modules share, the components come first, as with
    // fixedUpdate before physicsStep and onGui before gui. The removal falls between onEndOfFrame
    // and the modules' endOfFrame, so a module hears nodeDestroyed before its last call of the
    // frame.
    const Events expected = {
        "m1.pollInput",
        "m2.pollInput",
        "c.start",
        "c.fixedUpdate",
        "m1.physicsStep",
        "m2.physicsStep",
        "c.update",
        "task.resumed",
        "c.lateUpdate",
        "c.onPreCull",
        "m1.preCull",
        "m2.preCull",
        "m1.render",
        "m2.render",
        "c.onGui",
        "m1.gui",
        "m2.gui",
        "c.onEndOfFrame",
        "c.onDisable",
        "c.onDestroy",
        "m1.nodeDestroyed:n",
        "m2.nodeDestroyed:n",
        "m1.endOfFrame",
        "m2.endOfFrame",
    };
    EXPECT_EQ(runOneFrame(engine, events, 0.015f), expected);
}

TEST(EngineLifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    auto& component = engine.createNode("n").addComponent<Recorder>(&events, "c");
    // addComponent has already run awake and onEnable, so what the disabled state holds back is
    // start and the frame hooks.
    component.setEnabled(false);
    runOneFrame(engine, events, 0.004f);
    EXPECT_EQ(component.updates, 0);
    EXPECT_EQ(component.valueSeenByStart, -1);
    events.clear();
    component.setEnabled(true);
    EXPECT_EQ(events, (Events{"c.onEnable"}));
    EXPECT_EQ(runOneFrame(engine, events, 0.004f),
              (Events{"c.start", "c.update", "c.lateUpdate", "c.onPreCull", "c.onGui", "c.onEndOfFrame"}));
}

TEST(EngineLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : pf::Cloneable<Spawner> {
        Events* events = nullptr;
        bool spawned = false;
        void update() override {
            // Without the flag a further recorder would be added in the second frame, and its
            // awake and onEnable would join the expected list.
            if (spawned) return;
            spawned = true;
            node().addComponent<Recorder>(events, "late");
        }
    };
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    engine.createNode("n").addComponent<Spawner>().events = &events;
    EXPECT_EQ(runOneFrame(engine, events, 0.004f), (Events{"late.awake", "late.onEnable"}));
    EXPECT_EQ(runOneFrame(engine, events, 0.004f), (Events{"late.start", "late.update", "late.lateUpdate",
                                                           "late.onPreCull", "late.onGui", "late.onEndOfFrame"}));
}

namespace {

/// Overrides start and update only: the other passes pass it by.
struct StartAndUpdate : pf::Cloneable<StartAndUpdate> {
    // Null until the caller fills it in; both hooks use it unchecked, so it has to be set before
    // the first frame.
    Events* events = nullptr;
    const char* label = "";
    void start() override { events->push_back(std::string(label) + ".start"); }
    void update() override { events->push_back(std::string(label) + ".update"); }
};

/// Derived past its base's Cloneable: the loop cannot tell its hooks and calls them all.
struct LateByHand : StartAndUpdate {
    void lateUpdate() override { events->push_back(std::string(label) + ".lateUpdate"); }
    std::unique_ptr<pf::Component> clone() const override { return std::make_unique<LateByHand>(*this); }
};

StartAndUpdate& addStartAndUpdate(pf::Engine& engine, Events& events, const char* label) {
    // The label also names the node and is kept as a plain pointer, so it has to outlive the
    // component; the tests pass string literals. The order of these calls sets the order of the
    // updates.
    auto& component = engine.createNode(label).addComponent<StartAndUpdate>();
    component.events = &events;
    component.label = label;
    return component;
}

}  // namespace

TEST(EnginePasses, AComponentWithoutAFixedUpdateStartsInItsPlaceOfTheFixedStep) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    engine.createNode("a").addComponent<Recorder>(&events, "a");
    // b has no fixedUpdate, but the fixed pass must still stop at it to start it. If that pass
    // skipped b, b.start would be recorded after c.fixedUpdate, just before a.update.
    addStartAndUpdate(engine, events, "b");
    engine.createNode("c").addComponent<Recorder>(&events, "c");
    events.clear();
    // One fixed step: b's start comes between a's and c's fixed updates, as creation order says.
    EXPECT_EQ(runOneFrame(engine, events, 0.015f),
              (Events{"a.start", "a.fixedUpdate", "b.start", "c.start", "c.fixedUpdate", "a.update", "b.update",
                      "c.update", "a.lateUpdate", "c.lateUpdate", "a.onPreCull", "c.onPreCull", "a.onGui", "c.onGui",
                      "a.onEndOfFrame", "c.onEndOfFrame"}));
}

TEST(EnginePasses, ATypeDerivedWithoutItsOwnCloneableGetsEveryHook) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    auto& late = engine.createNode("n").addComponent<LateByHand>();
    late.events = &events;
    late.label = "l";
    // The loop also calls the hooks this type does not override, but the inherited versions record
    // nothing.
    EXPECT_EQ(runOneFrame(engine, events, 0.004f), (Events{"l.start", "l.update", "l.lateUpdate"}));
}

TEST(EnginePasses, RemovedComponentsLeaveTheOthersInCreationOrder) {
    Events events;      // outlives the engine, whose teardown still records
    pf::Engine engine;  // frames of 2 ms: no fixed step in this test
    addStartAndUpdate(engine, events, "a");
    StartAndUpdate& b = addStartAndUpdate(engine, events, "b");
    addStartAndUpdate(engine, events, "c");
    engine.runFrame(0.002f);
    engine.destroy(b);
    EXPECT_EQ(runOneFrame(engine, events, 0.002f), (Events{"a.update", "b.update", "c.update"}));
    // Gone at the end of that frame; one added after it is started before the updates and comes last.
    addStartAndUpdate(engine, events, "d");
    EXPECT_EQ(runOneFrame(engine, events, 0.002f), (Events{"d.start", "a.update", "c.update", "d.update"}));
    EXPECT_EQ(runOneFrame(engine, events, 0.002f), (Events{"a.update", "c.update", "d.update"}));
}

// --- destroy ---------------------------------------------------------------------------------

TEST(EngineDestroy, DeferredDestroyKeepsTheSubTreeUntilTheEndOfTheFrame) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    pf::Node& parent = engine.createNode("parent");
    pf::Node& child = engine.createNode("child", &parent);
    parent.addComponent<Recorder>(&events, "p");
    auto& childComponent = child.addComponent<Recorder>(&events, "c");
    pf::Handle<pf::Node> parentHandle = parent.handle();
    pf::Handle<pf::Node> childHandle = child.handle();
    pf::Handle<Recorder> componentHandle = childComponent.handle<Recorder>();
    engine.runFrame(0.005f);

    engine.destroy(parent);
    // The request marks the whole sub-tree, components included, but the handles still lead to
    // live objects until the frame ends.
    EXPECT_EQ(parentHandle.get(), &parent);
    EXPECT_TRUE(parentHandle.isDestroying());
    EXPECT_TRUE(childHandle.isDestroying());
    EXPECT_TRUE(componentHandle.isDestroying());

    events.clear();
    engine.runFrame(0.005f);
    // Still updated during its last frame; removal hooks parents first, then the handles read null.
    EXPECT_EQ(std::count(events.begin(), events.end(), "c.update"), 1);
    // Stepping back four needs at least four events, which the hooks of this frame provide; the
    // pair for a node is complete before its child's begins.
    const Events tail(events.end() - 4, events.end());
    EXPECT_EQ(tail, (Events{"p.onDisable", "p.onDestroy", "c.onDisable", "c.onDestroy"}));
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(componentHandle);
    EXPECT_TRUE(engine.roots().empty());
}

TEST(EngineDestroy, DestroyImmediateRemovesAtOnceAndOthersKeepRunning) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    pf::Node& doomed = engine.createNode("doomed");
    pf::Node& survivor = engine.createNode("survivor");
    doomed.addComponent<Recorder>(&events, "d");
    auto& kept = survivor.addComponent<Recorder>(&events, "s");
    pf::Handle<pf::Node> handle = doomed.handle();

    events.clear();
    engine.destroyImmediate(doomed);
    EXPECT_EQ(events, (Events{"d.onDisable", "d.onDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(engine.find("doomed"), nullptr);
    engine.runFrame(0.005f);
    EXPECT_EQ(kept.updates, 1);
}

TEST(EngineDestroy, HandleOfAReusedSlotStaysNull) {
    pf::Engine engine;
    pf::Handle<pf::Node> old = engine.createNode("old").handle();
    engine.destroyImmediate(*old);
    // The new node may take the place the old one left. Position alone would then make the old
    // handle lead to it, so a handle has to tell the two occupants apart.
    pf::Node& reused = engine.createNode("new");
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(reused.handle().get(), &reused);
    EXPECT_FALSE(old == reused.handle());
}

TEST(EngineDestroy, DestroyingDuringUpdateIsSafe) {
    // One component removes another now, one removes its own node now, one defers: the frame goes on.
    struct Destroyer : pf::Cloneable<Destroyer> {
        enum class Mode { OtherNow, OwnNodeNow, OtherDeferred } mode = Mode::OtherNow;
        // A handle instead of a pointer, because update runs again in the second frame, when both
        // Other modes have already removed the target.
        pf::Handle<pf::Component> target;
        void update() override {
            switch (mode) {
                case Mode::OtherNow:
                    if (target) engine().destroyImmediate(*target);
                    break;
                case Mode::OwnNodeNow:
                    engine().destroyImmediate(node());
                    // This ends the node and the component whose update is running, so nothing
                    // after it may touch a member.
                    break;
                case Mode::OtherDeferred:
                    if (target) engine().destroy(*target);
                    break;
            }
        }
    };
    struct Row {
        const char* what;
        Destroyer::Mode mode;
        int victimUpdatesInFirstFrame;
    };
    const std::vector<Row> rows = {
        // The victim comes later in creation order: removed before its turn.
        {"other now", Destroyer::Mode::OtherNow, 0},
        // Deferred: the victim still runs this frame.
        {"other deferred", Destroyer::Mode::OtherDeferred, 1},
        // The destroyer's own node goes (with the destroyer) inside its update.
        {"own node now", Destroyer::Mode::OwnNodeNow, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Events events;  // outlives the engine, whose teardown still records
        pf::Engine engine;
        // Created before the victim, so its update runs first in the frame; that is why the
        // immediate removal leaves the victim with no update and the deferred one with one.
        auto& destroyer = engine.createNode("a").addComponent<Destroyer>();
        pf::Handle<Recorder> victim = engine.createNode("b").addComponent<Recorder>(&events, "v").handle<Recorder>();
        destroyer.mode = row.mode;
        destroyer.target = victim;
        events.clear();
        engine.runFrame(0.005f);
        EXPECT_EQ(std::count(events.begin(), events.end(), "v.update"), row.victimUpdatesInFirstFrame);
        // The own-node mode does not touch the target, so the victim lives on there; in the other
        // two it is gone by the end of the frame.
        EXPECT_EQ(static_cast<bool>(victim), row.mode == Destroyer::Mode::OwnNodeNow);
        EXPECT_EQ(engine.find("a") != nullptr, row.mode != Destroyer::Mode::OwnNodeNow);
        engine.runFrame(0.005f);
    }
}

// --- fixed steps and time --------------------------------------------------------------------

TEST(EngineFixedSteps, StepCountsFollowTheAccumulatedScaledTime) {
    struct Row {
        const char* what;
        float fixedStep;  // s
        // Applied to the frame length before steps are counted: 0.25 s at scale 2 asks for 50
        // steps of 0.01 s, of which 33 are run; the next 0.005 s counts as 0.01 s and gives one
        // step.
        float timeScale;
        std::vector<float> frames;       // s
        std::vector<int> expectedSteps;  // per frame
    };
    // Steps are counted from the running total. At 60 fps the totals are 16.7, 33.3, 50 and 66.7
    // ms, which hold 1, 3, 5 and 6 steps of 10 ms, so the frames add 1, 2, 2 and 1. The 70 ms
    // frames total 70, 140 and 210 ms, or 8.4, 16.8 and 25.2 steps of 8.33 ms, which gives 8, 8
    // and 9.
    const std::vector<Row> rows = {
        // 60 fps on a 100 Hz step: the remainder carries over.
        {"60 fps", 0.01f, 1.0f, {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 1 / 60.0f}, {1, 2, 2, 1}},
        // Frames shorter than the step accumulate.
        {"short frames", 0.02f, 1.0f, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
        // A quarter-second stall is caught up in full.
        {"stall caught up", 0.01f, 1.0f, {0.25f, 0.005f, 0.005f}, {25, 0, 1}},
        // 70 ms frames on a 1/120 s step lose no simulated time: 25 steps in 0.21 s.
        {"70 ms frames", 1 / 120.0f, 1.0f, {0.07f, 0.07f, 0.07f}, {8, 8, 9}},
        // Past a third of a second the backlog is dropped: 33 steps, the rest of 0.5 s gone.
        {"half-second stall", 0.01f, 2.0f, {0.25f, 0.005f}, {33, 1}},
        // Double speed doubles the steps.
        {"time scale 2", 0.01f, 2.0f, {0.01f, 0.01f}, {2, 2}},
        // Frozen time runs no step at all.
        {"time scale 0", 0.01f, 0.0f, {0.1f, 0.1f}, {0, 0}},
        // A zero-length frame runs none.
        {"zero frame", 0.01f, 1.0f, {0.0f}, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        ASSERT_TRUE(engine.time().setFixedDeltaTime(row.fixedStep));
        ASSERT_TRUE(engine.time().setTimeScale(row.timeScale));
        auto& component = engine.createNode("n").addComponent<Recorder>(nullptr, "c");
        std::vector<int> steps;
        for (float frame : row.frames) {
            const int before = component.fixedUpdates;
            engine.runFrame(frame);
            steps.push_back(component.fixedUpdates - before);
        }
        EXPECT_EQ(steps, row.expectedSteps);
    }
}

TEST(EngineFixedSteps, DeltaTimeIsTheFixedStepInsideFixedUpdate) {
    pf::Engine engine;
    engine.time().setFixedDeltaTime(0.02f);
    engine.time().setTimeScale(0.5f);
    auto& component = engine.createNode("n").addComponent<Recorder>(nullptr, "c");
    // The 0.1 s frame is scaled to 0.05 s, which holds two steps of 0.02 s and leaves 0.01 s over.
    // The clock and update's delta show the full 0.05 s, not the 0.04 s that was stepped.
    engine.runFrame(0.1f);
    EXPECT_EQ(component.fixedUpdates, 2);
    EXPECT_FLOAT_EQ(component.fixedDeltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(component.updateDeltaSeen, 0.05f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(engine.time().time(), 0.05, 1e-6);
    EXPECT_FALSE(engine.time().inFixedStep());
}

TEST(EngineTime, SettersRejectInvalidValues) {
    struct Row {
        float value;
        bool fixedStepAccepted;
        bool timeScaleAccepted;
    };
    // NaN compares false with every number, so a test such as value < 0 would let it through; it
    // has to be refused on its own account, as does infinity.
    const std::vector<Row> rows = {
        {0.02f, true, true},
        // Zero: no fixed step of length 0, but a frozen time scale is fine.
        {0.0f, false, true},
        {-1.0f, false, false},
        {std::numeric_limits<float>::infinity(), false, false},
        {std::numeric_limits<float>::quiet_NaN(), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        pf::Time time;
        pf::LogCapture log;
        EXPECT_EQ(time.setFixedDeltaTime(row.value), row.fixedStepAccepted);
        EXPECT_EQ(time.setTimeScale(row.value), row.timeScaleAccepted);
        // A refused value leaves the step at its default, because the Time object is new for this
        // row.
        EXPECT_FLOAT_EQ(time.fixedDeltaTime(), row.fixedStepAccepted ? row.value : pf::Time::kDefaultFixedDeltaTime);
        // One warning per refused setter: none for 0.02, one for 0, two for each of the last three
        // values.
        EXPECT_EQ(log.count("[warning]"), (row.fixedStepAccepted ? 0 : 1) + (row.timeScaleAccepted ? 0 : 1));
    }
}

TEST(EngineTime, HeadlessClockAdvancesExactlyOneSixtiethPerFrame) {
    pf::Engine engine;
    engine.setHeadless(true);
    // 120 frames of 1/60 s make 2 s of engine time, however long the loop really takes.
    engine.runFrames(120);
    EXPECT_EQ(engine.time().frameCount(), 120);
    EXPECT_NEAR(engine.time().time(), 2.0, 1e-5);
    EXPECT_FLOAT_EQ(engine.time().deltaTime(), 1.0f / 60.0f);
}

TEST(EngineTime, RunFramesStopsWhenQuitIsRequested) {
    struct Quitter : pf::Cloneable<Quitter> {
        void update() override {
            // The frame count is raised before update runs, so it reads 3 during the third frame.
            // It then stays at 3: the seven frames left of the ten are not run.
            if (engine().time().frameCount() == 3) engine().requestQuit();
        }
    };
    pf::Engine engine;
    engine.setHeadless(true);
    engine.createNode("n").addComponent<Quitter>();
    engine.runFrames(10);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.time().frameCount(), 3);
}

// --- exceptions ------------------------------------------------------------------------------

TEST(EngineExceptions, ThrowingHookIsLoggedOncePerHookAndTheFrameGoesOn) {
    struct Thrower : pf::Cloneable<Thrower> {
        void update() override { throw std::runtime_error("update broke"); }
        void fixedUpdate() override { throw std::runtime_error("fixed broke"); }
    };
    pf::Engine engine;
    engine.createNode("bad").addComponent<Thrower>();
    // Created after the throwing component, so it is called after it; counts of 3 show that the
    // exception did not cut a pass short.
    auto& after = engine.createNode("good").addComponent<Recorder>(nullptr, "c");
    pf::LogCapture log;
    // Each 0.01 s frame holds one fixed step, so both hooks throw three times. The log is kept per
    // hook: the report on one does not silence the other.
    for (int frame = 0; frame < 3; ++frame) engine.runFrame(0.01f);
    EXPECT_EQ(after.updates, 3);
    EXPECT_EQ(after.fixedUpdates, 3);
    EXPECT_EQ(log.count("update broke"), 1);
    EXPECT_EQ(log.count("fixed broke"), 1);
    EXPECT_TRUE(log.contains("on node 'bad'"));
}

TEST(EngineExceptions, ThrowingModuleHookIsLoggedOnce) {
    struct BadModule : pf::EngineModule {
        using EngineModule::EngineModule;
        std::string_view name() const override { return "bad module"; }
        void render() override { throw std::runtime_error("render broke"); }
    };
    pf::Engine engine;
    engine.addModule<BadModule>();
    auto& component = engine.createNode("n").addComponent<Recorder>(nullptr, "c");
    pf::LogCapture log;
    engine.runFrames(3);
    EXPECT_EQ(log.count("render broke"), 1);
    // update comes before render in a frame, so it is the second and third update that show the
    // loop surviving the throw.
    EXPECT_EQ(component.updates, 3);
}

// --- modules ---------------------------------------------------------------------------------

TEST(EngineModules, LookupByTypeFindsDerivedModulesAndNullWhenAbsent) {
    struct Base : pf::EngineModule {
        using EngineModule::EngineModule;
        std::string_view name() const override { return "base"; }
    };
    struct Derived : Base {
        using Base::Base;
    };
    struct Other : pf::EngineModule {
        using EngineModule::EngineModule;
        std::string_view name() const override { return "other"; }
    };
    pf::Engine engine;
    // Asked before a module exists, so this miss must not be remembered once Derived, which is
    // also a Base, is added.
    EXPECT_EQ(engine.module<Base>(), nullptr);
    Derived& derived = engine.addModule<Derived>();
    EXPECT_EQ(engine.module<Derived>(), &derived);
    EXPECT_EQ(engine.module<Base>(), &derived);
    EXPECT_EQ(engine.module<Other>(), nullptr);
    // A module added after a miss was cached is still found.
    Other& other = engine.addModule<Other>();
    EXPECT_EQ(engine.module<Other>(), &other);
    EXPECT_EQ(&other.engine(), &engine);
}

TEST(EngineScreen, DefaultsAndRejectsInvalidSizes) {
    pf::Engine engine;
    EXPECT_EQ(engine.screen().width, 800);
    EXPECT_EQ(engine.screen().height, 600);
    EXPECT_FLOAT_EQ(engine.screen().dpi, 96.0f);
    EXPECT_TRUE(engine.setScreen({1920, 1080, 144.0f}));
    EXPECT_FALSE(engine.setScreen({0, 1080, 144.0f}));
    // A refused size leaves the earlier one whole, as the next two checks show: width 1920 and dpi
    // 144 are from the accepted call. NaN is refused while the negative dpi further down is
    // accepted.
    EXPECT_FALSE(engine.setScreen({1920, 1080, std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_EQ(engine.screen().width, 1920);
    EXPECT_FLOAT_EQ(engine.screen().dpi, 144.0f);
    EXPECT_TRUE(engine.setScreen({1920, 1080, -1.0f}));  // a display that reports no dpi
}

// --- global find -----------------------------------------------------------------------------

TEST(EngineFind, GlobalFindUsesTheIndexAndSkipsInactiveNodes) {
    pf::Engine engine;
    // Three nodes share the name: this one is inactive itself, the next through its parent, and
    // the third is active and so the sole match.
    pf::Node& hidden = engine.createNode("Target");
    hidden.setActive(false);
    pf::Node& inactiveParent = engine.createNode("Folder");
    engine.createNode("Target", &inactiveParent);
    inactiveParent.setActive(false);
    pf::Node& visible = engine.createNode("Target");
    pf::Node& renamed = engine.createNode("Before");

    EXPECT_EQ(engine.find("Target"), &visible);
    EXPECT_EQ(engine.findAll("Target"), (std::vector<pf::Node*>{&visible}));
    // Once active it wins over visible, having been created first; the index has to keep inactive
    // nodes to be able to return it again.
    hidden.setActive(true);
    EXPECT_EQ(engine.find("Target"), &hidden);

    // The index has to follow a rename in both directions: drop the old name and add the new one.
    renamed.setName("After");
    EXPECT_EQ(engine.find("Before"), nullptr);
    EXPECT_EQ(engine.find("After"), &renamed);

    engine.destroy(renamed);
    EXPECT_EQ(engine.find("After"), &renamed);  // still there until the end of the frame
    engine.runFrame(0.005f);
    EXPECT_EQ(engine.find("After"), nullptr);
    EXPECT_EQ(engine.find("Nothing"), nullptr);
}

// --- instantiate -----------------------------------------------------------------------------

TEST(EngineInstantiate, CloneCopiesTheSubTreeAndIsIndependent) {
    struct Linked : pf::Cloneable<Linked> {
        pf::Handle<pf::Node> target;
        // Called on the copy to turn handles into the cloned tree over to the copies; a handle not
        // passed to remap keeps its old target.
        void remapHandles(pf::HandleRemap& remap) override { remap(target); }
    };
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    pf::Node& holder = engine.createNode("Holder");
    holder.setPosition({10.0f, 0.0f, 0.0f});
    pf::Node& plane = engine.createNode("Plane", &holder);
    // The holder is at x 10, so the plane's world position is (11, 2, 3). The clone has no parent,
    // and its local position must become that sum for the world position to stay.
    plane.setLocalPosition({1.0f, 2.0f, 3.0f});
    plane.setLayer(5);
    plane.setTag("Player");
    pf::Node& wing = engine.createNode("Wing", &plane);
    auto& original = wing.addComponent<Recorder>(&events, "wing");
    original.value = 7;
    original.setEnabled(false);
    plane.addComponent<Linked>().target = wing.handle();

    events.clear();
    pf::Node& clone = engine.instantiate(plane);
    EXPECT_EQ(clone.name(), "Plane(Clone)");
    EXPECT_EQ(clone.parent(), nullptr);
    EXPECT_EQ(clone.layer(), 5);
    EXPECT_EQ(clone.tag(), "Player");
    // As a root the clone keeps the original's world position.
    EXPECT_NEAR(pf::Vec3::distance(clone.position(), plane.position()), 0.0f, 1e-5f);
    ASSERT_EQ(clone.childCount(), 1u);
    pf::Node& wingCopy = *clone.child(0);
    EXPECT_EQ(wingCopy.name(), "Wing");
    auto* copied = wingCopy.getComponent<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &original);
    EXPECT_EQ(copied->value, 7);
    EXPECT_FALSE(copied->enabled());
    EXPECT_EQ(events, (Events{"wing.awake"}));  // awake on the copy; disabled, so no onEnable
    // The copy's handle into the cloned sub-tree points at the copy.
    EXPECT_EQ(clone.getComponent<Linked>()->target.get(), &wingCopy);

    copied->value = 9;
    EXPECT_EQ(original.value, 7);
    // Removes the whole original tree, wing included. The copy keeps its value, and a search by
    // name now finds it as the sole Wing left.
    engine.destroyImmediate(plane);
    EXPECT_EQ(copied->value, 9);
    EXPECT_EQ(engine.find("Wing"), &wingCopy);

    pf::Node& underParent = engine.instantiate(wingCopy, &holder);
    EXPECT_EQ(underParent.parent(), &holder);
    EXPECT_EQ(underParent.name(), "Wing(Clone)");
}

namespace {

/// Holds handles of every shape a component may keep, all remapped.
struct Wiring : pf::Cloneable<Wiring> {
    pf::Handle<pf::Node> node;
    pf::Handle<pf::Component> component;
    pf::Handle<Recorder> recorder;
    std::vector<pf::Handle<pf::Node>> nodes;
    std::array<pf::Handle<pf::Node>, 2> pair;
    std::optional<pf::Handle<pf::Node>> maybe;
    pf::Handle<pf::Node> undeclared;  ///< not listed in remapHandles: copied as it is
    pf::Handle<pf::Node> seenByAwake;
    void remapHandles(pf::HandleRemap& remap) override { remap(node, component, recorder, nodes, pair, maybe); }
    // On a freshly added component node is still null here; on a clone it has been copied and
    // remapped by now, which seenByAwake records.
    void awake() override { seenByAwake = node; }
};

}  // namespace

TEST(EngineInstantiate, HandlesIntoTheClonedTreePointAtTheCopiesAndOthersStay) {
    // Plane ─┬─ Wing ── Aileron      Outside (not cloned)
    //        └─ Tail
    pf::Engine engine;
    pf::Node& outside = engine.createNode("Outside");
    pf::Node& plane = engine.createNode("Plane");
    pf::Node& wing = engine.createNode("Wing", &plane);
    pf::Node& aileron = engine.createNode("Aileron", &wing);
    pf::Node& tail = engine.createNode("Tail", &plane);
    auto& servo = aileron.addComponent<Recorder>(nullptr, "servo");
    auto& outsideRecorder = outside.addComponent<Recorder>(nullptr, "outside");
    // On the root: a child, a grandchild's component, a sibling list, the root itself.
    auto& rootWiring = plane.addComponent<Wiring>();
    rootWiring.node = wing.handle();
    rootWiring.component = servo.handle();
    rootWiring.recorder = servo.handle<Recorder>();
    // One handle inside the plane, one outside it and one empty: the first must change, the other
    // two must come through as they are.
    rootWiring.nodes = {tail.handle(), outside.handle(), pf::Handle<pf::Node>()};
    rootWiring.pair = {plane.handle(), aileron.handle()};
    rootWiring.maybe = outside.handle();
    rootWiring.undeclared = tail.handle();
    // On a child: its sibling, its parent, an outside component.
    auto& wingWiring = wing.addComponent<Wiring>();
    wingWiring.node = tail.handle();
    wingWiring.component = outsideRecorder.handle();
    wingWiring.pair = {plane.handle(), wing.handle()};

    pf::Node& copy = engine.instantiate(plane);
    // Looked up by path from the copy's root, so these are the cloned nodes and not the originals
    // of the same name.
    pf::Node& wingCopy = *copy.find("Wing");
    pf::Node& aileronCopy = *copy.find("Wing/Aileron");
    pf::Node& tailCopy = *copy.find("Tail");
    auto* servoCopy = aileronCopy.getComponent<Recorder>();
    ASSERT_NE(servoCopy, nullptr);

    const auto& rootCopy = *copy.getComponent<Wiring>();
    EXPECT_EQ(rootCopy.node.get(), &wingCopy);
    EXPECT_EQ(rootCopy.component.get(), servoCopy);
    EXPECT_EQ(rootCopy.recorder.get(), servoCopy);
    EXPECT_EQ(rootCopy.nodes, (std::vector<pf::Handle<pf::Node>>{tailCopy.handle(), outside.handle(), {}}));
    EXPECT_EQ(rootCopy.pair[0].get(), &copy);
    EXPECT_EQ(rootCopy.pair[1].get(), &aileronCopy);
    EXPECT_EQ(rootCopy.maybe->get(), &outside);
    EXPECT_EQ(rootCopy.undeclared.get(), &tail);
    // Remapped before awake() runs on the copy.
    EXPECT_EQ(rootCopy.seenByAwake.get(), &wingCopy);

    const auto& wingCopyWiring = *wingCopy.getComponent<Wiring>();
    EXPECT_EQ(wingCopyWiring.node.get(), &tailCopy);
    EXPECT_EQ(wingCopyWiring.component.get(), &outsideRecorder);
    EXPECT_EQ(wingCopyWiring.pair[0].get(), &copy);
    EXPECT_EQ(wingCopyWiring.pair[1].get(), &wingCopy);

    // The originals are untouched.
    EXPECT_EQ(rootWiring.node.get(), &wing);
    // The remap must work on the clone's fields; had it written to the originals, this would point
    // at the copy.
    EXPECT_EQ(wingWiring.pair[1].get(), &wing);

    // A clone of a sub-tree maps only what it copies: the wing's handles to the plane and the tail stay.
    pf::Node& wingAlone = engine.instantiate(wing);
    const auto& alone = *wingAlone.getComponent<Wiring>();
    EXPECT_EQ(alone.node.get(), &tail);
    EXPECT_EQ(alone.pair[0].get(), &plane);
    EXPECT_EQ(alone.pair[1].get(), &wingAlone);
}

TEST(EngineInstantiate, AHandleToAComponentThatCouldNotBeCopiedReadsNull) {
    struct Uncopyable : pf::Cloneable<Uncopyable> {
        // A throw here costs the clone this component but not the rest: the node is still copied,
        // just without it.
        std::unique_ptr<pf::Component> clone() const override { throw std::runtime_error("no copies"); }
    };
    pf::Engine engine;
    pf::Node& plane = engine.createNode("Plane");
    auto& broken = engine.createNode("Part", &plane).addComponent<Uncopyable>();
    plane.addComponent<Wiring>().component = broken.handle();
    pf::LogCapture log;
    pf::Node& copy = engine.instantiate(plane);
    EXPECT_TRUE(log.contains("no copies"));
    EXPECT_EQ(copy.find("Part")->componentCount(), 0u);
    // The target was inside the cloned tree, so the handle does not stay with the original as one
    // to an outside object would; with no copy to point to, it reads null.
    EXPECT_FALSE(copy.getComponent<Wiring>()->component);
}

// --- building --------------------------------------------------------------------------------

namespace {

/// Notes in awake() what a creation step can see of its surroundings.
struct Observer : pf::Cloneable<Observer> {
    Events* events = nullptr;
    int value = 0;
    // Starts at a value the test does not assign, so a 5 can have come only from awake reading the
    // finished field.
    int valueSeenByAwake = -1;
    std::size_t childrenSeenByAwake = 0;
    bool laterComponentSeen = false;
    void awake() override {
        valueSeenByAwake = value;
        childrenSeenByAwake = node().childCount();
        laterComponentSeen = node().getComponent<Recorder>() != nullptr;
        // Outside a BuildScope awake runs inside addComponent, before a caller can set events, so
        // the pointer may be null.
        if (events != nullptr) events->push_back(node().name() + ".awake");
    }
    void onEnable() override {
        if (events != nullptr) events->push_back(node().name() + ".onEnable");
    }
    void start() override {
        if (events != nullptr) events->push_back(node().name() + ".start");
    }
    void onDestroy() override {
        if (events != nullptr) events->push_back(node().name() + ".onDestroy");
    }
};

}  // namespace

TEST(EngineBuild, AwakeWaitsForTheWholeBuildWithItsFieldsSet) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    Observer* rootObserver = nullptr;
    Observer* hiddenObserver = nullptr;
    {
        // Holds back awake and onEnable until the scope closes, so the lines below can add a
        // component first and fill in its fields afterwards.
        pf::Engine::BuildScope build(engine);
        pf::Node& root = engine.createNode("root");
        rootObserver = &root.addComponent<Observer>();
        rootObserver->events = &events;
        rootObserver->value = 5;
        root.addComponent<Recorder>(nullptr, "later");
        pf::Node& hidden = engine.createNode("hidden", &root);
        hidden.setActive(false);
        hiddenObserver = &hidden.addComponent<Observer>();
        hiddenObserver->events = &events;
        {
            pf::Engine::BuildScope nested(engine);  // an inner build waits for the outer one
            engine.createNode("child", &root);
        }
        // The inner scope has closed, yet rootObserver, with its list already set, has recorded
        // nothing.
        EXPECT_TRUE(events.empty());
    }
    // Creation order; onEnable right after each awake, none on the inactive node.
    EXPECT_EQ(events, (Events{"root.awake", "root.onEnable", "hidden.awake"}));
    EXPECT_EQ(rootObserver->valueSeenByAwake, 5);
    // Both children were created after the observer was added, so seeing two shows that awake
    // waited.
    EXPECT_EQ(rootObserver->childrenSeenByAwake, 2u);
    EXPECT_TRUE(rootObserver->laterComponentSeen);
    events.clear();
    engine.runFrame(0.005f);
    EXPECT_EQ(events, (Events{"root.start"}));
}

TEST(EngineBuild, AComponentRemovedBeforeItsAwakeSeesNoHook) {
    Events events;  // outlives the engine, whose teardown still records
    pf::Engine engine;
    pf::Node& kept = engine.createNode("kept");
    {
        pf::Engine::BuildScope build(engine);
        pf::Node& doomed = engine.createNode("doomed");
        doomed.addComponent<Observer>().events = &events;
        kept.addComponent<Observer>().events = &events;
        // Enabling again before awake announces nothing either.
        kept.getComponent<Observer>()->setEnabled(false);
        kept.getComponent<Observer>()->setEnabled(true);
        // The doomed observer has its list set, so an awake or onDestroy on it would be recorded.
        // The expected events name kept alone, with a single onEnable despite the switch off and
        // on.
        engine.destroyImmediate(doomed);
    }
    EXPECT_EQ(events, (Events{"kept.awake", "kept.onEnable"}));
}

// --- facilities ------------------------------------------------------------------------------

TEST(EngineFind, FindByTagUsesTheIndexAndSkipsInactiveNodes) {
    pf::Engine engine;
    pf::Node& first = engine.createNode("a");
    pf::Node& second = engine.createNode("b");
    pf::Node& inactive = engine.createNode("c");
    pf::Node& retagged = engine.createNode("d");
    first.setTag("Ring");
    inactive.setTag("Ring");
    inactive.setActive(false);
    // Tagged after the inactive node although created before it. The order of tagging decides
    // here: once the inactive node is active again, the last check finds it ahead of this one.
    second.setTag("Ring");
    retagged.setTag("Ring");
    // The second tag replaces the first, so this node must drop out of the Ring results.
    retagged.setTag("Finish");

    EXPECT_EQ(engine.findWithTag("Ring"), &first);
    EXPECT_EQ(engine.findAllWithTag("Ring"), (std::vector<pf::Node*>{&first, &second}));
    EXPECT_EQ(engine.findWithTag("Finish"), &retagged);
    EXPECT_EQ(engine.findWithTag("Untagged"), nullptr);
    EXPECT_EQ(engine.findWithTag("Nothing"), nullptr);

    // Copies carry their tag into the index; removed nodes leave it.
    pf::Node& copy = engine.instantiate(first);
    engine.destroyImmediate(first);
    EXPECT_EQ(engine.findAllWithTag("Ring"), (std::vector<pf::Node*>{&second, &copy}));
    inactive.setActive(true);
    EXPECT_EQ(engine.findWithTag("Ring"), &inactive);
}
