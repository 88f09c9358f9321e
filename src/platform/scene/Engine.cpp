/*
 * Owns the node tree and drives it frame by frame. Nodes own their children and components, while
 * the engine keeps side lists over them: components_ in creation order, passLists_ and unstarted_
 * with indexes into it, and the name and tag indexes. New components are appended, and a removed
 * one just leaves a blank entry in components_, so hooks may create and destroy while a pass is
 * walking the lists. endFrame() then carries out the queued destroys, closes the gaps and frees
 * parked objects. While a build is open, awakes wait in pendingAwakes_.
 */
#include "platform/scene/Engine.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/TypeName.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace rcsim::platform {

namespace {

/// The hook of each pass list, in the lists' order.
constexpr std::array<Hook, 6> kPassHooks = {Hook::FixedUpdate, Hook::Update, Hook::LateUpdate,
                                            Hook::PreCull,     Hook::Gui,    Hook::EndOfFrame};

// An exception_ptr cannot be inspected directly, so it is rethrown to find its type; anything not
// derived from std::exception gets a fixed text.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

Engine::Engine() : lastFrameStart_(std::chrono::steady_clock::now()) {
    tasks_.setErrorHandler(
        [this](Component& owner, std::exception_ptr error) { reportFailure(owner, Hook::Task, std::move(error)); });
}

// Roots go first, while tasks_ and the modules still exist, because removal runs onDestroy hooks,
// stops tasks and notifies modules. The loop tests roots_ anew each time, so a root created by
// such a hook is destroyed too. Modules are popped from the back, so one that refers to an earlier
// entry goes before it.
Engine::~Engine() {
    while (!roots_.empty()) destroyImmediate(*roots_.back());
    retiredNodes_.clear();
    retiredComponents_.clear();
    tasks_.clear();
    moduleCache_.clear();
    while (!modules_.empty()) modules_.pop_back();
}

// --- scene -----------------------------------------------------------------------------------

Node& Engine::createNode(std::string name, Node* parent) {
    RCSIM_ASSERT(parent == nullptr || &parent->engine() == this);
    auto node = std::make_unique<Node>(Node::Key{}, *this, std::move(name));
    registerObject(*node);
    indexName(*node);
    return attach(std::move(node), parent);
}

// Copies the sub-tree inside one build, so no copied component awakes before the handles of all
// copies have been remapped. The copy is made detached, then attached, indexed under its final
// name and queued for awake in tree order.
Node& Engine::instantiate(const Node& original, Node* parent) {
    RCSIM_ASSERT(parent == nullptr || &parent->engine() == this);
    BuildScope build(*this);
    std::vector<Component*> copied;
    HandleRemap remap;
    std::unique_ptr<Node> copy = cloneTree(original, copied, remap);
    copy->name_ += "(Clone)";
    // Without a parent the local pose is the world pose, so the original's world pose is taken
    // over. An original at local x = 2 under an unrotated, unscaled parent at x = 10 gives a root
    // copy at x = 12, not 2.
    if (parent == nullptr) {
        copy->localPosition_ = original.position();
        copy->localRotation_ = original.rotation();
    }
    Node& root = attach(std::move(copy), parent);
    indexSubTree(root);
    // Remapping waits until the whole tree is copied, because a handle in the first component may
    // refer to the node copied last.
    for (Component* component : copied) {
        component->remapHandles(remap);
        pendingAwakes_.push_back(component->handle());
    }
    return root;
}

// Copies the node, then its components, then its children recursively, and appends the component
// copies to copied in that order. They are registered and enlisted here, but names and tags are
// left to indexSubTree(), activeInHierarchy_ to attach() and the awakes to closeBuild().
std::unique_ptr<Node> Engine::cloneTree(const Node& original, std::vector<Component*>& copied, HandleRemap& remap) {
    auto copy = std::make_unique<Node>(Node::Key{}, *this, original.name_);
    remap.add(original, copy.get());
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->localScale_ = original.localScale_;
    registerObject(*copy);
    for (const auto& component : original.components_) {
        const Component& source = *component;
        std::unique_ptr<Component> duplicate;
        try {
            duplicate = source.clone();
        } catch (...) {
            Log::error("instantiate: copying " + typeName(typeid(source)) + " of node '" + original.name_ +
                       "' threw: " + describe(std::current_exception()) + "; the copy goes without it");
        }
        // Entered even when cloning failed, then with a null copy.
        remap.add(source, duplicate.get());
        if (duplicate == nullptr) continue;
        Component& added = *duplicate;
        added.node_ = copy.get();
        registerObject(added);
        enlist(added);
        copy->components_.push_back(std::move(duplicate));
        copy->lookups_.clear();
        copied.push_back(&added);
    }
    for (const auto& child : original.children_) {
        std::unique_ptr<Node> childCopy = cloneTree(*child, copied, remap);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

// Takes ownership and links the node under parent, or among the roots when parent is null. A node
// added below one already marked for destruction is marked as well, since it will go with that
// parent.
Node& Engine::attach(std::unique_ptr<Node> node, Node* parent) {
    Node& attached = *node;
    attached.parent_ = parent;
    if (parent != nullptr && parent->destroying_) markDestroying(attached);
    siblingsOf(attached).push_back(std::move(node));
    refreshActiveFlags(attached);
    return attached;
}

// Recomputes the flags from the top down without calling hooks, unlike updateActiveInHierarchy().
// That is enough for createNode() and instantiate(), whose new nodes have no awoken components
// yet.
void Engine::refreshActiveFlags(Node& node) {
    node.activeInHierarchy_ = node.activeSelf_ && (node.parent_ == nullptr || node.parent_->activeInHierarchy_);
    for (const auto& child : node.children_) refreshActiveFlags(*child);
}

void Engine::indexSubTree(Node& node) {
    indexName(node);
    indexTag(node);
    for (const auto& child : node.children_) indexSubTree(*child);
}

void Engine::registerObject(SceneObject& object) {
    const ObjectRegistry::Id id = registry_.add(object);
    object.engine_ = this;
    object.registry_ = &registry_;
    object.slot_ = id.index;
}

// While a build is open the awake is queued for closeBuild(); otherwise it runs before this
// returns. lookups_ has to be cleared whenever components_ changes, as cloneTree() and
// destroyImmediate() do too.
void Engine::attachComponent(Node& node, std::unique_ptr<Component> component) {
    Component& added = *component;
    added.node_ = &node;
    added.destroying_ = node.destroying_;
    registerObject(added);
    enlist(added);
    node.components_.push_back(std::move(component));
    node.lookups_.clear();
    if (buildDepth_ > 0)
        pendingAwakes_.push_back(added.handle());
    else
        awakeComponent(added);
}

// Indexes are appended in rising order, and forEachRunning() relies on that to merge the lists.
// The hook mask is stored so that compactComponents() can rebuild the lists from it. Every
// component enters unstarted_, whether it is running or not.
void Engine::enlist(Component& component) {
    const std::size_t index = components_.size();
    component.flatIndex_ = index;
    component.passHooks_ = component.passHooks();
    components_.push_back(&component);
    for (std::size_t list = 0; list < kPassCount; ++list)
        if ((component.passHooks_ & hookBit(kPassHooks[list])) != 0) passLists_[list].push_back(index);
    unstarted_.push_back(index);
}

// awoken_ is set before the call, so a component that destroys itself in awake() still gets its
// onDestroy(). updateRunning() then sends onEnable() if the component is enabled on an active
// node.
void Engine::awakeComponent(Component& component) {
    component.awoken_ = true;
    invokeHook(component, Hook::Awake, [&] { component.awake(); });
    updateRunning(component);
}

// Scopes nest: at depth 2 the first close leaves 1 and returns, and the one that reaches 0 runs
// the awakes.
void Engine::closeBuild() {
    RCSIM_ASSERT(buildDepth_ > 0);
    if (--buildDepth_ > 0) return;
    // Taken out first: an awake() may build again (its own scope) or add components (awoken at once).
    std::vector<Handle<Component>> built;
    built.swap(pendingAwakes_);
    for (const Handle<Component>& handle : built) {
        Component* component = handle.get();
        // An earlier awake() in this loop may have destroyed the component, so its handle can read
        // null.
        if (component != nullptr && !component->removing_ && !component->awoken_) awakeComponent(*component);
    }
}

// Compares the wanted state with the last announced one, so a repeated call sends nothing twice.
// running_ is written before the hook, which lets a nested call from inside that hook compare
// against the new state.
void Engine::updateRunning(Component& component) {
    const bool running =
        component.awoken_ && !component.removing_ && component.enabled_ && component.node_->activeInHierarchy_;
    if (running == component.running_) return;
    component.running_ = running;
    if (running)
        invokeHook(component, Hook::Enable, [&] { component.onEnable(); });
    else
        invokeHook(component, Hook::Disable, [&] { component.onDisable(); });
}

// Stops at a node whose flag stays the same, because nothing below it can change either:
// re-activating a parent leaves a child with activeSelf_ false, and all below that child,
// untouched. The flag is written before the walk because updateRunning() and the children read it.
void Engine::updateActiveInHierarchy(Node& node) {
    const bool active = node.activeSelf_ && (node.parent_ == nullptr || node.parent_->activeInHierarchy_);
    if (active == node.activeInHierarchy_) return;
    node.activeInHierarchy_ = active;
    // By index: onEnable / onDisable may change the lists.
    for (std::size_t i = 0; i < node.components_.size(); ++i) updateRunning(*node.components_[i]);
    for (std::size_t i = 0; i < node.children_.size(); ++i) updateActiveInHierarchy(*node.children_[i]);
}

void Engine::indexName(Node& node) {
    nameIndex_[node.name_].push_back(&node);
}

// Finds the node under its current name_, so a rename has to call this before changing name_ and
// indexName() after it. Emptied lists are dropped, so names no longer in use do not pile up.
void Engine::unindexName(Node& node) {
    const auto entry = nameIndex_.find(node.name_);
    if (entry == nameIndex_.end()) return;
    std::erase(entry->second, &node);
    if (entry->second.empty()) nameIndex_.erase(entry);
}

// Untagged nodes are left out, so a search for kUntagged finds nothing, and unindexTag() has
// nothing to remove for them.
void Engine::indexTag(Node& node) {
    if (node.tag_ != Node::kUntagged) tagIndex_[node.tag_].push_back(&node);
}

void Engine::unindexTag(Node& node) {
    const auto entry = tagIndex_.find(node.tag_);
    if (entry == tagIndex_.end()) return;
    std::erase(entry->second, &node);
    if (entry->second.empty()) tagIndex_.erase(entry);
}

std::vector<std::unique_ptr<Node>>& Engine::siblingsOf(const Node& node) {
    return node.parent_ != nullptr ? node.parent_->children_ : roots_;
}

// Returns the active node that was indexed earliest under this name. Inactive nodes are passed
// over, so null can also mean that the name exists but is inactive.
Node* Engine::find(std::string_view name) const {
    const auto entry = nameIndex_.find(name);
    if (entry == nameIndex_.end()) return nullptr;
    for (Node* node : entry->second)
        if (node->activeInHierarchy_) return node;
    return nullptr;
}

std::vector<Node*> Engine::findAll(std::string_view name) const {
    std::vector<Node*> found;
    const auto entry = nameIndex_.find(name);
    if (entry == nameIndex_.end()) return found;
    for (Node* node : entry->second)
        if (node->activeInHierarchy_) found.push_back(node);
    return found;
}

Node* Engine::findWithTag(std::string_view tag) const {
    const auto entry = tagIndex_.find(tag);
    if (entry == tagIndex_.end()) return nullptr;
    for (Node* node : entry->second)
        if (node->activeInHierarchy_) return node;
    return nullptr;
}

std::vector<Node*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Node*> found;
    const auto entry = tagIndex_.find(tag);
    if (entry == tagIndex_.end()) return found;
    for (Node* node : entry->second)
        if (node->activeInHierarchy_) found.push_back(node);
    return found;
}

// A copy of the list, so the caller may add or destroy roots while walking it. The pointers
// themselves do not follow a node's death, which is why Screens::endOfFrame() turns them into
// handles first.
std::vector<Node*> Engine::roots() const {
    std::vector<Node*> nodes;
    nodes.reserve(roots_.size());
    for (const auto& root : roots_) nodes.push_back(root.get());
    return nodes;
}

// --- destroying ------------------------------------------------------------------------------

void Engine::destroy(Node& node) {
    // A marked node is either queued itself or going with an ancestor: destroying a parent and
    // then its child queues just the parent. kNoSlot means the node has already been released.
    if (node.destroying_ || node.slot_ == SceneObject::kNoSlot) return;
    markDestroying(node);
    pendingDestroys_.emplace_back(node);
}

void Engine::destroy(Component& component) {
    if (component.destroying_ || component.slot_ == SceneObject::kNoSlot) return;
    component.destroying_ = true;
    pendingDestroys_.emplace_back(component);
}

void Engine::markDestroying(Node& node) {
    node.destroying_ = true;
    for (const auto& component : node.components_) component->destroying_ = true;
    for (const auto& child : node.children_) markDestroying(*child);
}

// The order matters. Marking the whole sub-tree first makes nested destroys of its nodes return at
// once; hooks and modules then run while handles to the nodes still resolve, and release() ends
// that. The sibling list is searched afterwards, because a hook may have changed it.
void Engine::destroyImmediate(Node& node) {
    if (node.removing_ || node.slot_ == SceneObject::kNoSlot) return;
    markRemoving(node);
    runRemovalHooks(node);
    notifyModules(node);
    release(node);
    auto& siblings = siblingsOf(node);
    const auto owned =
        std::find_if(siblings.begin(), siblings.end(), [&node](const auto& sibling) { return sibling.get() == &node; });
    RCSIM_ASSERT(owned != siblings.end());
    // Moved out before the erase, so that retire() and not the list decides when the node is
    // freed.
    std::unique_ptr<Node> removed = std::move(*owned);
    siblings.erase(owned);
    removed->parent_ = nullptr;
    retire(std::move(removed));
}

void Engine::destroyImmediate(Component& component) {
    if (component.removing_ || component.slot_ == SceneObject::kNoSlot) return;
    component.removing_ = true;
    component.destroying_ = true;
    runRemovalHooks(component);
    release(component);
    auto& owned = component.node_->components_;
    const auto entry = std::find_if(owned.begin(), owned.end(),
                                    [&component](const auto& candidate) { return candidate.get() == &component; });
    RCSIM_ASSERT(entry != owned.end());
    std::unique_ptr<Component> removed = std::move(*entry);
    owned.erase(entry);
    component.node_->lookups_.clear();
    retire(std::move(removed));
}

void Engine::markRemoving(Node& node) {
    node.removing_ = true;
    node.destroying_ = true;
    for (const auto& component : node.components_) {
        component->removing_ = true;
        component->destroying_ = true;
    }
    for (const auto& child : node.children_) markRemoving(*child);
}

// removing_ is set again for each entry, because one added by a hook was not there when
// markRemoving() ran. Without it updateRunning() would see no change and would not send
// onDisable().
void Engine::runRemovalHooks(Node& node) {
    // By index: a hook may add to the lists; what it adds goes with the sub-tree.
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
        Component& component = *node.components_[i];
        component.removing_ = true;
        runRemovalHooks(component);
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i) {
        Node& child = *node.children_[i];
        child.removing_ = true;
        runRemovalHooks(child);
    }
}

void Engine::runRemovalHooks(Component& component) {
    updateRunning(component);  // removing_ is set: announces onDisable when it was running
    if (component.awoken_) invokeHook(component, Hook::Destroy, [&] { component.onDestroy(); });
    tasks_.stopAll(component);
}

// Parents are reported before their children, with the sub-tree still linked and registered.
void Engine::notifyModules(Node& node) {
    forEachModule(Hook::NodeDestroyed, [&node](EngineModule& module) { module.onNodeDestroyed(node); });
    for (std::size_t i = 0; i < node.children_.size(); ++i) notifyModules(*node.children_[i]);
}

void Engine::release(Node& node) {
    for (const auto& component : node.components_) release(*component);
    for (const auto& child : node.children_) release(*child);
    unindexName(node);
    unindexTag(node);
    registry_.release(node.slot_);
    node.slot_ = SceneObject::kNoSlot;
}

void Engine::release(Component& component) {
    if (component.slot_ == SceneObject::kNoSlot) return;
    // A component added by a removal hook after its own hooks ran still needs its tasks stopped.
    tasks_.stopAll(component);
    component.running_ = false;
    // Blanked instead of erased: passLists_ and unstarted_ hold indexes that would shift in the
    // middle of a pass. compactComponents() closes the gap at the end of the frame.
    components_[component.flatIndex_] = nullptr;
    componentsRemoved_ = true;
    registry_.release(component.slot_);
    component.slot_ = SceneObject::kNoSlot;
}

// Inside a hook the node is parked until endFrame(), since one of its own methods or its
// components' may still be on the call stack. With hookDepth_ at 0 the pointer is not moved on,
// and the node is freed as this call ends.
void Engine::retire(std::unique_ptr<Node> node) {
    if (hookDepth_ > 0) retiredNodes_.push_back(std::move(node));
}

void Engine::retire(std::unique_ptr<Component> component) {
    if (hookDepth_ > 0) retiredComponents_.push_back(std::move(component));
}

// --- loop ------------------------------------------------------------------------------------

void Engine::runFrame() {
    runFrame(nextFrameTime());
}

// The start time is stored in headless mode too, so the time spent there is not counted by the
// first frame after leaving it. The measured time is capped, so a long stall does not reach the
// hooks as one huge step.
float Engine::nextFrameTime() {
    const auto now = std::chrono::steady_clock::now();
    const float elapsed = std::chrono::duration<float>(now - lastFrameStart_).count();
    lastFrameStart_ = now;
    if (headless_) return kHeadlessFrameTime;
    return std::clamp(elapsed, 0.0f, kMaxFrameTime);
}

// A quit request made during a frame lets that frame finish and stops the loop before the next
// one.
void Engine::runFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) runFrame();
}

