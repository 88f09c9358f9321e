#pragma once
// A renderer for a water surface that reflects the sky: a MeshRenderer that
// draws its node's mesh with "FX/Water" (waves moving with the scene time,
// the sky dome's gradient or the scene's reflection cube map mirrored at
// grazing angles, by Fresnel's law). Content may give it its own material
// slots; without any it makes one water material when it wakes. Disabling
// it hides the water, as for any renderer. It is its node's renderer: give
// the node no other MeshRenderer (in a prefab, a mesh but no "materials").

#include "platform/render/MeshRenderer.h"

namespace rcsim::platform {

class ReflectiveWater : public Cloneable<ReflectiveWater, MeshRenderer> {
public:
    void awake() override;
};

}  // namespace rcsim::platform
