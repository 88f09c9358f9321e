#pragma once
// A node tree loaded from content (a .prefab resource, or a root of a scene
// file), resolved when it was read: component types and fields checked
// against the registry, meshes, materials and resource fields loaded. Building
// it only creates nodes and components and sets values, so a prefab can be
// instantiated often and cheaply. See PrefabReader.h for the format.
//
// Per node, in this order: name, tag, layer, local pose, active flag; then a
// MeshFilter with the shared mesh ("mesh"), a MeshRenderer with the shared
// materials ("materials"), the listed components (each added, so awake() runs,
// then its fields set; start() comes later, as for any new component), then
// the children in order. An inactive node gets its components while inactive,
// so they see no onEnable.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/res/FieldValue.h"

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
    Node& buildNode(Engine& engine, const PrefabNode& description, Node* parent, std::string name) const;
    void addComponent(Node& node, const PrefabComponent& description) const;

    std::string source_;
    PrefabNode root_;
};

}  // namespace rcsim::platform
