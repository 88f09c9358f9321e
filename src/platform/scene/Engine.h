#pragma once
// The root object of a program or test: owns the scene (all nodes), the time,
// the object registry behind handles, the task scheduler and the engine
// modules. Nothing is global; everything is reached from here
// (node.engine(), component.engine()).
//
// runFrame() performs one frame, in this order:
//   1. modules' pollInput
//   2. fixed steps: the scaled frame time is accumulated and consumed in steps of
//      fixedDeltaTime (none while the time scale is 0). The backlog is capped at kMaxCatchUpTime:
//      a longer one is cut there and the rest dropped, so a slow frame costs simulated time only past
//      that. One step = fixedUpdate of every running component in creation order
//      (start() first for one not yet started), then every module's physicsStep(dt)
//   3. start() of running components not yet started
//   4. update()
//   5. due tasks resumed
//   6. lateUpdate()
//   7. onPreCull(), then modules' preCull
//   8. modules' render
//   9. onGui(), then modules' gui
//  10. end of frame: onEndOfFrame(), deferred destroys, then modules' endOfFrame
// Component passes run over flat lists in creation order; a component added
// during a pass is first seen by the next pass. A pass visits only the components whose type overrides
// its hook (Component::passHooks) and, for fixedUpdate and update, those not started yet. fixedUpdate and update run
// start() first for a component not started yet (e.g. enabled after the start
// pass); lateUpdate, onPreCull, onGui and onEndOfFrame skip such a component until then.
//
// Building: while a BuildScope is open, components added wait for their awake()
// until the outermost scope closes; then each runs awake(), then onEnable() when
// it runs, in creation order. Prefabs, screens and instantiate build in a scope,
// so awake() sees the whole tree with its field values set.
//
// Destroying: destroy() marks the object (isDestroying) and removes it at the
// end of the frame; destroyImmediate() removes it now. Removing a node removes
// its sub-tree: onDisable/onDestroy of every component (parents before
// children), the owned tasks cancelled, modules' onNodeDestroyed for each node,
// then handles read null. Memory of objects removed inside a hook is kept
// until the frame ends, so a hook may destroy its own node or component.

#include "platform/scene/Component.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Node.h"
#include "platform/scene/ObjectRegistry.h"
#include "platform/scene/Random.h"
#include "platform/scene/ScreenMetrics.h"
#include "platform/scene/Time.h"
#include "platform/task/TaskScheduler.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rcsim::platform {

namespace detail {
/// One address per type: the module cache's key (a constant, not state).
template <class T>
struct TypeKey {
    static constexpr char id = 0;
};
}  // namespace detail

class Engine {
public:
    static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;  ///< s per frame of the virtual clock
    static constexpr float kMaxFrameTime = 0.25f;              ///< s; longer real frames are cut to this
    static constexpr double kMaxCatchUpTime = 1.0 / 3.0;       ///< s of backlog the fixed steps catch up at most

    Engine();
    /// Destroys every node (with onDestroy), then the tasks, then the modules in reverse order.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scene --------------------------------------------------------------------------------
    /// New node at the end of parent's children, or a new root.
    Node& createNode(std::string name, Node* parent = nullptr);
    /// Deep copy of original's sub-tree (nodes, components through clone(), their handles into the
    /// sub-tree remapped to the copies, see HandleRemap.h), built in a BuildScope. The copy's root is named
    /// original's name + "(Clone)"; it is placed under parent with original's local pose, or as a root with
    /// original's world position and rotation.
    Node& instantiate(const Node& original, Node* parent = nullptr);

    /// Holds back awake() of the components added while it is open (see the file comment). Scopes nest.
    class BuildScope {
    public:
        explicit BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }
        ~BuildScope() { engine_.closeBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& engine_;
    };
    /// Deferred to the end of the frame.
    void destroy(Node& node);
    void destroy(Component& component);
    /// Now (see the file comment).
    void destroyImmediate(Node& node);
    void destroyImmediate(Component& component);

