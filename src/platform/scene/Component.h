#pragma once
// Behaviour attached to a node. Owned by its node (node.addComponent<T>()).
// The loop calls the hooks below; a component runs only while it is enabled and
// its node is active in the hierarchy. Order of a component's life:
//   awake()     once, when it is attached: at once inside addComponent, or, while a build is open
//               (Engine::BuildScope: a prefab, a screen, an instantiate), once the whole build is done
//               and its field values are set. Also on inactive nodes.
//   onEnable()  right after awake when it runs, and whenever it starts running again
//   start()     deferred: just before its first update or fixed update, so fields set after
//               addComponent are seen
//   update() ... every frame (see Engine::runFrame for the order)
//   onEndOfFrame() after the frame is drawn, before the deferred destroys
//   onDisable() when it stops running (disabled, node deactivated, destroyed)
//   onDestroy() when destroyed (engine.destroy at the end of the frame, or destroyImmediate); not for one
//               removed before its awake
// Exceptions out of any hook are caught by the loop and logged once per component and hook.
//
// Every component type provides clone() for engine.instantiate; derive from
// Cloneable<MyType> (or Cloneable<MyType, MyBase>) to get it from the copy
// constructor (a type that cannot be copied overrides clone() itself). The copy takes the fields of the derived type
// and enabled(), nothing of the engine's bookkeeping (message handlers, tasks, started state): register message
// handlers in awake(), which runs on the copy too. A component holding handles lists them in remapHandles() (see
// HandleRemap.h), so a copy's handles into the cloned sub-tree refer to the copies; a derived type lists its own
// and calls its base's.
//
// The loop calls a per-frame hook (fixedUpdate, update, lateUpdate, onPreCull, onGui, onEndOfFrame) only on
// the components whose type overrides it: Cloneable<Derived> tells which (passHooks()); a type that does not
// derive from it gets every hook called.

#include "platform/scene/Handle.h"
#include "platform/scene/Hook.h"
#include "platform/scene/SceneObject.h"
#include "platform/task/Task.h"
#include "platform/task/TaskId.h"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rcsim::platform {

class HandleRemap;
class Node;
struct Collision;  // defined by the physics module
class Collider;    // defined by the physics module

/// Interned message name (Engine::messageId).
using MessageId = std::uint32_t;
using MessageHandler = std::function<void(const std::any& argument)>;

class Component : public SceneObject {
public:
    ~Component() override = default;

    /// The node this component is attached to.
    Node& node() const;
    bool enabled() const { return enabled_; }
    /// Calls onEnable / onDisable when that changes whether the component runs.
    void setEnabled(bool enabled);
    /// Enabled and its node active in the hierarchy: the component receives hooks.
    bool isActiveAndEnabled() const;

    /// Handle to this component as T (T must be this object's type or one of its bases).
    template <class T = Component>
    Handle<T> handle() {
        T* self = dynamic_cast<T*>(this);
        RCSIM_ASSERT(self != nullptr);
        return Handle<T>(self);
    }

    /// Starts a coroutine owned by this component (see Task.h); cancelled when the component is
    /// destroyed, not when it is disabled.
    TaskId startTask(Task task);
    /// Cancels one task; false when it is not running.
    bool stopTask(TaskId id);
    void stopAllTasks();

    /// Handler for node.sendMessage(name, argument); registering the same name again replaces it. Call
    /// from awake() or later (not the constructor), and not from inside a handler.
    void registerMessage(std::string_view name, MessageHandler handler);

    /// A copy of this component for Engine::instantiate (see Cloneable).
    virtual std::unique_ptr<Component> clone() const = 0;
    /// Called on a fresh copy, before its awake(): hands every handle field to remap (see HandleRemap.h).
    virtual void remapHandles(HandleRemap& /*remap*/) {}
    /// hookBit of each per-frame hook this type overrides (see the file comment); all of them unless a type
    /// says otherwise.
    virtual std::uint32_t passHooks() const { return kAllPassHooks; }

    /// The per-frame hooks the loop calls component by component.
    static constexpr std::uint32_t kAllPassHooks = hookBit(Hook::FixedUpdate) | hookBit(Hook::Update) |
                                                   hookBit(Hook::LateUpdate) | hookBit(Hook::PreCull) |
                                                   hookBit(Hook::Gui) | hookBit(Hook::EndOfFrame);

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onPreCull() {}
    virtual void onGui() {}
    virtual void onEndOfFrame() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}

protected:
    Component() = default;
    /// Copies enabled() only; see the file comment.
    Component(const Component& other) : SceneObject(other), enabled_(other.enabled_) {}

private:
    friend class Engine;
    friend class Node;

    Node* node_ = nullptr;
    bool enabled_ = true;
    bool running_ = false;  ///< last state announced through onEnable / onDisable
    bool awoken_ = false;   ///< awake() has run (it may wait for the end of a build)
    bool started_ = false;
    std::uint32_t loggedHooks_ = 0;  ///< hookBit of each hook whose exception was logged
    std::uint32_t passHooks_ = 0;    ///< passHooks() when attached
    std::size_t flatIndex_ = 0;      ///< position in the engine's creation-order list
    std::vector<std::pair<MessageId, MessageHandler>> messageHandlers_;
};

namespace detail {
/// The hook named by &T::hook is Component's own (T does not override it). A member that cannot be named
/// from here (private, overloaded) counts as overridden.
template <class Member>
concept ComponentsOwn = std::same_as<Member, void (Component::*)()>;

template <class T>
constexpr std::uint32_t overriddenPassHooks() {
    std::uint32_t hooks = 0;
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::fixedUpdate)>; }) hooks |= hookBit(Hook::FixedUpdate);
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::update)>; }) hooks |= hookBit(Hook::Update);
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::lateUpdate)>; }) hooks |= hookBit(Hook::LateUpdate);
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::onPreCull)>; }) hooks |= hookBit(Hook::PreCull);
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::onGui)>; }) hooks |= hookBit(Hook::Gui);
    if constexpr (!requires { requires ComponentsOwn<decltype(&T::onEndOfFrame)>; }) hooks |= hookBit(Hook::EndOfFrame);
    return hooks;
}
}  // namespace detail

/// Gives Derived the clone() that copy-constructs it, and the per-frame hooks it overrides.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    /// A type derived from Derived without Cloneable of its own may override any hook: it gets them all.
    std::uint32_t passHooks() const override {
        return typeid(*this) == typeid(Derived) ? detail::overriddenPassHooks<Derived>() : Component::kAllPassHooks;
    }
};

}  // namespace rcsim::platform
