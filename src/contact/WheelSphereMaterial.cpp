/*
 * Loads the shared wheel material through the engine's resource module and puts it on a sphere
 * collider, or logs a warning and leaves the collider as it was.
 */
#include "contact/WheelSphereMaterial.h"

#include "platform/io/Log.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/SphereCollider.h"
#include "platform/res/PhysicsMaterialData.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <string>

namespace rcsim {

void applyWheelSphereMaterial(platform::Engine& engine, platform::SphereCollider& sphere) {
    platform::Resources* resources = engine.module<platform::Resources>();
    // A null module leaves material null too, so both failures end in the warning below.
    const auto material =
        resources != nullptr ? resources->load<platform::PhysicsMaterialData>(kWheelSphereMaterial) : nullptr;
    if (material)
        sphere.setMaterial(platform::PhysicsMaterial::fromData(*material));
    else
        platform::Log::warning(std::string("falied to load wheel colider material ") + kWheelSphereMaterial);
}

}  // namespace rcsim
