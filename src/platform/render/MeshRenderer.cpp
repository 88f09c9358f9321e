/*
 * Connects a node's mesh and materials to rendering. Materials stay shared until materials() swaps
 * each for a clone, and instanced_ remembers that this happened until a setter replaces slots. The
 * mesh is read through the node's MeshFilter, and worldBounds builds on that.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rcsim::platform {

// instanced_ and filter_ keep their defaults on purpose: the clone must make its own material
// instances and find the filter on its own node.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Cloneable(other),
      materials_(other.materials_),
      castShadows_(other.castShadows_),
      receiveShadows_(other.receiveShadows_) {}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    instanced_ = false;
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) materials_.resize(1);
    materials_.front() = std::move(material);
    instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    if (!instanced_) {
        for (auto& slot : materials_) {
            // Empty slots stay null, so slot numbers still match sub-mesh numbers.
            if (!slot) continue;
            slot = slot->clone();
            slot->setName(slot->name() + " (Instance)");
        }
        instanced_ = true;
    }
    return materials_;
}

std::shared_ptr<Material> MeshRenderer::material() {
    const auto& instances = materials();
    return instances.empty() ? nullptr : instances.front();
}

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    // The lookup repeats while no filter is held, so a MeshFilter added after this renderer is
    // still picked up.
    if (!filter_) filter_ = Handle<MeshFilter>(node().getComponent<MeshFilter>());
    return filter_ ? filter_->sharedMesh() : nullptr;
}

Bounds MeshRenderer::worldBounds() const {
    const std::shared_ptr<Mesh> shown = mesh();
    if (!shown) return Bounds(node().position(), Vec3::zero());
    return shown->bounds().transformed(node().localToWorldMatrix());
}

void MeshRenderer::awake() {
    if (auto* world = engine().module<RenderWorld>()) world->addRenderer(*this);
}

void MeshRenderer::onDestroy() {
    if (auto* world = engine().module<RenderWorld>()) world->removeRenderer(*this);
}

}  // namespace rcsim::platform
