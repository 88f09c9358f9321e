/*
 * Swaps the renderer's material list for one water material repeated in each slot, and puts the
 * saved list back later. Enabling leads to show() and disabling to hide(); showing_ makes a
 * repeated call return at once, so a second show() can't overwrite saved_ with the water.
 */
#include "platform/render/WaterEffect.h"

#include "platform/io/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace rcsim::platform {

// The warning flag is not copied, so a copy without a renderer logs once for itself.
WaterEffect::WaterEffect(const WaterEffect& other)
    : Cloneable(other), water_(other.water_), saved_(other.saved_), showing_(other.showing_) {}

void WaterEffect::setWaterMaterial(std::shared_ptr<Material> material) {
    water_ = std::move(material);
    if (!showing_) return;
    // hide() must come first: it restores the renderer's own materials, which show() then saves
    // again before applying the new water.
    hide();
    show();
}

MeshRenderer* WaterEffect::renderer() {
    MeshRenderer* found = node().getComponent<MeshRenderer>();
    if (found == nullptr && !reportedNoRenderer_)
        Log::warning("WaterEffect on '" + node().name() + "' has no MeshRenderer on its node; it shows nothing");
    reportedNoRenderer_ = reportedNoRenderer_ || found == nullptr;
    return found;
}

bool WaterEffect::ensureMaterial() {
    if (water_) return true;
    auto* world = engine().module<RenderWorld>();
    if (world == nullptr) return false;
    water_ = std::make_shared<Material>(world->shaders().findOrDefault("FX/Water"), "Water");
    return true;
}

void WaterEffect::show() {
    if (showing_) return;
    MeshRenderer* target = renderer();
    if (target == nullptr || !ensureMaterial()) return;
    saved_ = target->sharedMaterials();
    // A renderer with no materials still gets one slot; one with three gets the same material
    // three times.
    std::vector<std::shared_ptr<Material>> water(std::max<std::size_t>(saved_.size(), 1), water_);
    target->setSharedMaterials(std::move(water));
    showing_ = true;
}

void WaterEffect::hide() {
    if (!showing_) return;
    showing_ = false;
    if (MeshRenderer* target = node().getComponent<MeshRenderer>()) target->setSharedMaterials(std::move(saved_));
    saved_.clear();
}

void WaterEffect::onEnable() {
    show();
}

void WaterEffect::onDisable() {
    hide();
}

}  // namespace rcsim::platform
