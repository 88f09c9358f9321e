/*
 * Fills one registry with the component types known by name: the platform, physics, UI and core
 * registrars run first, then the app's own two types are added. AxisSpinner also gets
 * degreesPerSecond as a named field.
 */
#include "AppComponents.h"

#include "AxisSpinner.h"
#include "QuitButton.h"

#include "core/CoreComponents.h"

#include "platform/physics/PhysicsComponents.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/PlatformComponents.h"
#include "platform/ui/UiComponents.h"

namespace rcsim::app {

void registerAllComponents(rcsim::platform::ComponentRegistry& registry) {
    rcsim::platform::registerPlatformComponents(registry);
    rcsim::platform::registerPhysicsComponents(registry);
    rcsim::platform::registerUiComponents(registry);
    rcsim::registerCoreComponents(registry);
    registry.add<QuitButton>("QuitButton");
    registry.add<AxisSpinner>("AxisSpinner").field("degreesPerSecond", &AxisSpinner::degreesPerSecond);
}

}  // namespace rcsim::app
