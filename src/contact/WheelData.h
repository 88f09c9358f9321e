#pragma once
// One corner of a stock car: the stock-model controller makes four and calls
// init() once. The rig puts a raycast wheel on the template's "<name>Col"
// node, lets it push the small sprung body "<name>Spring" that a configurable
// joint ties to the car, and each frame places the visible wheel "<name>" and
// its arm "<name>Arm". Parameters come from the model's catalogue item, keys
// prefixed by pname; they are read once in init() into typed fields.
//
// init() returns 0, or a negative code: -1 no "<name>Col" node, -2 no visible
// wheel, -100 no rigid body at the root, -3 no arm. Without a sprung body the
// raycast wheel acts on the car's own body; a sprung body without a joint keeps
// its template settings.

#include "core/GameItem.h"

#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <string>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class ConfigurableJoint;
class Engine;
class Node;
class RigidBody;
}  // namespace platform

class UniversalWheel;

class WheelData {
public:
    static constexpr int kNoCollider = -1;
    static constexpr int kNoWheel = -2;
    static constexpr int kNoArm = -3;
    static constexpr int kNoBody = -100;

    std::string name;   ///< the visible wheel's object name
    std::string pname;  ///< prefix of the wheel's keys
    std::shared_ptr<GameItem> myGA;
    float suspensionDistance = 0.01f;  ///< not used
    pf::Handle<pf::Node> wheel;
    pf::Handle<pf::Node> arm;
    bool leftSide = false;
    pf::Handle<pf::Node> springGO;
    pf::Handle<pf::ConfigurableJoint> springJT;
    float wheelTravelCoef = 1.0f;
    float wheelRotationCoef = 1.0f;
    float armLength = 0.15f;      ///< m
    float adjArmTravel = -0.05f;  ///< m
    float adjArmRot = -10.0f;     ///< degrees
    float scaleArmRot = 1.0f;
    float adjArmVert = -0.05f;  ///< m, the arm's local height
    float wheelRadius = 0.1f;   ///< m
    pf::Handle<UniversalWheel> uw;
    float modelMass = 1.0f;  ///< kg
    float wheelSpring = 0.0f;
    float wheelDamp = 0.0f;
    float ffc = 0.0f, fsc = 0.0f, sfc = 0.0f, ssc = 0.0f;
    pf::Handle<pf::Node> uwObject;
    float steer = 0.0f;  ///< degrees
    pf::RaycastHit hit;  ///< the visual ray's last hit
    float wrot = 0.0f;   ///< degrees, 0..360
    float tork = 0.0f;   ///< N·m

    /// engine must outlive the rig. The rig's nodes are searched below modelRoot when one is given (so
    /// two cars in one scene never take each other's wheels), else in the whole scene.
    WheelData(pf::Engine& engine, std::string name, std::string pname, std::shared_ptr<GameItem> myGA,
              pf::Node* modelRoot = nullptr);

    pf::Node* getWheel() const;
    UniversalWheel* getCol() const;

    /// Builds the rig; 0 or a negative code (see the file comment).
    float init();
    /// Places the visible wheel and arm; once a frame.
    void UpdateWheel();
    /// degrees; turns the raycast wheel's node.
    void setSteerAngle(float angle);
    /// pedal 0..1, speeds in m/s, torque in N·m; once a physics step.
    void setTargetSpeed(float pedal, float maxSpeed, float deltaSpd, float maxTork, float groundSpeed);
    void setMotorTorque(float torque);

private:
    float key(const char* suffix, float def, int index = 0) const;
    float itemKey(const char* key, float def) const;
    void setUpRaycastWheel(pf::Node& colNode, pf::RigidBody& carBody);
    void setUpJoint(pf::RigidBody& springBody);
    void placeArm(pf::Node& armNode, float travel, float suspension);
    pf::Node* findNode(const std::string& nodeName) const;

    pf::Engine* engine_;
    pf::Handle<pf::Node> modelRoot_;  ///< where the rig's nodes are searched; none: the whole scene
};

}  // namespace rcsim