// Tasks get their clock before input and hooks run, since any of those may start one. The fixed
// and update passes can start a component on the spot, the later ones cannot: a component created
// in update() sits out lateUpdate(), onPreCull(), onGui() and onEndOfFrame() until it has been
// started in a following frame.
void Engine::runFrame(float elapsedSeconds) {
    if (!(std::isfinite(elapsedSeconds) && elapsedSeconds >= 0.0f)) {
        Log::warning("Engine: frame time " + TextNumbers::format(elapsedSeconds) + " s counted as 0");
        elapsedSeconds = 0.0f;
    }
    time_.beginFrame(elapsedSeconds);
    tasks_.setClock(time_.frameCount(), time_.time());

    forEachModule(Hook::PollInput, [](EngineModule& module) { module.pollInput(); });
    runFixedSteps();
    runStartPass();
    forEachRunning(UpdatePass, Hook::Update, true, [](Component& component) { component.update(); });
    {
        HookScope scope(*this);
        tasks_.resumeDue();
    }
    forEachRunning(LateUpdatePass, Hook::LateUpdate, false, [](Component& component) { component.lateUpdate(); });
    forEachRunning(PreCullPass, Hook::PreCull, false, [](Component& component) { component.onPreCull(); });
    forEachModule(Hook::PreCull, [](EngineModule& module) { module.preCull(); });
    forEachModule(Hook::Render, [](EngineModule& module) { module.render(); });
    forEachRunning(GuiPass, Hook::Gui, false, [](Component& component) { component.onGui(); });
    forEachModule(Hook::Gui, [](EngineModule& module) { module.gui(); });
    forEachRunning(EndOfFramePass, Hook::EndOfFrame, false, [](Component& component) { component.onEndOfFrame(); });
    endFrame();
}

