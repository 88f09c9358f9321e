#pragma once
// A node of the scene: name, tag, layer, active flag, parent and ordered
// children (owned), local pose and the components attached to it (owned).
// Created by Engine::createNode / Engine::instantiate, removed by
// Engine::destroy / destroyImmediate.
//
// The world matrix is cached and recomputed on demand after a change of the
// node's or an ancestor's local pose. World = parent world · T·R·S (local).

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Space.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rcsim::platform {

class Node : public SceneObject {
    struct Key {
    private:
        friend class Engine;
        Key() = default;
    };

public:
    static constexpr int kLayerCount = 32;
    static constexpr std::string_view kUntagged = "Untagged";  ///< every node's tag until set

    /// Only the engine creates nodes (the key is private to it).
    Node(Key, Engine& engine, std::string name);
    ~Node() override;
    Node(const Node&) = delete;

    // --- identity -----------------------------------------------------------------------------
    const std::string& name() const { return name_; }
    /// Keeps the engine's name index up to date.
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    /// Keeps the engine's tag index up to date.
    void setTag(std::string tag);
    int layer() const { return layer_; }
    /// Layer 0–31; a value outside is clamped with a log line.
    void setLayer(int layer);
    Handle<Node> handle() { return Handle<Node>(*this); }

    // --- activity -----------------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    /// This node and all its ancestors are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Calls onEnable / onDisable of the components whose running state changes.
    void setActive(bool active);

    // --- hierarchy ----------------------------------------------------------------------------
    Node* parent() const { return parent_; }
    /// Moves this node to the end of parent's children (a root when null). keepWorldPose keeps the world
    /// position, rotation and (as far as a scale can) scale; otherwise the local pose is kept. Refuses
    /// (false + log line) a parent that is this node, one of its descendants or of another engine.
    bool setParent(Node* parent, bool keepWorldPose = true);
    std::size_t childCount() const { return children_.size(); }
    /// Child at index, or null with a log line when out of range.
    Node* child(std::size_t index) const;
    /// Position among the parent's children (among the roots for a root).
    std::size_t siblingIndex() const;
    /// Topmost ancestor (this node for a root).
    Node& root();
    /// True when ancestor is this node or one of its ancestors.
    bool isChildOf(const Node& ancestor) const;
    /// Descendant by relative path "a/b/c" (first child of each name); null when absent or the path is
    /// empty or has an empty part.
    Node* find(std::string_view path) const;
    /// First descendant (not this node) with that name, depth-first in child order; inactive ones too.
    Node* findRecursive(std::string_view name) const;

    // --- local pose ---------------------------------------------------------------------------
    // Setters refuse non-finite values (log line, value kept).
    const Vec3& localPosition() const { return localPosition_; }  ///< m, in the parent's space
    void setLocalPosition(const Vec3& position);
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& rotation);
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& scale);

    // --- world pose ---------------------------------------------------------------------------
    Vec3 position() const;  ///< m
    void setPosition(const Vec3& position);
    Quat rotation() const;
    void setRotation(const Quat& rotation);
    /// World scale ignoring skew from rotated, non-uniformly scaled ancestors.
    Vec3 lossyScale() const;
    const Mat4& localToWorldMatrix() const;
    /// Inverse of localToWorldMatrix (zero matrix when a scale is zero, see Mat4::inverse).
    const Mat4& worldToLocalMatrix() const;

    /// Local point → world (rotation, scale and translation of the whole chain).
    Vec3 transformPoint(const Vec3& point) const;
    /// Local direction → world, rotation only (length kept).
    Vec3 transformDirection(const Vec3& direction) const;
    /// Local vector → world, rotation and scale, no translation.
    Vec3 transformVector(const Vec3& vector) const;
    Vec3 inverseTransformPoint(const Vec3& point) const;
    Vec3 inverseTransformDirection(const Vec3& direction) const;
    Vec3 inverseTransformVector(const Vec3& vector) const;

    Vec3 forward() const;  ///< world +z of this node
    Vec3 up() const;       ///< world +y of this node
    Vec3 right() const;    ///< world +x of this node
    /// Turns forward() towards target (world, m) with up() in the plane of worldUp; keeps the rotation
    /// when the direction is degenerate.
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());
    /// Rotates by Euler angles (degrees, z then x then y) about the node's own axes or the world axes.
    void rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    /// Moves by delta (m), along the node's own axes (rotation only) or the world axes.
    void translate(const Vec3& delta, Space relativeTo = Space::Self);

    /// Changes whenever the local pose or the parent of this node or of any node below it changes: an
    /// unchanged value on a root means nothing in its tree moved (the physics skips such trees).
    std::uint32_t transformVersion() const { return transformVersion_; }

    // --- components ---------------------------------------------------------------------------
    /// Constructs T(args...), attaches it, runs awake() and, when it runs, onEnable().
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "addComponent<T> needs a Component type");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        attachComponent(std::move(component));
        return added;
    }
    /// First component of type T (or derived) on this node, or null. Not for per-frame loops: keep a handle.
    /// The answer is kept per type until a component is added here or removed, so asking again costs a short
    /// scan instead of a type check of every component.
    template <class T>
    T* getComponent() const {
        const std::type_info& type = typeid(T);
        for (const ComponentLookup& lookup : lookups_)
            if (lookup.type == &type) return static_cast<T*>(lookup.found);
        T* found = nullptr;
        for (const auto& component : components_)
            if ((found = dynamic_cast<T*>(component.get())) != nullptr) break;
        lookups_.push_back({&type, const_cast<void*>(static_cast<const void*>(found))});
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> matches;
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get())) matches.push_back(match);
        return matches;
    }
    /// This node first, then descendants depth-first; nodes inactive in the hierarchy are skipped unless
    /// includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* match = getComponent<T>()) return match;
        for (const auto& child : children_)
            if (T* match = child->getComponentInChildren<T>(includeInactive)) return match;
        return nullptr;
    }
    /// Every component of type T on this node and its descendants, this node first, then depth-first in child
    /// order; nodes inactive in the hierarchy (and their sub-trees) are skipped unless includeInactive.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> matches;
        collectComponentsInChildren(matches, includeInactive);
        return matches;
    }
    /// This node first, then each ancestor.
    template <class T>
    T* getComponentInParent() const {
        for (const Node* node = this; node != nullptr; node = node->parent_)
            if (T* match = node->getComponent<T>()) return match;
        return nullptr;
    }
    std::size_t componentCount() const { return components_.size(); }

    // --- messages -----------------------------------------------------------------------------
    /// Calls the handlers registered under name by this node's components, disabled ones and those of an inactive
    /// node too (only components being removed are skipped); true when one ran.
    bool sendMessage(std::string_view name, const std::any& argument = {});
    /// As sendMessage on this node, then on each ancestor.
    bool sendMessageUpwards(std::string_view name, const std::any& argument = {});
    /// The same by a name interned once (Engine::messageId), for senders that run every physics step.
    bool sendMessageUpwards(MessageId id, const std::any& argument = {});

private:
    friend class Engine;
    friend class Component;

    void attachComponent(std::unique_ptr<Component> component);
    /// A getComponent answer: the first component of that type, as that type (null: none).
    struct ComponentLookup {
        const std::type_info* type;
        void* found;
    };
    template <class T>
    void collectComponentsInChildren(std::vector<T*>& matches, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get())) matches.push_back(match);
        for (const auto& child : children_) child->collectComponentsInChildren(matches, includeInactive);
    }
    void invalidateWorld();
    void bumpTransformVersion();
    void updateWorld() const;
    bool checkFinite(bool finite, std::string_view what);
    bool deliverMessage(MessageId id, const std::any& argument);

    std::string name_;
    std::string tag_ = std::string(kUntagged);
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool warnedNonFinite_ = false;

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<ComponentLookup> lookups_;  ///< cleared whenever components_ changes

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    std::uint32_t transformVersion_ = 0;

    mutable Mat4 localToWorld_;
    mutable Mat4 worldToLocal_;
    mutable Quat worldRotation_;
    mutable bool worldDirty_ = true;    ///< localToWorld_ and worldRotation_ stale (then all descendants too)
    mutable bool inverseDirty_ = true;  ///< worldToLocal_ stale
};

}  // namespace rcsim::platform
