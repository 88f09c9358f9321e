#pragma once
// The propeller of a stock model: turns one stick axis into a thrust force at
// the propeller node, applied to the body of the stock model controller
// (ModelContext) on the top node of its tree. The thrust falls off with the
// propeller's own axial speed and turns into a brake beyond a
// throttle-dependent speed; on a boat it fades out over the first 0.1 m the
// force point rises above the water. It sets the controller's engine speed
// (0..1) and the propeller's height, pitches and mutes the controller's engine
// sound, and can damp the body's rotation. The older lifting surfaces read
// its thrust for their prop wash.
//
// Water: it counts the water volumes it is in through the volumes' enter and
// exit messages (sent up from any collider at or below its node) and keeps
// the surface height met at the last entry until the last one is left.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <any>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class RigidBody;
}

class Context;
class ModelContext;

class Propeller1 : public pf::Cloneable<Propeller1> {
public:
    static constexpr float kWaterClearRise = 0.1f;  ///< m above the water at which a boat's thrust is gone
    static constexpr float kOutOfWater = -1000;     ///< water level once the last volume is left
    static constexpr float kMutedRpm = 0.05f;       ///< engine speed at or below which the sound is muted

    pf::Handle<Context> ctx;
    pf::Handle<ModelContext> mctx;  ///< the stock controller on the top node of this tree
    int channel = 3;                ///< stick axis that drives the propeller (3 = throttle)
    bool reverse = false;           ///< negates the stick value
    pf::Vec3 liftVect{0, 1, 0};     ///< thrust axis in the node's axes; its length scales the force
    float optSpeed = 10;            ///< m/s of axial speed of best thrust
    float maxSpeed = 25;            ///< m/s of axial speed at which the thrust reaches 0
    float optSpeed1 = 10;           ///< optSpeed times the throttle factor of this step
    float maxSpeed1 = 20;           ///< maxSpeed times the throttle factor of this step
    float thrustZero = 6;           ///< thrust factor at axial speed 0
    float thrustOpt = 9.8f;         ///< thrust factor at optSpeed
    float pitchCoefMax = 1.2f;      ///< sound pitch per unit of engine speed
    float pitchCoefMin = 0.9f;      ///< sound pitch at engine speed 0
    float thrust = 0;               ///< thrust factor of this step; negative while braking
    float f = 0;                    ///< throttle factor of this step, 0..1
    pf::Vec3 localLiftVect;         ///< N, force of this step in node axes
    pf::Vec3 worldLiftVect;         ///< N, world axes: the thrust force applied this step
    pf::Vec3 localLiftPos;          ///< m, force point in node axes
    pf::Vec3 worldLiftPos;          ///< m, force point in world coordinates
    pf::Vec3 localLiftVect1, worldLiftVect1, localLiftPos1, worldLiftPos1;  ///< last damping force and point
    pf::Vec3 vRot;            ///< rad/s, the body's angular velocity in body axes
    float propDampCoef = 0;   ///< rotation damping strength; 0 switches damping off
    float propWashCoef = 1;   ///< prop-wash factor
    float waterFlag = 0;      ///< 1 while in a water volume
    float waterLevel = 0;     ///< m, water surface at the propeller; kOutOfWater after the last volume
    int waterCount = 0;       ///< water volumes the propeller is in
    int i = 0;                ///< step counter
    pf::Vec3 speedVect;       ///< m/s, the body's velocity (world)
    pf::Vec3 localSpeedVect;  ///< m/s, the same in node axes
    float speedMS = 0;        ///< m/s, its length
    float speedY = 0;         ///< m/s, axial speed used for the thrust curve
    float zRotDampCoef = 0, yRotDampCoef = 0, xRotDampCoef = 0;  ///< damping per body axis

    /// x limited to a..b, mapped linearly from fx1 at a to fx2 at b; 0 when b is not above a.
    static float linValue(float a, float b, float fx1, float fx2, float x);
    /// Thrust curve at axial speed x: thrustZero at 0, thrustOpt at optSpeed, 0 from maxSpeed on.
    float thrustCurve(float x) const;

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void enterWater(const std::any& argument);
    void exitWater();
    void driveSound(const ModelContext& model) const;
    void dampRotation(pf::RigidBody& body, float rpm);
    void pushAt(pf::RigidBody& body, const pf::Vec3& localForce, const pf::Vec3& localPoint);
};

}  // namespace rcsim
