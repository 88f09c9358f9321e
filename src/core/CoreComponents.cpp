#include "core/CoreComponents.h"

#include "contact/EnableWaterScript.h"
#include "contact/FluidVolume.h"
#include "contact/WaterBlast.h"
#include "contact/WaterRendererFix.h"
#include "core/Context.h"
#include "core/MainMenuTitles.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/Prefab.h"

namespace rcsim {

void registerCoreComponents(pf::ComponentRegistry& registry) {
    registry.add<Context>("Context")
        .field("floorObject1", &Context::floorObject1)
        .field("landscapeObject1", &Context::landscapeObject1)
        .field("landscapeObject2", &Context::landscapeObject2)
        .field("landscapeObject3", &Context::landscapeObject3)
        .field("deadBand", &Context::deadBand)
        .unique();
    registry.add<MainMenuTitles>("MainMenuTitles");
    registry.add<FluidVolume>("FluidVolume")
        .field("density", &FluidVolume::setDensity)
        .field("waveAmplitude", &FluidVolume::setWaveAmplitude)
        .field("rigidbodyDrag", &FluidVolume::setRigidbodyDrag)
        .field("rigidbodyAngularDrag", &FluidVolume::setRigidbodyAngularDrag);
    registry.add<EnableWaterScript>("EnableWaterScript").field("myWaterId", &EnableWaterScript::myWaterId);
    registry.add<WaterRendererFix>("WaterRendererFix");
    registry.add<WaterBlast>("WaterBlast");
}

}  // namespace rcsim