// Turns uneven frame times into whole steps and carries the rest over. With a step of 0.02 s, an
// empty accumulator and the cap not reached, a frame of 0.05 s runs two steps and leaves 0.01 s; a
// further 0.03 s makes 0.04 s and runs two more. A time scale of 0 returns before the accumulator
// is touched, so the rest survives a pause.
void Engine::runFixedSteps() {
    if (time_.timeScale() <= 0.0f) return;
    const double step = time_.fixedDeltaTime();
    // Frame times rarely add up to exact multiples of the step in floating point.
    const double slack = step * 1e-4;
    // Past the cap the backlog is dropped rather than let the simulation fall further behind.
    fixedAccumulator_ = std::min(fixedAccumulator_ + time_.deltaTime(), kMaxCatchUpTime);
    // For a step of 0.02 s slack is 0.000002 s, so a backlog of 0.0199999 s still counts as a full
    // step.
    while (fixedAccumulator_ + slack >= step) {
        runFixedStep(static_cast<float>(step));
        fixedAccumulator_ -= step;
    }
    // A step granted by slack leaves the backlog just below zero, -0.0000001 s in that case, which
    // must not be carried over as a debt.
    fixedAccumulator_ = std::max(fixedAccumulator_, 0.0);
}

// Modules step after the components, so physicsStep() sees what fixedUpdate() changed in the same
// step.
void Engine::runFixedStep(float step) {
    time_.setInFixedStep(true);
    forEachRunning(FixedUpdatePass, Hook::FixedUpdate, true, [](Component& component) { component.fixedUpdate(); });
    forEachModule(Hook::PhysicsStep, [step](EngineModule& module) { module.physicsStep(step); });
    time_.setInFixedStep(false);
}

