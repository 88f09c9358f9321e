#pragma once
// A propeller or boat screw of a model (section type "propeller"): thrust and
// torque from its drive's speed and its blade pitch, acting on the model's
// body; the propeller with "controlSound" 1 gives the model its engine speed.
// Also the base of the tail and main rotors.
//
// The node's local +y is the thrust axis. Each physics step: water factor,
// inputs, pitch, speed through the air (wind included; zero on the first
// step, marked by ptOld.x = 999), rotation speed from the drive, blade-element
// thrust and torque with translational lift, ground effect and coning, the
// torque reaction as a couple about the thrust axis, the stabilisation damping
// and the gyroscopic forces. Every force goes on at a world point: a torque is
// a pair of equal and opposite forces. A dummy (a "_rot" node only in the body
// tree) applies nothing.
//
// Guards: a step of no length, a non-finite drive speed and any non-finite
// force are skipped (each logged once); divisions by parameters that a file
// can zero are guarded.

#include "aero/Airfoil.h"
#include "aero/PhysicsPart.h"

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <string>

namespace rcsim::platform {
class Node;
class RigidBody;
}

namespace rcsim {

class GearBoxInterface;

/// A link to a part of the same model (owned by the model controller, which outlives the link). A copy
/// starts unlinked: a copied model is assembled and linked again.
template <class T>
class PartLink {
public:
    PartLink() = default;
    PartLink(const PartLink& /*other*/) {}
    PartLink& operator=(const PartLink& /*other*/) {
        part_ = nullptr;
        return *this;
    }
    T* get() const { return part_; }
    void set(T* part) { part_ = part; }
    explicit operator bool() const { return part_ != nullptr; }

private:
    T* part_ = nullptr;
};

class PhysicsProp : public pf::Cloneable<PhysicsProp, PhysicsPart> {
public:
    /// Full speed of a gyroscopic rate, degrees per second.
    static constexpr float kGyroDegSecLimit = 10000;

    PhysicsProp();
    PhysicsProp(std::string type, std::string name);

    /// Reads the part's parameters and loads its airfoil; called once by the assembly, after all radio
    /// parts exist.
    virtual void Init();
    /// Binds the motors named by the first "inputMotorName" value (main drive) and the second (a
    /// convertible model's plane-mode drive). The last match wins; none binds nothing.
    virtual void findGearBoxPart(const ControlSources& motors);
    /// Binds its aileron and elevator inputs by name and type; the last match over all calls wins.
    virtual void findControllingPart(const ControlSources& parts);

    /// Marks a dummy again from its record before the first frame.
    void start() override;
    /// The per-frame work with the frame's time (frameStep).
    void update() override;

    /// The factor on the stabilisation damping, never below 0.
    void setPropDampingAdjustment(float f);

    const pf::Vec3& getWorldPropWashVect() const { return propWashVect; }
    const pf::Vec3& getPropSpeedVect() const { return worldSpeedVect; }
    float getPropPosition() const { return propPosition; }
    const std::string& getBreakPartName() const { return breakPartName; }
    /// The engine share of the model's current form for this part's transformType; 1 for a model that
    /// cannot change shape.
    float getTransEngineCoef() const;

    /// k × mass (lb → kg) × r² with r the radius of a diameter in inches.
    static float computeMI(float k, float mass, float diam);
    /// Rotational energy in joules at rpm.
    static float computeEnergyJ1(float k, float mass, float diam, float rpm);
    /// Each not-a-number component becomes 0.
    static pf::Vec3 checkNum(const pf::Vec3& v);

    // --- parameters --------------------------------------------------------------------------
    float waterDist = 0;  ///< m, boat screw depth of full effect; 0 or less: a boat screw gives nothing
    float waterCoef = 100;
    float inputAileChanel = 1;
    std::string inputAileName = "none";
    std::string inputAileType = "none";
    float inputElevChanel = 1;
    std::string inputElevName = "none";
    std::string inputElevType = "none";
    std::string airfoilDataName = "NACA-0009";
    std::string breakPartName;
    float controlSound = 1;
    float groundDistanceCoef = 1;  ///< propeller radii; 0 switches ground effect off
    float groundLiftCoef = 1.3f;
    float groundDisturbanceCoef = 0;
    float inputMotorDriveshaftNumber = 1;
    std::string inputMotorName = "none";
    std::string inputMotorName1;  ///< plane-mode motor of a convertible model; empty: none
    std::string inputMotorType = "none";
    float propAccelerationRPMStart = 500;
    float propAccelerationRotSec = 500;  ///< rpm per second
    float propAccelerationTorqCoef = 0;
    float propConningCoef = 0;
    float propConningDragCoef = 0;
    float propDiamInch = 12;
    float propDirection = 0;  ///< 1 one way, anything else the other
    float propDragAdjustment = 1;
    float propInducedDragAdjustment = 1;
    float propLiftAdjustment = 1;
    float propMass = 0.01f;  ///< lb
    float propMaxRPM = 6000;
    float propPitchDegree = 6;
    float propPitchDegreeMax = 16;
    float propPitchDegreeMin = -16;
    float propPitchInch = 6;  ///< recomputed every step
    float propStepInch = -1;  ///< above 0: a fixed pitch in inches
    float propPrecessionForce = 0.2f;
    float propTorqCoef = 1;
    float propVer = 0;
    float propTorqMaxSpeed = 0;  ///< m/s; above 0 the torque reaction fades out by this axial speed
    float propWindmillAdjustment = 1;
    std::string renderGroupName = "none";
    float renderStyle = 0;
    float translationalMaxSpeedMs = 10;
    float translationalThrustCoef = 0;

