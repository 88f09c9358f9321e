/*
 * Builds small node trees and checks what components do on them: which handlers a message reaches,
 * when enabling and activity changes are announced, what the type lookups return, and which frame
 * hooks a type reports. Handlers are registered in awake(), which addComponent() and instantiate()
 * run, so a receiver can hear a message as soon as it has been added. Several tests walk a table
 * of rows, some with a fresh engine per row; the activity table instead carries its state from row
 * to row.
 */
#include "platform/scene/Component.h"

#include "Recorder.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace pf = rcsim::platform;
using rcsim::test::Events;
using rcsim::test::Recorder;

namespace {

/// Counts "Hit" messages and keeps the last int argument.
struct Receiver : pf::Cloneable<Receiver> {
    int hits = 0;
    int lastArgument = 0;
    void awake() override {
        // The handler captures this, so it serves just the object whose awake() registered it; a
        // copy needs a registration of its own.
        registerMessage("Hit", [this](const std::any& argument) {
            ++hits;
            // The pointer form of any_cast gives null for an empty or differently typed argument,
            // so a message sent without one still counts as a hit and leaves lastArgument alone.
            if (const int* value = std::any_cast<int>(&argument)) lastArgument = *value;
        });
    }
};

}  // namespace

TEST(ComponentMessages, SendAndSendUpwardsReachEveryReceiverNotBeingRemoved) {
    enum class Call { Send, Upwards };
    struct Row {
        const char* what;
        Call call;
        bool receiverEnabled;
        bool receiverNodeActive;
        bool expectedReceived;
    };
    // The receiver sits on the root; the message starts at the leaf.
    const std::vector<Row> rows = {
        {"upwards reaches an ancestor", Call::Upwards, true, true, true},
        {"send stays on the node", Call::Send, true, true, false},
        // Disabled components and inactive nodes hear messages too.
        {"disabled receiver", Call::Upwards, false, true, true},
        {"inactive receiver node", Call::Upwards, true, false, true},
        {"disabled on an inactive node", Call::Upwards, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        pf::Node& root = engine.createNode("root");
        // The inner createNode runs first, which gives the chain root, middle, leaf with nothing
        // listening on the lower two.
        pf::Node& leaf = engine.createNode("leaf", &engine.createNode("middle", &root));
        auto& receiver = root.addComponent<Receiver>();
        receiver.setEnabled(row.receiverEnabled);
        root.setActive(row.receiverNodeActive);
        const bool received = row.call == Call::Send ? leaf.sendMessage("Hit", 42) : leaf.sendMessageUpwards("Hit", 42);
        // The return value says whether a handler was found, so plain sendMessage on the leaf
        // gives false: the one receiver is two levels up.
        EXPECT_EQ(received, row.expectedReceived);
        EXPECT_EQ(receiver.hits, row.expectedReceived ? 1 : 0);
        EXPECT_EQ(receiver.lastArgument, row.expectedReceived ? 42 : 0);
    }
}

TEST(ComponentMessages, OnlyComponentsBeingRemovedAreSkipped) {
    /// Sends "Hit" to its own node from onDestroy.
    struct Sender : pf::Cloneable<Sender> {
        // Runs while the sender is being removed, so the row's kind of removal decides whether the
        // Counter beside it still hears this.
        void onDestroy() override { node().sendMessage("Hit"); }
    };
    /// Counts "Hit" into a counter that outlives it.
    struct Counter : pf::Cloneable<Counter> {
        int* hits = nullptr;
        void awake() override {
            registerMessage("Hit", [this](const std::any&) { ++*hits; });
        }
    };
    enum class Removal { WholeNode, SenderOnly, ReceiverDeferred };
    struct Row {
        const char* what;
        Removal removal;
        int expectedHits;
    };
    const std::vector<Row> rows = {
        // The receiver goes with the node: it is being removed when the sender's onDestroy runs.
        {"whole node removed", Removal::WholeNode, 0},
        // Only the sender goes: the receiver stays and hears it.
        {"sender removed alone", Removal::SenderOnly, 1},
        // Destroyed with a deferred destroy, the receiver hears messages until the end of the frame.
        {"receiver destroyed, deferred", Removal::ReceiverDeferred, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Declared before the engine, so it is destroyed after it and a handler running during
        // teardown still has a counter to write to.
        int hits = 0;
        pf::Engine engine;
        pf::Node& node = engine.createNode("n");
        auto& sender = node.addComponent<Sender>();
        auto& receiver = node.addComponent<Counter>();
        // awake() has already run inside addComponent; the handler follows this pointer on
        // delivery, so setting it before the first message is enough.
        receiver.hits = &hits;
        switch (row.removal) {
            case Removal::WholeNode:
                engine.destroyImmediate(node);
                break;
            case Removal::SenderOnly:
                engine.destroyImmediate(sender);
                break;
            case Removal::ReceiverDeferred:
                // Two hits come together here: one from the message sent after the destroy
                // request, one from the sender's onDestroy. Both arrive before a frame has ended,
                // so the receiver is still in place.
                engine.destroy(receiver);
                node.sendMessage("Hit");
                engine.destroyImmediate(sender);
                break;
        }
        EXPECT_EQ(hits, row.expectedHits);
    }
}

TEST(ComponentMessages, EveryReceiverOnTheChainIsCalledAndUnknownNamesAreFine) {
    struct Thrower : pf::Cloneable<Thrower> {
        void awake() override {
            registerMessage("Hit", [](const std::any&) { throw std::runtime_error("handler broke"); });
        }
    };
    pf::Engine engine;
    pf::Node& root = engine.createNode("root");
    pf::Node& leaf = engine.createNode("leaf", &root);
    auto& atRoot = root.addComponent<Receiver>();
    // Placed ahead of the leaf's Receiver: if the exception ended the delivery, neither that
    // receiver nor the one on the root would reach its count of 2.
    leaf.addComponent<Thrower>();
    auto& atLeaf = leaf.addComponent<Receiver>();
    pf::LogCapture log;
    EXPECT_TRUE(leaf.sendMessageUpwards("Hit"));
    EXPECT_TRUE(leaf.sendMessageUpwards("Hit"));
    EXPECT_EQ(atLeaf.hits, 2);
    EXPECT_EQ(atRoot.hits, 2);
    // The handler throws on both sends, but the failure is logged a single time.
    EXPECT_EQ(log.count("handler broke"), 1);
    EXPECT_FALSE(leaf.sendMessageUpwards("NobodyListens"));
}

TEST(ComponentMessages, AnInternedIdReachesTheSameReceiversAsTheName) {
    pf::Engine engine;
    pf::Node& root = engine.createNode("root");
    pf::Node& leaf = engine.createNode("leaf", &engine.createNode("middle", &root));
    auto& atRoot = root.addComponent<Receiver>();
    auto& atLeaf = leaf.addComponent<Receiver>();
    // Interning gives an id that can stand in for the name, though the handlers were registered by
    // name.
    const pf::MessageId hit = engine.messageId("Hit");
    EXPECT_TRUE(leaf.sendMessageUpwards(hit, 7));
    EXPECT_EQ(atLeaf.hits, 1);
    EXPECT_EQ(atRoot.hits, 1);
    EXPECT_EQ(atRoot.lastArgument, 7);
    // From the middle node the leaf is not on the way up.
    EXPECT_TRUE(root.child(0)->sendMessageUpwards(hit, 8));
    EXPECT_EQ(atLeaf.hits, 1);
    EXPECT_EQ(atRoot.hits, 2);
    // An id interned for a name nobody handles reaches no one.
    EXPECT_FALSE(leaf.sendMessageUpwards(engine.messageId("NobodyListens")));
}

TEST(ComponentMessages, CloneRegistersItsOwnHandlersInAwake) {
    pf::Engine engine;
    pf::Node& original = engine.createNode("original");
    auto& receiver = original.addComponent<Receiver>();
    pf::Node& clone = engine.instantiate(original);
    EXPECT_TRUE(clone.sendMessage("Hit", 1));
    // Had the copy kept the original's handler, with its captured pointer, this count would have
    // risen instead of the clone's.
    EXPECT_EQ(receiver.hits, 0);
    EXPECT_EQ(clone.getComponent<Receiver>()->hits, 1);
}

TEST(ComponentActivity, EnableAndActiveChangesAnnounceOnceAndGateUpdates) {
    Events events;
    pf::Engine engine;
    pf::Node& root = engine.createNode("root");
    pf::Node& child = engine.createNode("child", &root);
    auto& component = child.addComponent<Recorder>(&events, "c");
    // A first frame takes care of start(), so the rows see a component that is already running.
    engine.runFrame(0.004f);

    struct Row {
        const char* what;
        bool rootActive;
        bool childActive;
        bool enabled;
        Events announced;  // on the change
        bool updates;      // in the following frame
    };
    // Each row starts from the state the one before it left, so their order matters. The sixth row
    // changes two things: the root goes inactive while the component is still disabled, then the
    // component is enabled under it, and neither step announces anything because it was not
    // running before or after.
    const std::vector<Row> rows = {
        {"root deactivated", false, true, true, {"c.onDisable"}, false},
        {"child deactivated too: no second onDisable", false, false, true, {}, false},
        {"root back, child still inactive", true, false, true, {}, false},
        {"child back", true, true, true, {"c.onEnable"}, true},
        {"disabled", true, true, false, {"c.onDisable"}, false},
        {"enabled under an inactive root: still not running", false, true, true, {}, false},
        {"root back", true, true, true, {"c.onEnable"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        events.clear();
        root.setActive(row.rootActive);
        child.setActive(row.childActive);
        component.setEnabled(row.enabled);
        EXPECT_EQ(events, row.announced);
        EXPECT_EQ(component.isActiveAndEnabled(), row.updates);
        // The counter runs on across rows, so the difference gives this frame's updates.
        const int before = component.updates;
        engine.runFrame(0.004f);
        EXPECT_EQ(component.updates - before, row.updates ? 1 : 0);
    }
}

TEST(ComponentLookup, GetComponentInChildrenAndInParent) {
    struct Marker : pf::Cloneable<Marker> {};
    pf::Engine engine;
    pf::Node& root = engine.createNode("root");
    pf::Node& hidden = engine.createNode("hidden", &root);
    pf::Node& visible = engine.createNode("visible", &root);
    auto& hiddenMarker = hidden.addComponent<Marker>();
    auto& visibleMarker = visible.addComponent<Marker>();
    // hidden is the root's first child, so its marker would be found first if inactive nodes were
    // searched; the two getComponentInChildren calls below differ by just that flag.
    hidden.setActive(false);
    pf::Node& leaf = engine.createNode("leaf", &visible);

    EXPECT_EQ(root.getComponent<Marker>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Marker>(), &visibleMarker);
    EXPECT_EQ(root.getComponentInChildren<Marker>(true), &hiddenMarker);
    EXPECT_EQ(leaf.getComponentInParent<Marker>(), &visibleMarker);
    EXPECT_EQ(leaf.getComponentInParent<Recorder>(), nullptr);
    visible.addComponent<Marker>();
    EXPECT_EQ(visible.getComponents<Marker>().size(), 2u);
    // Handles upcast like pointers.
    pf::Handle<pf::Component> base = visibleMarker.handle<Marker>();
    EXPECT_EQ(base.get(), &visibleMarker);
    EXPECT_FALSE(pf::Handle<Marker>());
}

TEST(ComponentLookup, GetComponentsInChildrenCollectsTheSubTreeInOrder) {
    struct Surface : pf::Cloneable<Surface> {};
    // Takes Surface as its base through Cloneable, so a search for Surface has to match it as
    // well.
    struct Elevator : pf::Cloneable<Elevator, Surface> {};
    // model(S) ─┬─ wing(S, S) ── tip(S)
    //           ├─ tail(inactive) ── elevator(Elevator)
    //           └─ gear
    pf::Engine engine;
    pf::Node& model = engine.createNode("model");
    pf::Node& wing = engine.createNode("wing", &model);
    pf::Node& tip = engine.createNode("tip", &wing);
    pf::Node& tail = engine.createNode("tail", &model);
    pf::Node& elevatorNode = engine.createNode("elevator", &tail);
    pf::Node& gear = engine.createNode("gear", &model);
    Surface* fuselage = &model.addComponent<Surface>();
    Surface* left = &wing.addComponent<Surface>();
    Surface* right = &wing.addComponent<Surface>();
    Surface* tipSurface = &tip.addComponent<Surface>();
    Surface* elevator = &elevatorNode.addComponent<Elevator>();
    // Makes the elevator inactive through its parent; the elevator node's own flag is not touched.
    tail.setActive(false);

    struct Row {
        const char* what;
        const pf::Node* from;
        bool includeInactive;
        std::vector<Surface*> expected;
    };
    const std::vector<Row> rows = {
        // This node first, then depth-first in child order; the inactive tail is left out.
        {"active only", &model, false, {fuselage, left, right, tipSurface}},
        // Derived types count; inactive sub-trees on request.
        {"inactive too", &model, true, {fuselage, left, right, tipSurface, elevator}},
        {"from a child", &wing, false, {left, right, tipSurface}},
        {"from an inactive node", &tail, false, {}},
        {"nothing below", &gear, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.from->getComponentsInChildren<Surface>(row.includeInactive), row.expected);
    }
    // Asking for the derived type leaves out the four plain surfaces.
    EXPECT_EQ(model.getComponentsInChildren<Elevator>(true).size(), 1u);
}

namespace {

struct Plain : pf::Cloneable<Plain> {};
struct UpdateOnly : pf::Cloneable<UpdateOnly> {
    void update() override {}
};
/// Adds its own hook to the one its base overrides.
struct UpdateAndGui : pf::Cloneable<UpdateAndGui, UpdateOnly> {
    void onGui() override {}
};
/// Derived without a Cloneable of its own: nothing tells which hooks it overrides.
struct CopiedByHand : UpdateOnly {
    void lateUpdate() override {}
    // The inherited Cloneable knows only UpdateOnly, so this type has to copy itself as its full
    // type.
    std::unique_ptr<pf::Component> clone() const override { return std::make_unique<CopiedByHand>(*this); }
};
/// Names its override out of reach.
struct PrivateFixed : pf::Cloneable<PrivateFixed> {
private:
    void fixedUpdate() override {}
};

}  // namespace

TEST(ComponentPassHooks, EachTypeTellsTheFrameHooksItOverrides) {
    const auto bit = [](pf::Hook hook) { return pf::hookBit(hook); };
    struct Row {
        const char* what;
        std::unique_ptr<pf::Component> component;
        std::uint32_t expected;
    };
    // A plain array, since the rows hold unique_ptr and could not be copied out of a vector's
    // initializer list.
    Row rows[] = {
        {"overrides none", std::make_unique<Plain>(), 0},
        {"overrides update", std::make_unique<UpdateOnly>(), bit(pf::Hook::Update)},
        {"its base's and its own", std::make_unique<UpdateAndGui>(), bit(pf::Hook::Update) | bit(pf::Hook::Gui)},
        {"derived past its Cloneable: all", std::make_unique<CopiedByHand>(), pf::Component::kAllPassHooks},
        {"a private override counts", std::make_unique<PrivateFixed>(), bit(pf::Hook::FixedUpdate)},
        {"every hook", std::make_unique<Recorder>(nullptr, "r"), pf::Component::kAllPassHooks},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // These components have no node and no engine, so the answer has to come from the type
        // alone. A type that cannot be judged reports the full set, which costs empty calls but
        // skips no override.
        EXPECT_EQ(row.component->passHooks(), row.expected);
    }
}

namespace {

// Not a component. As a second base it has its own address inside TaggedPart, so a lookup that
// returned the component's address unchanged would give a wrong Tagged pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 0;
};
struct Part : pf::Cloneable<Part> {};
/// A part with a second base, reached by a cross-cast.
struct TaggedPart : pf::Cloneable<TaggedPart, Part>, Tagged {};

}  // namespace

TEST(ComponentLookup, AKeptAnswerFollowsEveryAddAndRemoval) {
    pf::Engine engine;
    pf::Node& node = engine.createNode("n");
    // Asks before anything is there, so that a remembered miss would show up after the add.
    EXPECT_EQ(node.getComponent<Part>(), nullptr);
    auto& first = node.addComponent<TaggedPart>();
    EXPECT_EQ(node.getComponent<Part>(), &first) << "added after a lookup that found none";
    EXPECT_EQ(node.getComponent<Tagged>(), static_cast<Tagged*>(&first)) << "the second base's own address";
    auto& second = node.addComponent<TaggedPart>();
    EXPECT_EQ(node.getComponent<Part>(), &first) << "still the first in order";
    // Takes away the part that earlier lookups returned; the answer must move on to the second
    // one, for both types asked.
    engine.destroyImmediate(first);
    EXPECT_EQ(node.getComponent<Part>(), &second);
    EXPECT_EQ(node.getComponent<Tagged>(), static_cast<Tagged*>(&second));
    pf::Node& copy = engine.instantiate(node);
    auto* copied = copy.getComponent<Part>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &second) << "the copy finds its own";
    engine.destroy(second);
    EXPECT_EQ(node.getComponent<Part>(), &second) << "a deferred destroy keeps it until the frame ends";
    engine.runFrame(0.004f);
    EXPECT_EQ(node.getComponent<Part>(), nullptr);
    EXPECT_EQ(node.getComponent<const Tagged>(), nullptr);
    EXPECT_EQ(copy.getComponent<Part>(), copied);
}
