#pragma once
// The one registry of component types content may carry, platform and system
// alike: each registers its name, how it is added to a node and its fields
// (see ComponentTypeBuilder.h). Owned by the Resources module
// (resources.components()); registration is explicit, at start-up, before
// content is loaded: registerPlatformComponents() for the platform's types,
// the system's own function for its types. Prefabs resolve type and field
// names when they are loaded.

#include "platform/res/ComponentType.h"
#include "platform/res/ComponentTypeBuilder.h"
#include "platform/scene/Node.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rcsim::platform {

class ComponentRegistry {
public:
    /// Registers T under name with the field "enabled" (Component::setEnabled); add more with the builder.
    /// A name registered twice is logged as an error and the new type replaces the old one for later lookups.
    template <class T>
    ComponentTypeBuilder<T> add(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>, "add<T> needs a Component type");
        ComponentType& type = addType(
            std::string(name), [](Node& node) -> Component& { return node.addComponent<T>(); },
            [](const Node& node) -> Component* { return node.getComponent<T>(); });
        ComponentTypeBuilder<T> builder(type);
        builder.field("enabled", &Component::setEnabled);
        return builder;
    }

    /// Null for a name nobody registered.
    const ComponentType* find(std::string_view name) const;
    /// Number of names registered.
    std::size_t size() const { return byName_.size(); }

private:
    ComponentType& addType(std::string name, ComponentType::AddFunction add, ComponentType::FindFunction find);

    // Types are never removed, so pointers held by loaded prefabs stay valid.
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, const ComponentType*, std::less<>> byName_;
};

}  // namespace rcsim::platform
