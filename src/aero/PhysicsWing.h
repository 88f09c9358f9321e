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
// Set-up: Init reads the section into the typed fields below (an absent or
// unparsable key keeps the field's default); the start-up measures the mesh
// (area, half-extents, centre), chooses the airfoil, and turns some surfaces
// into something else: a float driving a buoyancy body, a jointed axis moved
// under another node, or a wheel on a raycast wheel rig (node name + "-col").
// A surface whose "waterJet" is above 0 also builds that many water jets under
// its node (once: a copy keeps its copied jets), re-tuned each frame from the
// model's engine speed.
// A step with no length, a surface without area, a pose or flow that is not
// finite adds no force.

#include "aero/Airfoil.h"
#include "aero/PhysicsPart.h"
#include "contact/WaterJetSystem.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rcsim::platform {
class SphereCollider;
}

namespace rcsim {

class PhysicsProp;
class UniversalWheel;

class PhysicsWing : public pf::Cloneable<PhysicsWing, PhysicsPart> {
public:
    static constexpr float kNoPreviousStep = 999;     ///< ptOld.x before the first step
    static constexpr float kMinVelocityStep = 0.01f;  ///< s, the least step the velocity divides by

    static constexpr float kMissingWheelMesh = 0.1f;  ///< m, wcr of a wheel without a mesh
    static constexpr float kBrakeSpeed = 0.3f;        ///< m/s: slower, a closed throttle brakes the wheel
    static constexpr float kBrakeThrottle = 0.1f;     ///< throttle below which a standing wheel brakes

    /// Binds mctx (the controller on the part's root when unset) and reads the surface's parameters; called
    /// once by the assembly, after all radio parts exist.
    virtual void Init();
    /// Takes as its prop-wash source the last propeller among props named as its "thrustWashName".
    void findPropWashProps(const ControlSources& props);

    /// The start-up: water jets, then float, jointed axis or wheel rig, else the mesh's measures and the
    /// airfoil.
    void start() override;
    /// Per frame: the jets by the engine speed, the water and wheel spheres by the hull's conversion, the
    /// wheel visuals.
    void update() override;

    /// Area, half-extents and centre from the mesh of the part's own node; none leaves area 0.
    void getMeshInfo();
    /// The raycast wheel's configuration from the wheel parameters.
    void setWheelParams();
    /// Per frame: the visible wheel follows the suspension and spins with the wheel.
    void updateWheelPos();
    /// Per step instead of the air forces: suspension, friction and brake by speed and throttle.
    void updateWheelForces();
    const std::string& getBreakPartName() const { return breakPartName; }
    /// The node's name, then "-" and each ancestor's name up to the root.
    static std::string getFullName(const pf::Node& node);

    /// The coefficients every "dragsphere" ends its reading with: no prop wash, no lift, and a constant
    /// induced drag of 25 times its drag. Other types keep theirs.
    void applyDragSphereCoefs();

    /// A surface copied with its model blows with the copied propeller's wash and drives its copied jets.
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
    float modelMass = 1;   ///< kg, the model's "modelMass": scales the wheel defaults
    float wColRadius = 0;  ///< m, water collision sphere; 0: none
    pf::Vec3 wColCenter;   ///< m, part frame
    float advanced = 0;    ///< 2 enables the jointed axis
    float jointCreate = 1;
    float jointCreateAxis = 0;
    std::string jointAttachToName = "LArm";  ///< node (+ "_rot") a jointed axis goes under
    std::string thrustWashName;              ///< propeller whose wash blows over the surface
    std::string airfoilDataName = "NACA-0009";
    std::string breakPartName;
    float wheelSpring = 10;  ///< N at full compression (10 · modelMass)
    float wheelSpringCompressCoef = 0.04f;
    float wheelDamping = 1;     ///< modelMass
    float wheelBraking = 0.1f;  ///< 0.1 · modelMass; the applied brake is 100 times this, N·m
    float wheelVisualPos = 0;   ///< m, rest height of the wheel visual in its parent
    float wheelRadiusCoef = 1;  ///< of wcr
    float wheelSuspCoef = 1;    ///< of wcr
    float wheelVisualRotationCoef = 1;
    float wheelVisualSuspCoef = 1;
    float wheelSuspParent = 0;  ///< 1: the suspension moves the node three levels above the mesh
    std::int32_t waterJet = 0;  ///< number of water jets
    WaterJetSystem jets;        ///< built at start-up when waterJet is above 0, re-tuned each frame
    pf::Vec3 wFloatPos;         ///< m, float box centre, part frame
    pf::Vec3 wFloatRot;         ///< degrees, the part node's local Euler angles
    pf::Vec3 wFloatScale = pf::Vec3::one();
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
    bool isAxis = false;
    float lY = 0, hY = 0;  ///< m, vertical extents: zero after measuring (the thickness is ignored)

    // --- wheel rig and collision spheres (start-up) --------------------------------------------
    pf::Handle<pf::Node> wheel;     ///< the wheel's mesh node
    float wcr = kMissingWheelMesh;  ///< m, the wheel mesh's largest half-extent
    pf::Handle<pf::Node> wgo;       ///< the wheel rig node (part node name + "-col")
    pf::Handle<UniversalWheel> uw;
    pf::Handle<pf::SphereCollider> wheelSphereCollider;
    pf::Handle<pf::SphereCollider> waterSpereCol;
    float ySave = 0;  ///< m, rest local height of wgo
    float wrot = 0;   ///< degrees, visual wheel angle
    Airfoil af;
    /// The propeller whose wash blows over the surface; null: none.
    pf::Handle<PhysicsProp> thrustWash;
    /// World m/s: the wash of thrustWash, read from it each step while it is bound.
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
    void readParameters(const ParamsRecord& record);
    void readFloatKeys(const ParamsRecord& record);
    void startJets(const ParamsRecord& record);
    void setUpFloat();
    void setUpJointedAxis();
    void buildWheelRig(pf::Node& target);
    void chooseAirfoil();
    float throttlePosition() const;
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

    pf::Vec3 liftDirection_{0, 1, 0};       ///< part frame, unit: kept through near-0 and near-90 angles
    bool reportedNonFinite_ = false;
};

}  // namespace rcsim
