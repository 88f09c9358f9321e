#pragma once
// Water in a field or on a course tile: a component on a water object whose
// collider is a trigger. The volume's extent is that collider's axis-aligned
// world bounding box. It puts its object on the water layer (15) when it wakes and
// keeps it there each frame.
//
// A collider that enters, stays in or leaves the trigger hears of it through
// the messages "OnFluidVolumeEnter", "OnFluidVolumeStay" (every physics step)
// and "OnFluidVolumeExit", sent from the collider's node up its tree. The
// argument is a `const FluidVolumeMessage*` (read it with
// FluidVolumeMessage::of), valid during the call only. A volume that is
// disabled, or whose node is inactive, is no water: it sends nothing, and
// floats drop it.
//
// Content fields (scene templates): density, waveAmplitude, rigidbodyDrag,
// rigidbodyAngularDrag; a value that is not finite is refused with a log line.

#include "platform/math/Bounds.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <any>

namespace pf = rcsim::platform;

namespace rcsim {

class FluidVolume;

/// What the water messages carry: the volume and the collider that entered, stayed or left.
struct FluidVolumeMessage {
    FluidVolume* fluidVolume = nullptr;
    pf::Collider* collider = nullptr;

    /// The record a water message carries, null for any other argument.
    static const FluidVolumeMessage* of(const std::any& argument);
};

class FluidVolume : public pf::Cloneable<FluidVolume> {
public:
    static constexpr int kWaterLayer = 15;  ///< the layer every water object is kept on

    float density() const { return density_; }  ///< kg/m³
    void setDensity(float density);
    float waveAmplitude() const { return waveAmplitude_; }  ///< m
    void setWaveAmplitude(float amplitude);
    /// 1/s, linear drag added to a floating body per unit of its drag scalar.
    float rigidbodyDrag() const { return rigidbodyDrag_; }
    void setRigidbodyDrag(float drag);
    /// 1/s, angular drag added likewise.
    float rigidbodyAngularDrag() const { return rigidbodyAngularDrag_; }
    void setRigidbodyAngularDrag(float drag);

    /// The wave at a world point, in units of waveAmplitude; this volume has none (0).
    virtual float WaveFunction(const pf::Vec3& worldPoint) const;
    /// The point on the surface above or below worldPoint (m): its x and z, the height of the top of the
    /// box moved by waveAmplitude × (wave − 1).
    pf::Vec3 ProjectPointOntoSurface(const pf::Vec3& worldPoint) const;
    /// Water depth at worldPoint measured from the bottom of the box, m.
    float RelativeHeightAtPoint(const pf::Vec3& worldPoint) const;
    /// World box of the volume's collider; the default (empty) box without one.
    pf::Bounds bounds() const;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(pf::Collider& other) override;
    void onTriggerStay(pf::Collider& other) override;
    void onTriggerExit(pf::Collider& other) override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// Takes the trigger collider on this node (any collider when none is a trigger) unless it has one.
    void findCollider(bool warnWhenNone);
    void tell(pf::Collider& other, pf::MessageId message);
    bool acceptFinite(float value, const char* what);

    float density_ = 1000;
    float waveAmplitude_ = 0;
    float rigidbodyDrag_ = 1;
    float rigidbodyAngularDrag_ = 1;
    pf::Handle<pf::Collider> collider_;
    pf::MessageId enterId_ = 0;
    pf::MessageId stayId_ = 0;
    pf::MessageId exitId_ = 0;
};

}  // namespace rcsim