    // --- stabilisation damping ---------------------------------------------------------------
    float propDampCoef = 1;
    float propDampCoef1 = 1;  ///< within 0 .. propDampCoef
    float xRotDampCoef = 1;
    float yRotDampCoef = 1;
    float zRotDampCoef = 1;
    float dampSpeedMS = -1;
    float dampRotDegSec = -1;
    float dampRotRS = -1;
    float dampVertDeg = -1;
    float propDampAdjustmentCoef = 1;

    // --- links -------------------------------------------------------------------------------
    PartLink<GearBoxInterface> controllingPartGearBox;   ///< the drive in use
    PartLink<GearBoxInterface> controllingPartGearBox0;  ///< main drive
    PartLink<GearBoxInterface> controllingPartGearBox1;  ///< plane-mode drive
    PartLink<ControlDataInterface> controllingPartAile;
    PartLink<ControlDataInterface> controllingPartElev;

    // --- state -------------------------------------------------------------------------------
    float ailControl = 0;  ///< the negated aileron channel value
    float elevControl = 0;
    float propRPM = 0;
    float propRPM1 = 0;  ///< a drone engine's speed before the engine share
    float propMI = 0;    ///< kg·m²
    float propTorque = 0;
    float propTorqueV1 = 0;
    float propMountTorque = 0;
    float propThrust = 0;  ///< N
    float propHP = 0;
    float propWashSpeedMs = 0;
    float frontalSpeedMs = 0;
    float zeroPropPitch = 0;
    float zeroPropPitchDeg = 0;
    float relativePropPitch = 0;
    float relativePropPitchDegree = 0;
    float propPosition = 0;  ///< blade angle, radians, 0..2π
    float propEnergy = 0;    ///< J
    float avgD = 0;
    float oldPropRPM = 0;
    float waterCoef1 = 1;
    float fdt = 0;  ///< s, this step's length
    Airfoil af;
    bool isDummy = false;
    pf::Vec3 pt;
    pf::Vec3 ptOld{999, 0, 0};
    pf::Vec3 windVect;
    pf::Vec3 worldSpeedVect;
    pf::Vec3 localSpeedVect;
    pf::Vec3 localSpeedVectNorm;
    pf::Vec3 propWashVect;

    // --- visuals (per frame) -----------------------------------------------------------------
    float rpm = 0;                      ///< speed as a fraction of propMaxRPM, 0..1
    float rotDeg = 0;                   ///< visual blade angle, degrees, 0..360
    float legacyPropName = 0;           ///< visual group of renderGroupName (1 "Prop" .. 8 "rotor1"); 0 for any other
    pf::Handle<pf::Node> propTg;        ///< renderGroupName + "_rot", the turning node
    pf::Handle<pf::Node> propBladesTg;  ///< the blades
    pf::Handle<pf::Node> propHeadTg;    ///< the hub
    pf::Handle<pf::Node> propDiskTg;    ///< the blur disc
    /// The visual group number and the visual nodes below the model's "body" node; called by Init.
    void bindVisuals();
    /// Binds the four visual nodes found below tr by name (depth first; a later match replaces an earlier).
    void initPropRenderer(pf::Node* tr);
    /// One frame of frameTime s: drive choice, colliders, engine speed and throttle for the model, turning,
    /// parking and the blade and disc fading.
    void frameStep(float frameTime);
    /// A convertible model's colliders of go's tree follow the model's shape; nothing otherwise.
    void updateTransColliders(pf::Node* go);
    /// The collider of go and every collider below it on or off.
    static void enableColliders(pf::Node* go, bool en);
    /// Fades the tree of every direct child of tr with v (0 opaque, 1 invisible); opaque materials stay.
    void setTransp(pf::Node* tr, float v);
    void remapHandles(pf::HandleRemap& remap) override;

protected:
    void physicsStep(float dt) override;

    virtual void computeSpeeds();
    virtual float adjustAccelerationPropTorque(float t);
    /// The rotor torque hook; the identity here.
    virtual float adjustPropTorque(float t) { return t; }
    virtual void applyThrustForce();
    virtual float computeGroundEffectAtPos(const pf::Vec3& p, float thrust);
    virtual pf::Vec3 computeConningAtPos(const pf::Vec3& p);
    virtual void applyTorqForce();
    virtual void applyGyroPrecForces(float degSecLimit, float gyroForceMax);
    virtual void applyStabForces();
    virtual void applyGyroStabForces(float degSecLimit, float gyroForceMax);

    /// Reads the damping keys for a propeller or main rotor; any other type gets no damping.
    void readDampingKeys();
    /// Applies a force given in this node's axes at a point of this node.
    void addNodeForce(const pf::Vec3& localForce, const pf::Vec3& localPoint);
    /// Applies a world force at a world point when both are finite (else skips it, logged once).
    void addWorldForce(const pf::Vec3& force, const pf::Vec3& point);
    pf::RigidBody* rigidBody() const;
    /// Angle in degrees between world up seen in this node's axes and the node's +y.
    float tiltDegrees() const;

private:
    void computeWaterFactor();
    void readInputs();
    void computePropRPM();
    void applyGyroForces();
    void logStep() const;
    /// Logs "PhysicsProp: <name> <what>" the first time only (no text is built after that).
    void logOnce(bool& logged, const char* what) const;

    bool loggedBadStep_ = false;
    bool loggedBadRpm_ = false;
    bool loggedBadForce_ = false;
};

}  // namespace rcsim