void Engine::runStartPass() {
    // Not a snapshot: components created by start() are started in the same pass.
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        Component* component = components_[unstarted_[i]];
        if (component != nullptr && component->running_ && !component->started_) ensureStarted(*component);
    }
    // Started and removed components leave the list; those not running stay in it and are tried
    // again in later frames.
    std::erase_if(unstarted_, [this](std::size_t index) {
        const Component* component = components_[index];
        return component == nullptr || component->started_;
    });
}

// started_ is set before the call, so start() is not repeated when it throws or leads back here.
// running_ is read afterwards, because start() may disable or destroy its own component.
bool Engine::ensureStarted(Component& component) {
    if (!component.started_) {
        component.started_ = true;
        invokeHook(component, Hook::Start, [&] { component.start(); });
    }
    return component.running_;
}

// hooked is false for a component that is visited just to be started. Without startFirst, one that
// has not started yet is skipped.
template <class Pass>
bool Engine::visitRunning(std::size_t index, Hook hook, bool startFirst, bool hooked, Pass& pass) {
    Component* component = components_[index];
    if (component == nullptr || !component->running_) return false;
    if (!component->started_ && !(startFirst && ensureStarted(*component))) return false;
    if (hooked) invokeHook(*component, hook, [&] { pass(*component); });
    return true;
}

