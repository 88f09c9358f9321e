#pragma once
// The water-surface effect of a field's water object: while it is enabled
// (and its node active) the MeshRenderer on its node draws animated water
// (the "FX/Water" shader: waves moving with the scene time, the sky
// reflected at grazing angles) in every material slot; switched off, the
// renderer's own materials are back. Its water material is made from the
// render world's shaders on first use unless one is set. Needs a
// MeshRenderer on its node (without one it logs once and does nothing).

#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <vector>

namespace rcsim::platform {

class MeshRenderer;

class WaterEffect : public Cloneable<WaterEffect> {
public:
    WaterEffect() = default;
    /// A copy shares the original's water material and, when the original was showing it, goes on showing it
    /// (the copied renderer holds the water) and gives back the original's own materials when switched off.
    WaterEffect(const WaterEffect& other);

    /// The material drawn while on; null until first needed unless set.
    const std::shared_ptr<Material>& waterMaterial() const { return water_; }
    /// Replaces the water material (null: a new one from "FX/Water" when next needed).
    void setWaterMaterial(std::shared_ptr<Material> material);
    /// True while the water is drawn in place of the renderer's materials.
    bool showing() const { return showing_; }

    void onEnable() override;
    void onDisable() override;

private:
    MeshRenderer* renderer();
    bool ensureMaterial();
    void show();
    void hide();

    std::shared_ptr<Material> water_;
    std::vector<std::shared_ptr<Material>> saved_;
    bool showing_ = false;
    bool reportedNoRenderer_ = false;
};

}  // namespace rcsim::platform
