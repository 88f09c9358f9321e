#pragma once
// Common base of Node and Component: the engine they live in and their slot in
// the engine's object registry, which is what Handle<T> refers to.

#include <cstdint>

namespace rcsim::platform {

class Engine;
class ObjectRegistry;
template <class T>
class Handle;

class SceneObject {
public:
    virtual ~SceneObject() = default;
    SceneObject& operator=(const SceneObject&) = delete;

    /// The engine this object belongs to (asserts for a component not yet added to a node).
    Engine& engine() const;
    /// True from destroy() until the object is removed at the end of the frame.
    bool isDestroying() const { return destroying_; }

protected:
    SceneObject() = default;
    /// A copy is a new object: it gets its own slot when the engine adopts it.
    SceneObject(const SceneObject&) {}

private:
    friend class Engine;
    friend class Node;
    friend class Component;
    template <class T>
    friend class Handle;

    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    Engine* engine_ = nullptr;
    ObjectRegistry* registry_ = nullptr;
    std::uint32_t slot_ = kNoSlot;
    bool destroying_ = false;  ///< destroy() called, removal pending
    bool removing_ = false;    ///< being removed now (hooks of the removal running or done)
};

}  // namespace rcsim::platform
