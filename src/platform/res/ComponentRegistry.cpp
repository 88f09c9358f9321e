/*
 * Stores component types in one list and finds them by name through a map of pointers into it.
 */
#include "platform/res/ComponentRegistry.h"

#include "platform/io/Log.h"

namespace rcsim::platform {

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

ComponentType& ComponentRegistry::addType(std::string name, ComponentType::AddFunction add,
                                          ComponentType::FindFunction find) {
    if (byName_.contains(name)) Log::error("ComponentRegistry: component type \"" + name + "\" registered twice");
    // Copies name, which is still needed as the map key; the heap allocation keeps the type's
    // address fixed when types_ grows.
    ComponentType& type = *types_.emplace_back(std::make_unique<ComponentType>(name, std::move(add), std::move(find)));
    byName_[std::move(name)] = &type;
    return type;
}

}  // namespace rcsim::platform
