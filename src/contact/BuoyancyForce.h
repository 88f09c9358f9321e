#pragma once
// The floating side of the water: a component that owns one collider of a
// model (a float's box) and keeps the water volumes that collider is in, from
// their "OnFluidVolumeEnter" to their "OnFluidVolumeExit" message. Each physics
// step it samples the collider on a grid of vertical columns, pushes the body
// up column by column with the weight of the displaced water (as impulses over
// the step, at the underside of the collider), and sets the body's drags to
// their values out of water plus each volume's share.
//
// Density: with weighting (the default) the water is as dense as makes the
// fully submerged collider lift weightFactor times the body's weight, from the
// collider's approximate volume found when the component starts (or when the
// collider, the quality, the sample count or the weighting switch changes);
// without it, the volume's own density.
//
// An enabled collider that is not in the physics world yet when the volume is
// due (set from scene data while the object is built, or started inside a
// physics step) is measured at the first physics step that finds it there; a
// disabled one measures 0.
//
// A float whose approximate volume is 0 (no column meets its collider) gives
// no buoyancy with weighting on (logged once). Volumes destroyed, disabled or
// on an inactive node drop out of the list at the next step. Non-finite values
// are refused by the setters, and an impulse that is not finite is never added.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <any>
#include <array>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim::platform {
class RigidBody;
}

namespace rcsim {

class FluidVolume;

enum class BuoyancyQuality { Low = 0, Medium = 1, High = 2, Custom = 3 };

class BuoyancyForce : public pf::Cloneable<BuoyancyForce> {
public:
    static constexpr float boundsExtentBias = 0.01f;  ///< m, growth of the sampled box per axis
    static constexpr float weightFactorBias = 0;      ///< added to the weight factor
    /// Columns per side of the grid at Low, Medium and High.
    static constexpr std::array<int, 3> samplesAtQuality = {3, 8, 16};
    static constexpr int kMaxSamples = 100;

    /// The body pushed; null when unset or gone.
    pf::RigidBody* body() const;
    void setRigidbody(pf::RigidBody* body);

    pf::Collider* BuoyancyCollider() const;
    /// Recalculates the volume when the collider changes.
    void setBuoyancyCollider(pf::Collider* collider);
    BuoyancyQuality Quality() const { return quality; }
    /// Clamped to Low..Custom; a change to a quality other than Custom takes its sample count.
    void setQuality(BuoyancyQuality value);
    int Samples() const { return samples; }
    /// Columns per side, clamped to 1..100; switches the quality to Custom.
    void setSamples(int value);
    bool UseWeighting() const { return useWeighting; }
    void setUseWeighting(bool value);
    float WeightFactor() const { return weightFactor; }  ///< multiple of the body's weight
    void setWeightFactor(float value);
    float DragScalar() const { return dragScalar; }
    void setDragScalar(float value);
    float AngularDragScalar() const { return angularDragScalar; }
    void setAngularDragScalar(float value);
    int IgnoreLayers() const { return ignoreLayers; }  ///< bit n ignores the volumes on layer n
    void setIgnoreLayers(int mask) { ignoreLayers = mask; }
    float NonfluidDrag() const { return nonfluidDrag; }  ///< 1/s
    void setNonfluidDrag(float value);
    float NonfluidAngularDrag() const { return nonfluidAngularDrag; }  ///< 1/s
    void setNonfluidAngularDrag(float value);

    float getInverseVolume() const { return inverseVolume; }  ///< 1/m³
    /// The volumes the collider is in, each once, in the order entered (stale ones until the next step).
    const std::vector<pf::Handle<FluidVolume>>& getFluidVolumes() const { return fluidVolumes; }

    /// With weighting and a collider: inverseVolume = 1 / the approximate volume (0 when that is 0); while the
    /// collider is not in the world, at the next physics step that finds it there.
    void Recalculate();
    /// m³: the collider measured by single-collider rays along the grid's columns.
    float CalculateApproximateVolume() const;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// The grid over the collider's grown world box.
    struct Grid {
        pf::Vec3 min;   ///< m, minimum corner of the grown box
        pf::Vec3 size;  ///< m
        float cellWidth = 0;
        float cellDepth = 0;
        pf::Vec3 column(int i, int j) const;
    };

    Grid grid(const pf::Collider& collider) const;
    void SimulateBuoyancy(const FluidVolume& volume, pf::Collider& collider, pf::RigidBody& body);
    void ApplySampleImpulse(const pf::Vec3& base, float depth, float impulsePerMetre, pf::Collider& collider,
                            pf::RigidBody& body);
    /// Drops the volumes that are gone, disabled or on an inactive node.
    void dropVolumesOutOfPlay();
    void applyDrags(pf::RigidBody& body) const;
    void onVolumeEnter(const std::any& argument);
    void onVolumeExit(const std::any& argument);
    bool acceptFinite(float value, const char* what) const;
    void warnOnce(bool& flag, const char* what) const;

    pf::Handle<pf::RigidBody> body_;
    pf::Handle<pf::Collider> buoyancyCollider;
    BuoyancyQuality quality = BuoyancyQuality::Medium;
    int samples = 8;
    bool useWeighting = true;
    float weightFactor = 1.5f;
    float dragScalar = 1;
    float angularDragScalar = 1;
    int ignoreLayers = 0;
    float nonfluidDrag = 0;         ///< 1/s
    float nonfluidAngularDrag = 0;  ///< 1/s
    float inverseVolume = 0;        ///< 1/m³
    std::vector<pf::Handle<FluidVolume>> fluidVolumes;
    bool volumePending_ = false;  ///< the collider was not in the world when last measured
    mutable bool warnedNoVolume_ = false;
    mutable bool warnedNonFinite_ = false;
};

}  // namespace rcsim
