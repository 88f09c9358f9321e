#include "platform/res/Prefab.h"

#include "platform/io/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/ComponentType.h"
#include "platform/scene/Engine.h"

#include <exception>

namespace rcsim::platform {

Node& Prefab::instantiate(Engine& engine, Node* parent) const {
    return buildNode(engine, root_, parent, root_.name + "(Clone)");
}

Node& Prefab::build(Engine& engine, Node* parent) const {
    return buildNode(engine, root_, parent, root_.name);
}

Node& Prefab::buildNode(Engine& engine, const PrefabNode& description, Node* parent, std::string name) const {
    Node& node = engine.createNode(std::move(name), parent);
    node.setTag(description.tag);
    node.setLayer(description.layer);
    node.setLocalPosition(description.position);
    node.setLocalRotation(description.rotation);
    node.setLocalScale(description.scale);
    if (!description.active) node.setActive(false);
    if (description.mesh) {
        auto* filter = node.getComponent<MeshFilter>();
        (filter != nullptr ? *filter : node.addComponent<MeshFilter>()).setSharedMesh(description.mesh);
    }
    if (description.materials) {
        auto* renderer = node.getComponent<MeshRenderer>();
        (renderer != nullptr ? *renderer : node.addComponent<MeshRenderer>())
            .setSharedMaterials(*description.materials);
    }
    for (const PrefabComponent& component : description.components) addComponent(node, component);
    for (const PrefabNode& child : description.children) buildNode(engine, child, &node, child.name);
    return node;
}

void Prefab::addComponent(Node& node, const PrefabComponent& description) const {
    Component& component = description.type->addTo(node);
    for (const auto& [field, value] : description.fields) {
        try {
            field->set(component, value);
        } catch (const std::exception& error) {
            Log::error(source_ + ": setting " + description.type->name() + "." + field->name +
                       " failed: " + error.what());
        } catch (...) {
            Log::error(source_ + ": setting " + description.type->name() + "." + field->name + " failed");
        }
    }
}

}  // namespace rcsim::platform