// With hooked indexes 1 and 4 and unstarted indexes 2 and 4, component 1 gets the hook, 2 is only
// started, and 4 is started and gets the hook in a single visit. Both lists must be sorted for
// this to work.
template <class Pass>
void Engine::forEachRunning(PassList list, Hook hook, bool startFirst, Pass pass) {
    // Snapshots of the counts: components created during the pass are first seen by the next pass. Read by
    // index: a hook may add to the lists.
    const std::vector<std::size_t>& hooked = passLists_[list];
    const std::size_t hookedCount = hooked.size();
    const std::size_t unstartedCount = startFirst ? unstarted_.size() : 0;
    std::size_t h = 0;
    std::size_t u = 0;
    // The two lists merged in creation order: a component not started yet is started in its place even when
    // its type does not override the hook.
    while (h < hookedCount || u < unstartedCount) {
        if (u == unstartedCount || (h < hookedCount && hooked[h] < unstarted_[u])) {
            visitRunning(hooked[h++], hook, startFirst, true, pass);
        } else if (h == hookedCount || unstarted_[u] < hooked[h]) {
            visitRunning(unstarted_[u++], hook, startFirst, false, pass);
        } else {
            ++u;
            visitRunning(hooked[h++], hook, startFirst, true, pass);
        }
    }
}

