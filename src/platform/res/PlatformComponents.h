#pragma once
// Registers the platform's own component types and the fields content may set
// (every type also has "enabled"):
//   Camera        fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize, depth,
//                 rect [x, y, width, height] (0..1 of the screen), clearFlags
//                 ("Skybox", "SolidColor", "Depth", "Nothing"), backgroundColor
//   Light         type ("Directional", "Point", "Spot"), color, intensity, range, spotAngle, shadows
//   MeshFilter    mesh (an .obj resource); one per node
//   MeshRenderer  material (slot 0), castShadows, receiveShadows; one per node
//   SkyDome       topColor, horizonColor, groundColor, sunColor, sunIntensity, sunElevation, sunAzimuth
//                 (degrees); one per node
//   WaterEffect   material (drawn in place of the node's renderer materials while on); one per node
//   ReflectiveWater material (slot 0; "FX/Water" when none); one per node
//   AudioSource   clip (a .wav resource), loop, playOnAwake, mute, volume, pitch, spatialBlend, dopplerLevel,
//                 priority, minDistance, maxDistance
//   AudioListener one per node
//   ParticleSystem duration, looping, playOnAwake, startLifetime / startSpeed / startSize ([min, max]),
//                 startColor, maxParticles, simulationSpace ("Local", "World"), rateOverTime, coneAngle,
//                 coneRadius, material, minParticleSize, maxParticleSize; setting one of
//                 forceOverLifetime [x, y, z], sizeOverLifetime [t0, v0, t1, v1], colorOverLifetime
//                 [alpha at birth, alpha at death] or rotationOverLifetime [min, max] rad/s turns it on
// Later platform modules that depend on this one register their types with their own function.

namespace rcsim::platform {

class ComponentRegistry;

void registerPlatformComponents(ComponentRegistry& registry);

}  // namespace rcsim::platform
