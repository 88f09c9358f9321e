#pragma once
// Draws the mesh of its node's MeshFilter with one material per sub-mesh
// (slot i for sub-mesh i). The shared materials are assets possibly used by
// many renderers; materials() gives this renderer its own instances, made
// once on first access, so changing them affects this renderer only.
// Registers with the engine's RenderWorld (when there is one) while it exists.

#include "platform/math/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <vector>

namespace rcsim::platform {

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshRenderer() = default;
    /// A clone shares the original's materials (instances included) until its own materials() call.
    MeshRenderer(const MeshRenderer& other);

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    /// Slot 0, or null without slots.
    std::shared_ptr<Material> sharedMaterial() const;
    /// Makes slot 0 this material (one slot when there were none).
    void setSharedMaterial(std::shared_ptr<Material> material);

    /// This renderer's own copies of the materials (named "<name> (Instance)"), made on the first call after
    /// the slots were set; later calls return the same instances.
    const std::vector<std::shared_ptr<Material>>& materials();
    /// Instance of slot 0, or null without slots.
    std::shared_ptr<Material> material();

    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool cast) { castShadows_ = cast; }
    bool receiveShadows() const { return receiveShadows_; }
    void setReceiveShadows(bool receive) { receiveShadows_ = receive; }

    /// The mesh's bounds through the node's world matrix (m); a point at the node without a mesh.
    Bounds worldBounds() const;
    /// Mesh of the node's MeshFilter, or null.
    std::shared_ptr<Mesh> mesh() const;

    void awake() override;
    void onDestroy() override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool instanced_ = false;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
    mutable Handle<MeshFilter> filter_;
};

}  // namespace rcsim::platform
