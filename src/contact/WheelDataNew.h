#pragma once
// One corner of a car built from model files: the car controller makes four
// and calls init() at its first physics step. The rig binds the raycast wheel
// that the model's wheel part made, configures it once from the car section's
// keys of this wheel (prefix pname), then steers it, runs a speed controller
// on it each step and follows the convertible-gear channels each frame.
//
// Binding, below the model's "body" node (recursive search by name):
//   <name>       the visible wheel node
//   <name>-col   the node carrying the UniversalWheel (the wheel part names its
//                rig node after the part's node, so <name> is that node's name)
//   <name>-sph   optional: a node that follows the suspension
//
// init() returns 0, or a negative code: kNoBodyOrWheel (-14) no "body" node or
// no visible wheel, kNoCollider (-21) no "-col" node, kNoRaycastWheel (-20) no
// UniversalWheel on it. The rig owns nothing: the nodes belong to the model.

#include "platform/scene/Handle.h"

#include <string>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class HandleRemap;
class Node;
}  // namespace platform

class ModelControl;
class ParamsRecord;
class UniversalWheel;

class WheelDataNew {
public:
    static constexpr float kNoBodyOrWheel = -14;
    static constexpr float kNoCollider = -21;
    static constexpr float kNoRaycastWheel = -20;
    static constexpr float kNoSceneObject = -2;     ///< a node without scene object; cannot happen here
    static constexpr float kDefaultDeltaSpeed = 5;  ///< m/s, the speed window used for a window of 0 or less

    pf::Handle<ModelControl> mctx;
    std::string name;                  ///< the visible wheel node's name
    std::string pname;                 ///< prefix of the wheel's keys
    ParamsRecord* pr = nullptr;        ///< the car section; owned by the model's parameters
    float suspensionDistance = 0.01f;  ///< m, full travel as set up
    pf::Handle<pf::Node> wheel;
    bool leftSide = false;
    float wheelTravelCoef = 1.0f;    ///< read, no effect
    float wheelRotationCoef = 1.0f;  ///< read, no effect
    float restCoef = 0.1f;           ///< tyre-coefficient factor while the wheel turns slower than 1 m/s
    float wheelRadius = 0.1f;        ///< m
    pf::Handle<UniversalWheel> uw;
    float modelMass = 1.0f;  ///< kg
    float wheelSpring = 0.0f;
    float wheelDamp = 0.0f;
    float ffc = 0.0f, fsc = 0.0f, sfc = 0.0f, ssc = 0.0f;
    pf::Handle<pf::Node> uwObject;  ///< "<name>-col"
    pf::Handle<pf::Node> spObject;  ///< "<name>-sph", may be unset
    float steer = 0.0f;             ///< degrees
    float tork = 0.0f;              ///< N·m

    WheelDataNew(bool leftSide, std::string name, std::string pname, ModelControl* mctx, ParamsRecord* pr, float mass);

    pf::Node* getWheel() const;
    UniversalWheel* getCol() const;

    /// Binds and configures the raycast wheel; 0 or a negative code (see the file comment).
    float init();
    /// degrees; turns the "-col" node about its vertical axis.
    void setSteerAngle(float angle);
    void setMotorTorque(float torque);
    /// Once a frame: suspension travel and friction and suspension switches from the car channels.
    void UpdateWheel();
    /// Once a physics step: drive and brake towards pedal × maxSpeed (pedal 0..1, m/s, N·m).
    void setTargetSpeed(float pedal, float maxSpeed, float deltaSpd, float maxTork, float groundSpeed);

    void remapHandles(pf::HandleRemap& remap);

private:
    float key(const char* suffix, float def, int index = 0) const;
    void configure(UniversalWheel& raycastWheel, pf::Node& colNode);
    float carChannel(int offset) const;
};

}  // namespace rcsim