    /// First node active in the hierarchy with that name (first to get the name), from an index.
    Node* find(std::string_view name) const;
    /// Every node active in the hierarchy with that name, in the order they got it.
    std::vector<Node*> findAll(std::string_view name) const;
    /// Changes whenever any node's local pose or parent changes: an unchanged value means nothing in the
    /// scene moved (the physics then skips looking at its trees one by one).
    std::uint64_t transformEpoch() const { return transformEpoch_; }
    /// First node active in the hierarchy with that tag (first to get the tag), from an index. The default
    /// tag "Untagged" is not indexed: it finds nothing.
    Node* findWithTag(std::string_view tag) const;
    /// Every node active in the hierarchy with that tag, in the order they got it.
    std::vector<Node*> findAllWithTag(std::string_view tag) const;
    std::vector<Node*> roots() const;

    // --- loop ---------------------------------------------------------------------------------
    /// One frame with the clock's elapsed time: kHeadlessFrameTime when headless, else the real time
    /// since the previous frame capped at kMaxFrameTime.
    void runFrame();
    /// One frame of exactly elapsedSeconds (s, unscaled); a negative or non-finite value counts as 0
    /// with a log line. For tests and replays.
    void runFrame(float elapsedSeconds);
    /// Up to count frames; stops early once quit is requested.
    void runFrames(int count);
    void setHeadless(bool headless) { headless_ = headless; }
    bool headless() const { return headless_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Tells every running component onApplicationPause(paused) (the window backend calls this).
    void notifyApplicationPause(bool paused);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    TaskScheduler& tasks() { return tasks_; }
    /// The engine's random numbers (seed it to repeat a scenario).
    Random& random() { return random_; }
    const ScreenMetrics& screen() const { return screen_; }
    /// Rejects (false + log line) a non-positive size or a non-finite dpi (<= 0 means unknown).
    bool setScreen(const ScreenMetrics& screen);

    // --- modules ------------------------------------------------------------------------------
    /// Constructs T(*this, args...) and appends it to the modules.
    template <class T, class... Args>
    T& addModule(Args&&... args) {
        static_assert(std::is_base_of_v<EngineModule, T>, "addModule<T> needs an EngineModule type");
        auto created = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& module = *created;
        modules_.push_back(std::move(created));
        moduleCache_.clear();
        moduleCache_.push_back({&detail::TypeKey<T>::id, &module});
        return module;
    }
    /// The first module of type T (or derived from T), null when absent. Cached per type.
    template <class T>
    T* module() const {
        const void* key = &detail::TypeKey<T>::id;
        for (const CachedModule& cached : moduleCache_)
            if (cached.key == key) return static_cast<T*>(cached.module);
        T* found = nullptr;
        for (const auto& candidate : modules_)
            if ((found = dynamic_cast<T*>(candidate.get())) != nullptr) break;
        moduleCache_.push_back({key, found});
        return found;
    }

    // --- hooks and messages -------------------------------------------------------------------
    /// Calls call() the way the loop calls a hook of component: an exception is caught and logged once
    /// per component and hook. For modules that call component hooks (physics callbacks). Returns false
    /// when it threw.
    template <class F>
    bool invokeHook(Component& component, Hook hook, F&& call) {
        HookScope scope(*this);
        try {
            std::forward<F>(call)();
            return true;
        } catch (...) {
            reportFailure(component, hook, std::current_exception());
            return false;
        }
    }
    /// Interned id of a message name (sendMessage looks the name up once per call).
    MessageId messageId(std::string_view name);
    /// Id of a name already interned.
    std::optional<MessageId> findMessageId(std::string_view name) const;

private:
    friend class Node;
    friend class Component;

    /// The component passes that visit only the components whose type overrides their hook.
    enum PassList : std::size_t { FixedUpdatePass, UpdatePass, LateUpdatePass, PreCullPass, GuiPass, EndOfFramePass };
    static constexpr std::size_t kPassCount = EndOfFramePass + 1;

    struct CachedModule {
        const void* key;
        EngineModule* module;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class V>
    using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

    /// Counts nested hook calls; memory of objects removed meanwhile is kept until the frame ends.
    class HookScope {
    public:
        explicit HookScope(Engine& engine) : engine_(engine) { ++engine_.hookDepth_; }
        ~HookScope() { --engine_.hookDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        Engine& engine_;
    };

    // Frame passes.
    float nextFrameTime();
    void runFixedSteps();
    void runFixedStep(float step);
    void runStartPass();
    bool ensureStarted(Component& component);
    template <class Pass>
    void forEachRunning(PassList list, Hook hook, bool startFirst, Pass pass);
    template <class Pass>
    bool visitRunning(std::size_t index, Hook hook, bool startFirst, bool hooked, Pass& pass);
    template <class Call>
    void forEachModule(Hook hook, Call call);
    void endFrame();
    void compactComponents();
    void enlist(Component& component);

    // Adding, for Node and Component.
    void registerObject(SceneObject& object);
    Node& attach(std::unique_ptr<Node> node, Node* parent);
    std::unique_ptr<Node> cloneTree(const Node& original, std::vector<Component*>& copied, HandleRemap& remap);
    void attachComponent(Node& node, std::unique_ptr<Component> component);
    void awakeComponent(Component& component);
    void closeBuild();
    void refreshActiveFlags(Node& node);
    void updateActiveInHierarchy(Node& node);
    void updateRunning(Component& component);
    void indexName(Node& node);
    void unindexName(Node& node);
    void indexTag(Node& node);
    void unindexTag(Node& node);
    void indexSubTree(Node& node);
    std::vector<std::unique_ptr<Node>>& siblingsOf(const Node& node);
    void reportFailure(Component& component, Hook hook, std::exception_ptr error);
    void reportFailure(EngineModule& module, Hook hook, std::exception_ptr error);

    // Removing.
    void markDestroying(Node& node);
    void markRemoving(Node& node);
    void runRemovalHooks(Node& node);
    void runRemovalHooks(Component& component);
    void notifyModules(Node& node);
    void release(Node& node);
    void release(Component& component);
    void retire(std::unique_ptr<Node> node);
    void retire(std::unique_ptr<Component> component);

    // Declared first, destroyed last: handles and hooks of dying objects still reach these.
    ObjectRegistry registry_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    mutable std::vector<CachedModule> moduleCache_;
    TaskScheduler tasks_;
    Time time_;
    Random random_;
    ScreenMetrics screen_;

    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> components_;  ///< creation order; null where one was removed (compacted per frame)
    /// Per pass hook, the indices into components_ of the components whose type overrides it; and the
    /// indices of the components not started yet. Creation order; rebuilt when components_ is compacted.
    std::array<std::vector<std::size_t>, kPassCount> passLists_;
    std::vector<std::size_t> unstarted_;
    bool componentsRemoved_ = false;  ///< components_ has nulls to compact
    StringMap<std::vector<Node*>> nameIndex_;
    StringMap<std::vector<Node*>> tagIndex_;  ///< every tag but the default one
    StringMap<MessageId> messageIds_;
    std::vector<Handle<SceneObject>> pendingDestroys_;
    std::vector<Handle<Component>> pendingAwakes_;  ///< added inside the open build, creation order
    std::vector<std::unique_ptr<Node>> retiredNodes_;
    std::vector<std::unique_ptr<Component>> retiredComponents_;

    double fixedAccumulator_ = 0.0;  ///< s of scaled time not yet consumed by fixed steps
    std::chrono::steady_clock::time_point lastFrameStart_;
    bool headless_ = false;
    bool quitRequested_ = false;
    int hookDepth_ = 0;
    std::uint64_t transformEpoch_ = 0;
    int buildDepth_ = 0;  ///< open BuildScopes
};

}  // namespace rcsim::platform
