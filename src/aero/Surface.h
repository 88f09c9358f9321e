#pragma once
// The older lifting surface of a stock model, attached by the model's scene
// data to the mesh of a wing or tail. At start it measures its mesh once (the
// centre of its x and z extents and the area of that box, in the node's own
// frame, the model's scale not applied) and finds the stock model controller
// (ModelContext) on the top node of its tree. Each physics step it takes the
// flow past the mesh centre from the centre's motion since the last step and
// the wind there, looks lift and drag up in its own copy of the default
// 180-degree airfoil tables, and adds a lift and a drag force to the model's
// body at its node's origin:
//   q = area · v²   (no air density, no one-half)
//   lift = cL · liftCoef · 0.3 · model liftCoef · w · q
//   drag = (cD · dragCoef · 0.3 · model dragCoef + inducedDragCoef · 0.3 · model inducedDragCoef · 0.04) · w · q
// with w = 1 (the water surface scales it below the water level).
//
// The angle convention: a surface moving forward (+z) with the flow meeting it
// from below at an angle a has attackAngle 180 − a; moving trailing edge first,
// a. The lift acts across the flow in the plane of the node's up axis; within
// 0.1 degree of ±90 the last step's lift direction is kept.
//
// The first step only records the centre (there is no previous position); a
// flow too slow to have a direction, a mesh without vertices (area 0) and a
// surface without a model controller or body give no force; a non-finite flow
// or force is skipped and logged once.

#include "aero/Airfoil.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <cstdint>
#include <string_view>

namespace rcsim {

namespace pf = rcsim::platform;

class ModelContext;

class Surface : public pf::Cloneable<Surface> {
public:
    /// x of ptOld while there is no previous step.
    static constexpr float kNoPreviousStep = 999.0f;
    /// s, the least step the centre's velocity is divided by.
    static constexpr float kMinStep = 0.01f;
    /// Lift and drag share of the older surfaces (the newer ones use 0.8).
    static constexpr float kForceShare = 0.3f;
    /// Constant induced-drag coefficient.
    static constexpr float kInducedDrag = 0.04f;
    /// degrees: attack angles this close to ±90 keep the last lift direction.
    static constexpr float kLiftBandHalfWidth = 0.1f;
    /// m/s: a slower flow has no direction and gives no force.
    static constexpr float kMinFlowSpeed = 1.0e-4f;

    // --- settings (scene data may set them) ----------------------------------------------------------
    float liftCoef = 1;         ///< lift scale
    float dragCoef = 1;         ///< drag scale
    float inducedDragCoef = 1;  ///< constant induced-drag scale

    // --- state ---------------------------------------------------------------------------------------
    /// m, mesh extents about centerMove once measured (lY, hY are 0); ±9999 before.
    float lX = 9999, hX = -9999, lZ = 9999, hZ = -9999, lY = 9999, hY = -9999;
    pf::Vec3 centerMove;                       ///< m, node frame: centre of the x and z extents, y = 0
    float wingSize = 0;                        ///< m², area of the x-z box of the mesh
    pf::Vec3 pt;                               ///< m, world: the centre this step
    pf::Vec3 ptOld = {kNoPreviousStep, 0, 0};  ///< m, world: the centre last step
    pf::Handle<ModelContext> mctx;             ///< the stock model controller on the top node
    std::uint32_t i = 0;                       ///< physics steps taken
    pf::Vec3 worldSpeedVect;                   ///< m/s, world: the flow past the surface
    pf::Vec3 localSpeedVect;                   ///< m/s, node axes
    pf::Vec3 localSpeedVectNorml;              ///< unit flow direction, node axes
    pf::Vec3 localLiftVect = {0, 1, 0};        ///< lift direction, node axes (kept between steps)
    pf::Vec3 worldLiftVect;                    ///< N, world: the last lift force
    pf::Vec3 localDragVect;                    ///< drag direction, node axes (along the flow)
    pf::Vec3 worldDragVect;                    ///< N, world: the last drag force
    pf::Vec3 vect1;                            ///< flow × up, node axes
    float mySpeedMs = 0;                       ///< m/s, flow speed
    float lift = 0;                            ///< N
    float drag = 0;                            ///< N
    float oneDeg = 0.017453292f;               ///< rad per degree
    float alfaDeg = 0;                         ///< degrees, flow angle before the attack-angle fold
    float attackAngle = 0;                     ///< degrees, the airfoil lookup angle
    pf::Vec3 windVect;                         ///< m/s, world: wind at the centre (last value kept)

    /// Measures the mesh of the node's mesh filter: centerMove, the extents and wingSize (0 without vertices).
    void getMeshInfo();
    /// One step of air forces (see the file comment).
    void updateForces();

    /// The 180-degree lookups of the default custom airfoil tables (lift carries the angle's sign).
    float getLiftCoefV4(float angle) const { return airfoil_.getLiftCoefV4(angle); }
    float getDragCoefV4(float angle) const { return airfoil_.getDragCoefV4(angle); }

    void remapHandles(pf::HandleRemap& remap) override;

protected:
    void start() override;
    void fixedUpdate() override;

    /// Finds the ModelContext on the top node of this node's tree.
    void findModelContext();
    /// Takes a flow (node axes) for this step: the speed and unit direction. False (nothing changed) when
    /// it is too slow to have a direction or not finite.
    bool takeFlow(const pf::Vec3& localFlow);
    /// alfaDeg and attackAngle from localSpeedVectNorml.
    void computeAngles();
    /// localLiftVect across the flow, unless the attack angle lies in the ±90 band.
    void updateLiftDirection();
    /// Force factor w of this step: 1 in the air; the model's water coefficient below its water level when
    /// the surface works in water.
    float forceWeight() const;
    /// Adds magnitude along the unit local direction, turned into world axes, at the node's origin; the
    /// world force goes to worldForce. A non-finite force is skipped (logged once).
    void addLocalForce(const pf::Vec3& localDirection, float magnitude, pf::Vec3& worldForce);
    /// Logs a problem of this surface the first time only.
    void warnOnce(std::string_view what);

    /// Set by the water surface: forces scale by the model's waterCoef below its waterLevel.
    bool worksInWater_ = false;

private:
    Airfoil airfoil_;  ///< never reads a file: the default custom tables stay
    bool warned_ = false;
};

}  // namespace rcsim
