#pragma once
// A node tree loaded from content (a .prefab resource, or a root of a scene
// file), resolved when it was read: component types and fields checked
// against the registry, meshes, materials and resource fields loaded. Building
// it only creates nodes and components and sets values, so a prefab can be
// instantiated often and cheaply. See PrefabReader.h for the format.
//
// The tree is built in one Engine::BuildScope. Per node, in this order: name,
// tag, layer, local pose, active flag; then a MeshFilter with the shared mesh
// ("mesh"), a MeshRenderer with the shared materials ("materials"), the listed
// components (each added, then its fields set), then the children in order.
// Once the whole tree exists the node and component reference fields are
// resolved from the built root (a path that does not resolve is logged and the
// field left unset); then every component's awake() runs, and onEnable() for
// those that run (none under an inactive node); start() comes later, as for
// any new component.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/res/FieldValue.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rcsim::platform {

class ComponentType;
class Engine;
class Material;
class Mesh;
class Node;
struct ComponentField;

struct PrefabComponent {
    const ComponentType* type = nullptr;  ///< never null; owned by the registry
    std::vector<std::pair<const ComponentField*, FieldValue>> fields;
};

struct PrefabNode {
    std::string name = "Node";
    std::string tag = "Untagged";
    int layer = 0;  ///< 0..31
    bool active = true;
    Vec3 position;  ///< m, local
    Quat rotation;  ///< local
    Vec3 scale = Vec3::one();
    std::shared_ptr<Mesh> mesh;                                       ///< shared mesh of a MeshFilter, when set
    std::optional<std::vector<std::shared_ptr<Material>>> materials;  ///< shared materials of a MeshRenderer
    std::vector<PrefabComponent> components;
    std::vector<PrefabNode> children;
};

class Prefab {
    struct Reference {
        Handle<Component> component;
        const PrefabComponent* description;
        const ComponentField* field;
        const NodePath* path;
    };

public:
    /// source names the file in log lines.
    Prefab(std::string source, PrefabNode root) : source_(std::move(source)), root_(std::move(root)) {}

    /// The root node's name.
    const std::string& name() const { return root_.name; }
    const std::string& source() const { return source_; }
    const PrefabNode& root() const { return root_; }

    /// A copy of the tree under parent (a root when null); the root node is named "<name>(Clone)" as any
    /// instantiated object.
    Node& instantiate(Engine& engine, Node* parent = nullptr) const;
    /// The tree as described, the root keeping its name (for scene roots).
    Node& build(Engine& engine, Node* parent = nullptr) const;

private:
    Node& buildTree(Engine& engine, Node* parent, std::string name) const;
    Node& buildNode(Engine& engine, const PrefabNode& description, Node* parent, std::string name,
                    std::vector<Reference>& references) const;
    void addComponent(Node& node, const PrefabComponent& description, std::vector<Reference>& references) const;
    void setField(Component& component, const PrefabComponent& description, const ComponentField& field,
                  const FieldValue& value) const;
    void resolve(Node& root, const Reference& reference) const;

    std::string source_;
    PrefabNode root_;
};

}  // namespace rcsim::platform