// The try sits inside the loop, so a module that throws does not keep the later ones from being
// called.
template <class Call>
void Engine::forEachModule(Hook hook, Call call) {
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        EngineModule& module = *modules_[i];
        HookScope scope(*this);
        try {
            call(module);
        } catch (...) {
            reportFailure(module, hook, std::current_exception());
        }
    }
}

void Engine::endFrame() {
    // By index: onDestroy hooks may destroy more; those go in this frame too.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        SceneObject* object = pendingDestroys_[i].get();
        // The object may have gone since it was queued, for example through destroyImmediate() or
        // along with its parent.
        if (object == nullptr) continue;
        if (auto* node = dynamic_cast<Node*>(object))
            destroyImmediate(*node);
        else if (auto* component = dynamic_cast<Component*>(object))
            destroyImmediate(*component);
    }
    pendingDestroys_.clear();
    forEachModule(Hook::EndOfFrame, [](EngineModule& module) { module.endOfFrame(); });
    // Compaction shifts indexes, and clearing the retired lists frees objects that hooks of this
    // frame may have been using, so both wait until the passes and module calls are over.
    compactComponents();
    retiredNodes_.clear();
    retiredComponents_.clear();
}

// Renumbers the survivors and rebuilds the lists in the same walk, which keeps them sorted. With
// entry 1 blanked, the component at 2 moves to 1, and its list entries change with it. Nothing may
// hold an old index across this call.
void Engine::compactComponents() {
    if (!componentsRemoved_) return;
    componentsRemoved_ = false;
    std::erase(components_, nullptr);
    for (std::vector<std::size_t>& list : passLists_) list.clear();
    unstarted_.clear();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& component = *components_[i];
        component.flatIndex_ = i;
        for (std::size_t list = 0; list < kPassCount; ++list)
            if ((component.passHooks_ & hookBit(kPassHooks[list])) != 0) passLists_[list].push_back(i);
        if (!component.started_) unstarted_.push_back(i);
    }
}

