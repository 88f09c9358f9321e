/*
 * Relays trigger contacts to the touching collider's node tree and answers where the water surface
 * lies, using the box of one collider on its own node. Waking resolves the message ids that the
 * trigger callbacks send, so it must come before any contact.
 */
#include "contact/FluidVolume.h"

#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <string>

namespace rcsim {

// The pointer form of any_cast yields null on another type instead of throwing. The stored type
// must match exactly, const included, as the pointer sent by tell does.
const FluidVolumeMessage* FluidVolumeMessage::of(const std::any& argument) {
    const auto* message = std::any_cast<const FluidVolumeMessage*>(&argument);
    return message != nullptr ? *message : nullptr;
}

void FluidVolume::setDensity(float density) {
    if (acceptFinite(density, "density")) density_ = density;
}

void FluidVolume::setWaveAmplitude(float amplitude) {
    if (acceptFinite(amplitude, "waveAmplitude")) waveAmplitude_ = amplitude;
}

void FluidVolume::setRigidbodyDrag(float drag) {
    if (acceptFinite(drag, "rigidbodyDrag")) rigidbodyDrag_ = drag;
}

void FluidVolume::setRigidbodyAngularDrag(float drag) {
    if (acceptFinite(drag, "rigidbodyAngularDrag")) rigidbodyAngularDrag_ = drag;
}

float FluidVolume::WaveFunction(const pf::Vec3& /*worldPoint*/) const {
    return 0;
}

pf::Vec3 FluidVolume::ProjectPointOntoSurface(const pf::Vec3& worldPoint) const {
    const float top = bounds().max().y;
    // The wave is offset by -1 so that a crest of 1 just reaches the top of the box. With no wave
    // and an amplitude of 0.2 the surface lies 0.2 below the top.
    return {worldPoint.x, top + waveAmplitude_ * (WaveFunction(worldPoint) - 1), worldPoint.z};
}

float FluidVolume::RelativeHeightAtPoint(const pf::Vec3& worldPoint) const {
    // A box 2 high with amplitude 0.2 and no wave gives 1.8; the point's own height is not
    // subtracted.
    return bounds().size().y + waveAmplitude_ * (WaveFunction(worldPoint) - 1);
}

pf::Bounds FluidVolume::bounds() const {
    const pf::Collider* collider = collider_.get();
    return collider != nullptr ? collider->bounds() : pf::Bounds();
}

void FluidVolume::awake() {
    pf::Engine& engine = this->engine();
    enterId_ = engine.messageId("OnFluidVolumeEnter");
    stayId_ = engine.messageId("OnFluidVolumeStay");
    exitId_ = engine.messageId("OnFluidVolumeExit");
    // No warning yet, because start searches again.
    findCollider(false);
    // On the water layer from the first physics step, which comes before the first frame's update.
    node().setLayer(kWaterLayer);
}

void FluidVolume::start() {
    // A collider added after this component is found here.
    findCollider(true);
}

void FluidVolume::update() {
    node().setLayer(kWaterLayer);
}

void FluidVolume::onTriggerEnter(pf::Collider& other) {
    tell(other, enterId_);
}

void FluidVolume::onTriggerStay(pf::Collider& other) {
    tell(other, stayId_);
}

void FluidVolume::onTriggerExit(pf::Collider& other) {
    tell(other, exitId_);
}

void FluidVolume::remapHandles(pf::HandleRemap& remap) {
    remap(collider_);
}

void FluidVolume::findCollider(bool warnWhenNone) {
    if (collider_) return;
    pf::Collider* found = nullptr;
    for (pf::Collider* candidate : node().getComponents<pf::Collider>()) {
        // The first collider is a fallback that only a trigger replaces, and once a trigger is
        // held later ones are ignored.
        if (found == nullptr || (candidate->isTrigger() && !found->isTrigger())) found = candidate;
    }
    collider_ = pf::Handle<pf::Collider>(found);
    if (found == nullptr && warnWhenNone)
        pf::Log::warning("FluidVolume on '" + node().name() + "': no collider on its node, so it holds no water");
}

void FluidVolume::tell(pf::Collider& other, pf::MessageId message) {
    if (!isActiveAndEnabled()) return;
    // Lives on the stack and is passed by pointer, so receivers must copy what they want to keep.
    const FluidVolumeMessage record{this, &other};
    other.node().sendMessageUpwards(message, std::any(&record));
}

bool FluidVolume::acceptFinite(float value, const char* what) {
    if (pf::mathf::isFinite(value)) return true;
    pf::Log::warning("FluidVolume on '" + node().name() + "': " + what + " is not a finite number, kept " +
                     "the previous value");
    return false;
}

}  // namespace rcsim
