#pragma once
// Weak reference to a node or component: the registry it lives in, a slot
// index and the slot's generation. get() returns null once the object has been
// removed (for a deferred destroy: after the end of that frame; isDestroying()
// says so before). Keep handles, not raw pointers, across frames.
//
// A handle must not be read after its Engine is gone (it points into the
// engine's registry).

#include "platform/Assert.h"
#include "platform/scene/ObjectRegistry.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <type_traits>

namespace rcsim::platform {

template <class T>
class Handle {
public:
    Handle() = default;
    /// Refers to object (a null handle when object is not registered, e.g. already destroyed).
    explicit Handle(T& object) { bind(object); }
    /// Null pointer gives a null handle.
    explicit Handle(T* object) {
        if (object != nullptr) bind(*object);
    }
    /// Handle<Derived> converts to Handle<Base>.
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(
        const Handle<U>& other)  // NOLINT(google-explicit-constructor): upcast like a pointer
        : registry_(other.registry_), index_(other.index_), generation_(other.generation_) {}

    /// The object, or null once it has been removed.
    T* get() const {
        static_assert(std::is_base_of_v<SceneObject, T>, "Handle<T> needs a Node or Component type");
        if (registry_ == nullptr) return nullptr;
        return static_cast<T*>(registry_->get(index_, generation_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* object = get();
        RCSIM_ASSERT(object != nullptr);
        return object;
    }
    T& operator*() const { return *operator->(); }

    /// True while the object is alive but destroy() has been called on it this frame.
    bool isDestroying() const {
        const T* object = get();
        return object != nullptr && static_cast<const SceneObject*>(object)->isDestroying();
    }
    void reset() { *this = Handle(); }

    /// Same slot and generation (two null handles are equal).
    template <class U>
    bool operator==(const Handle<U>& other) const {
        return registry_ == other.registry_ && index_ == other.index_ && generation_ == other.generation_;
    }

private:
    template <class U>
    friend class Handle;

    void bind(T& object) {
        const SceneObject& base = object;
        if (base.registry_ == nullptr || base.slot_ == SceneObject::kNoSlot) return;
        registry_ = base.registry_;
        index_ = base.slot_;
        generation_ = registry_->generation(index_);
    }

    ObjectRegistry* registry_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace rcsim::platform
