/*
 * Keeps one list of handles per kind of render component, in order of registration, for a backend
 * to draw from. Components add and remove themselves; the camera list alone is pruned and
 * reordered, each time it is asked for by depth.
 */
#include "platform/render/RenderWorld.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkyDome.h"

#include <algorithm>

namespace rcsim::platform {

namespace {

// Erases the entries equal to a fresh handle on the object, so removing something that was never
// added changes nothing and the others keep their order.
template <class T>
void removeHandle(std::vector<Handle<T>>& list, T& object) {
    const Handle<T> handle(object);
    std::erase(list, handle);
}

}  // namespace

std::span<const Handle<Camera>> RenderWorld::camerasByDepth() {
    // Empty handles go first, because the sort below dereferences each one.
    std::erase_if(cameras_, [](const Handle<Camera>& camera) { return !camera; });
    // Insertion sort: stable, in place, no allocation, and the list is short.
    for (std::size_t i = 1; i < cameras_.size(); ++i) {
        // Depths 0, 2, 2, 1 become 0, 1, 2, 2: the 1 is swapped past both 2s, while the strict
        // comparison never swaps equals.
        for (std::size_t j = i; j > 0 && cameras_[j]->depth() < cameras_[j - 1]->depth(); --j) {
            std::swap(cameras_[j], cameras_[j - 1]);
        }
    }
    return cameras_;
}

void RenderWorld::addCamera(Camera& camera) {
    cameras_.emplace_back(camera);
}
void RenderWorld::removeCamera(Camera& camera) {
    removeHandle(cameras_, camera);
}
void RenderWorld::addRenderer(MeshRenderer& renderer) {
    renderers_.emplace_back(renderer);
}
void RenderWorld::removeRenderer(MeshRenderer& renderer) {
    removeHandle(renderers_, renderer);
}
void RenderWorld::addLight(Light& light) {
    lights_.emplace_back(light);
}
void RenderWorld::removeLight(Light& light) {
    removeHandle(lights_, light);
}
void RenderWorld::addParticleSystem(ParticleSystem& system) {
    particleSystems_.emplace_back(system);
}
void RenderWorld::removeParticleSystem(ParticleSystem& system) {
    removeHandle(particleSystems_, system);
}

void RenderWorld::addSkyDome(SkyDome& dome) {
    skyDomes_.emplace_back(dome);
}
void RenderWorld::removeSkyDome(SkyDome& dome) {
    removeHandle(skyDomes_, dome);
}

// Registration order decides between several usable domes; handles whose dome is gone give null
// and are passed over.
SkyDome* RenderWorld::activeSkyDome() const {
    for (const Handle<SkyDome>& handle : skyDomes_)
        if (SkyDome* dome = handle.get(); dome != nullptr && dome->isActiveAndEnabled()) return dome;
    return nullptr;
}

}  // namespace rcsim::platform
