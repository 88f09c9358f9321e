#pragma once
// Registers the system's component types that screens and content carry, with
// the fields content may set (every type also has "enabled"):
//   Context         floorObject1, landscapeObject1, landscapeObject2, landscapeObject3 (.prefab
//                   resources: the floor and decoration templates of default fields), deadBand; one
//                   per node
//   MainMenu        desktopSimName, makerSite (the exit page's button and the web site behind it)
//   FluidVolume     density, waveAmplitude, rigidbodyDrag, rigidbodyAngularDrag (the water of a field's or
//                   a tile's water object, beside its trigger collider)

namespace rcsim::platform {
class ComponentRegistry;
}

namespace rcsim {

void registerCoreComponents(rcsim::platform::ComponentRegistry& registry);

}  // namespace rcsim
