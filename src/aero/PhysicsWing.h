#pragma once
// A lifting surface of a model (section type "liftsurface"): lift and drag from
// the airflow over it, with prop wash, ground effect, and the surfaces that
// turn into floats, joints or wheels. Also the base of the drag sphere.
//
// Each physics step the surface takes its centre's velocity from its last two
// positions (none on the first step), adds the wind and the prop wash, looks
// its coefficients up in its airfoil by the angle of attack and pushes the
// model's body with a lift force square to the flow and a drag force against
// it, both at a centre of pressure that moves with the flow:
//   q = waterCoef1 · wingSize · v²          (no air density, no one-half)
//   lift = cL · liftCoef · 0.8 · model liftCoef · q
//   drag = q · (cD · dragCoef · 0.8 · model dragCoef + inducedDragCoef · 0.8 · model inducedDragCoef · 0.04)
// The lifting plane is the node's local x-z plane; +z is the leading edge.
// A boat surface (transformType 13) works only under water, where the medium
// factor waterCoef1 grows with its depth; in air the factor is 1.
//
// The set-up fills the fields below from the part's section and mesh; until
// then they hold the section's defaults. A step with no length, a surface
// without area, a pose or flow that is not finite adds no force.

#include "aero/Airfoil.h"
#include "aero/PhysicsPart.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <cstdint>

namespace rcsim {

class PhysicsProp;

class PhysicsWing : public pf::Cloneable<PhysicsWing, PhysicsPart> {
public:
    static constexpr float kNoPreviousStep = 999;     ///< ptOld.x before the first step
    static constexpr float kMinVelocityStep = 0.01f;  ///< s, the least step the velocity divides by

    /// Binds mctx and reads the surface's parameters; called once by the assembly, after all radio parts
    /// exist.
    virtual void Init() {}
    /// Takes as its prop-wash source the last propeller among props named as its "thrustWashName".
    void findPropWashProps(const ControlSources& /*props*/) {}

    /// The coefficients every "dragsphere" ends its reading with: no prop wash, no lift, and a constant
    /// induced drag of 25 times its drag. Other types keep theirs.
    void applyDragSphereCoefs();

    /// A surface copied with its model blows with the copied propeller's wash.
    void remapHandles(pf::HandleRemap& remap) override;

    /// The force computation of one step, dt in s.
    void updateForces(float dt);
    /// Lift and drag multipliers of a servo; negative values count as 0, non-finite ones are ignored.
    void setVarLiftCoef(float f);
    void setVarDragCoef(float f);

    // --- shape (the set-up measures the mesh) -------------------------------------------------
    float lX = 0, hX = 0, lZ = 0, hZ = 0;  ///< m, half-extents from centerMove (lX, lZ negative)
    pf::Vec3 centerMove;                   ///< m, part frame: centre of the mesh's x and z extents
    float wingSize = 0;                    ///< m², area

    // --- parameters ----------------------------------------------------------------------------
    float propWashCoef = 0;
    float liftCoef = 1;
    float dragCoef = 1;
    float inducedDragCoef = 1;
    float airfoilIndex = Airfoil::kNaca0009;  ///< 0..2 built-in, 3 custom
    float groundEffectEnabled = 0;
    float groundEffectExtraLiftCoef = 0.5f;
    float groundEffectMaxHeight = 1;  ///< m; 0 or less: no ground effect
    float liftPosXCoef = 0.5f;
    float liftPosZCoef = 0;
    float liftPosXLocked = 1;
    float liftPosZLocked = 1;
    float sideBlocked = 0;              ///< 0 off; 1 fades with motion along +z, 2 along -z, others raise
    float propWashDistanceCoef = 0.4f;  ///< clamped to 0.0001..20 on use; 0: no attenuation
    float rotSpeedLimit = 10;           ///< m/s of wash attenuation per unit of propWashDistanceCoef
    float wFloatDragCoef = 0;
    float wFloatAngularDragCoef = 1;
    float wFloatLiftCoef = 0;
    float waterDist = 0;  ///< m of depth to the full water coefficient; 0: a boat surface makes no force
    float oneSided = 0;   ///< 1 no negative lift; -1 no positive lift (and then no drag)
    float waterCoef = 0;
    float floater = 0;
    bool isWheel = false;
    bool isDummy = false;
    Airfoil af;
    /// The propeller whose wash blows over the surface; null: none.
    pf::Handle<PhysicsProp> thrustWash;
    /// World m/s: the wash of thrustWash, read while it is bound; zero until the propeller gives one.
    pf::Vec3 propWashVect;

    // --- servo factors -------------------------------------------------------------------------
    float variableLiftCoef = 1;
    float variableDragCoef = 1;

    // --- state of the last step ----------------------------------------------------------------
    pf::Vec3 pt;                                   ///< world position of centerMove
    pf::Vec3 ptOld{kNoPreviousStep, 0, 0};         ///< of the step before
    pf::Vec3 worldSpeedVect;                       ///< m/s, the centre's own velocity
    pf::Vec3 worldSpeedVectRel;                    ///< m/s, own velocity plus windVect
    pf::Vec3 windVect;                             ///< m/s, wind plus prop wash at pt
    pf::Vec3 localSpeedVect, localSpeedVectNorml;  ///< part frame
    pf::Vec3 localLiftVect{0, 1, 0};               ///< part frame, N
    pf::Vec3 localDragVect;                        ///< part frame, N
    pf::Vec3 worldLiftVect, worldDragVect;         ///< world, a tenth of the applied forces (for the lines)
    pf::Vec3 localLiftPos, worldLiftPos;           ///< centre of pressure
    float mySpeedMs = 0, lift = 0, drag = 0;
    float alfaDeg = 0, alfa90 = 0, attackAngle = 0;  ///< degrees
    float waterCoef1 = 1;                            ///< medium factor, 1 in air
    std::int32_t i = 0;                              ///< steps with forces, for the traces
    static constexpr float oneDeg = 0.017453292f;    ///< rad per degree

protected:
    void physicsStep(float dt) override;

private:
    void pushFloatSettings(const ModelControl& model);
    float mediumFactor(const ModelControl& model);
    float groundEffect(const ModelControl& model) const;
    pf::Vec3 flowExtras(const ModelControl& model);
    void takeAngles();
    float conversionFactor(const ModelControl& model) const;
    void applyForces(const ModelControl& model);
    void drawForces();
    void traceStep(float cL, float cD, float fx) const;
    void reportNonFinite(const char* what);

    pf::Vec3 liftDirection_{0, 1, 0};  ///< part frame, unit: kept through near-0 and near-90 angles
    bool reportedNonFinite_ = false;
};

}  // namespace rcsim