// Reaches running components whether or not they have been started. The size is read anew each
// turn, so one added by a hook is told as well if it is running.
void Engine::notifyApplicationPause(bool paused) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* component = components_[i];
        if (component != nullptr && component->running_)
            invokeHook(*component, Hook::ApplicationPause, [&] { component->onApplicationPause(paused); });
    }
}

// A refused size or a dpi that is not finite leaves the previous screen_ in place.
bool Engine::setScreen(const ScreenMetrics& screen) {
    if (screen.width <= 0 || screen.height <= 0 || !std::isfinite(screen.dpi)) {
        Log::warning("Engine: screen " + TextNumbers::format(screen.width) + "x" + TextNumbers::format(screen.height) +
                     " at " + TextNumbers::format(screen.dpi) + " dpi refused");
        return false;
    }
    screen_ = screen;
    return true;
}

// --- hooks and messages ----------------------------------------------------------------------

MessageId Engine::messageId(std::string_view name) {
    if (const auto entry = messageIds_.find(name); entry != messageIds_.end()) return entry->second;
    // The map's size is the next free id: the first name gets 0, the second 1. This holds as long
    // as no entry is removed.
    const auto id = static_cast<MessageId>(messageIds_.size());
    messageIds_.emplace(std::string(name), id);
    return id;
}

// Does not intern, so asking for an unknown name uses up no id.
std::optional<MessageId> Engine::findMessageId(std::string_view name) const {
    const auto entry = messageIds_.find(name);
    if (entry == messageIds_.end()) return std::nullopt;
    return entry->second;
}

// One bit per hook and component: an update() that throws in each frame is logged once, while a
// failing lateUpdate() of the same component still gets its own line.
void Engine::reportFailure(Component& component, Hook hook, std::exception_ptr error) {
    if ((component.loggedHooks_ & hookBit(hook)) != 0) return;
    component.loggedHooks_ |= hookBit(hook);
    const std::string nodeName = component.node_ != nullptr ? component.node_->name() : std::string("?");
    Log::error(std::string(hookName(hook)) + " of " + typeName(typeid(component)) + " on node '" + nodeName +
               "' threw: " + describe(error) + " (logged once)");
}

void Engine::reportFailure(EngineModule& module, Hook hook, std::exception_ptr error) {
    if ((module.loggedHooks_ & hookBit(hook)) != 0) return;
    module.loggedHooks_ |= hookBit(hook);
    Log::error(std::string(hookName(hook)) + " of module " + std::string(module.name()) + " threw: " + describe(error) +
               " (logged once)");
}

}  // namespace rcsim::platform
