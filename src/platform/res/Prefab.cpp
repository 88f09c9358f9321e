/*
 * Turns a stored description into live nodes in two passes. The first creates nodes top down, sets
 * plain field values at once and queues each field that names a node or component; the second
 * looks the queued paths up from the new root. A path may point to a node that does not exist yet
 * when the field is met, hence the second pass. A setter that throws or a path that leads nowhere
 * is logged, and the rest of the tree is kept.
 */
#include "platform/res/Prefab.h"

#include "platform/io/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/ComponentType.h"
#include "platform/res/JsonValues.h"
#include "platform/scene/Engine.h"

#include <exception>

namespace rcsim::platform {

Node& Prefab::instantiate(Engine& engine, Node* parent) const {
    return buildTree(engine, parent, root_.name + "(Clone)");
}

Node& Prefab::build(Engine& engine, Node* parent) const {
    return buildTree(engine, parent, root_.name);
}

Node& Prefab::buildTree(Engine& engine, Node* parent, std::string name) const {
    // Declared first so that it is destroyed last: the scope has to stay open until the references
    // are resolved, as awake() must see them set.
    Engine::BuildScope build(engine);
    // The entries point into root_, which stays unchanged during the build, and they live only for
    // this call.
    std::vector<Reference> references;
    Node& root = buildNode(engine, root_, parent, std::move(name), references);
    for (const Reference& reference : references) resolve(root, reference);
    return root;
}

Node& Prefab::buildNode(Engine& engine, const PrefabNode& description, Node* parent, std::string name,
                        std::vector<Reference>& references) const {
    Node& node = engine.createNode(std::move(name), parent);
    node.setTag(description.tag);
    node.setLayer(description.layer);
    node.setLocalPosition(description.position);
    node.setLocalRotation(description.rotation);
    node.setLocalScale(description.scale);
    if (!description.active) node.setActive(false);
    if (description.mesh) {
        // Reuses a filter already on the node, since the type is limited to one per node.
        auto* filter = node.getComponent<MeshFilter>();
        (filter != nullptr ? *filter : node.addComponent<MeshFilter>()).setSharedMesh(description.mesh);
    }
    // An empty list still gives the node a renderer, whereas an absent one does not; null entries
    // are passed on so that slot numbers hold.
    if (description.materials) {
        auto* renderer = node.getComponent<MeshRenderer>();
        (renderer != nullptr ? *renderer : node.addComponent<MeshRenderer>())
            .setSharedMaterials(*description.materials);
    }
    for (const PrefabComponent& component : description.components) addComponent(node, component, references);
    for (const PrefabNode& child : description.children) buildNode(engine, child, &node, child.name, references);
    return node;
}

// A reference field is queued with the component's handle, not its address, because the component
// may be gone before resolve runs.
void Prefab::addComponent(Node& node, const PrefabComponent& description, std::vector<Reference>& references) const {
    Component& component = description.type->addTo(node);
    for (const auto& [field, value] : description.fields) {
        if (const auto* path = std::get_if<NodePath>(&value))
            references.push_back({component.handle(), &description, field, path});
        else
            setField(component, description, *field, value);
    }
}

// An exception from a setter stops here, so one bad value costs one field and not the whole tree.
void Prefab::setField(Component& component, const PrefabComponent& description, const ComponentField& field,
                      const FieldValue& value) const {
    try {
        field.set(component, value);
    } catch (const std::exception& error) {
        Log::error(source_ + ": setting " + description.type->name() + "." + field.name + " failed: " + error.what());
    } catch (...) {
        Log::error(source_ + ": setting " + description.type->name() + "." + field.name + " failed");
    }
}

void Prefab::resolve(Node& root, const Reference& reference) const {
    Component* component = reference.component.get();
    if (component == nullptr) return;  // removed while the tree was built
    const std::string& path = reference.path->path;
    const std::string where = source_ + " at " + jsonvalue::quotedPointer(reference.path->pointer) + ": " +
                              reference.description->type->name() + "." + reference.field->name + ": ";
    // An empty path means the root itself; "Body/Wing" is looked up from the built root, not from
    // the component's own node.
    Node* target = path.empty() ? &root : root.find(path);
    if (target == nullptr) {
        Log::error(where + "no node \"" + path + "\" below the prefab root \"" + root.name() +
                   "\"; the field is left unset");
        return;
    }
    if (reference.field->kind == FieldKind::NodeRef) {
        setField(*component, *reference.description, *reference.field, FieldValue(target->handle()));
        return;
    }
    // Content names only the node, even for a component field; the field's registered type decides
    // which component on it is meant.
    Component* referenced = reference.field->findReferenced(*target);
    if (referenced == nullptr) {
        Log::error(where + "node \"" + path + "\" has no " + reference.field->referencedType +
                   "; the field is left unset");
        return;
    }
    setField(*component, *reference.description, *reference.field, FieldValue(referenced->handle()));
}

}  // namespace rcsim::platform
