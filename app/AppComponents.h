#pragma once
// Registers every component type the app's content may carry: the engine
// layer's (platform, physics, UI), the system's and the app's own.

namespace rcsim::platform {
class ComponentRegistry;
}

namespace rcsim::app {

void registerAllComponents(rcsim::platform::ComponentRegistry& registry);

}  // namespace rcsim::app
