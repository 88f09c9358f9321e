#pragma once
// The simple flight model of a stock helicopter (a ready-made scene object,
// not assembled from model files). No rotor aerodynamics and no radio chain:
// each physics step it reads the four stick axes of the input hub, tilts a
// virtual main-rotor disc and tail-rotor direction with first-order damping,
// and puts one thrust force, three torques and a linear drag on the model's
// body. It also spins and fades the rotor meshes, fires a projectile on
// request (the context's fire request or the fire axis) and crashes the model
// when a main rotor touches the floor, or touches anything while the
// context's crash test is on.
//
// Body axes: +y up; +x is where the elevator tilts the disc and where the
// projectile leaves; z sideways. Tuning comes from the fields below,
// overridden per model by the catalogue item's keys at the skill level.
// Item values that are not finite are refused, and so is a pitchThrustSpd
// that is not positive (the step divides by it), each with a log line.
//
// The model's use time is counted by the stock model controller on the top
// node; a helicopter without one counts it itself. Sinking below the
// context's ground level crashes the model and is logged once per sinking.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <string_view>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class RigidBody;
}

class Context;
class Controller;
class GameItem;

class HeliController : public pf::Cloneable<HeliController> {
public:
    static constexpr float kGravity = 9.81f;         ///< m/s², thrust per unit of collective and coefficient
    static constexpr float kTailTiltLimit = 20;      ///< degrees, largest tilt of the tail direction
    static constexpr float kSpinPerStep = 23.0776f;  ///< rad/s of rotor spin, times the step
    static constexpr float kDefaultStep = 0.016f;    ///< s, taken for a physics step of 0

    pf::Handle<Context> ctx;
    pf::Handle<Controller> ctl;  ///< the input hub, refreshed from ctx each step
    pf::Handle<pf::Node> heliObj;
    pf::Handle<pf::RigidBody> heliBody;
    pf::Vec3 heliPos;  ///< m, the node's local position this step
    pf::Vec3 vForce;   ///< N, last thrust (body axes)
    pf::Vec3 hForce;   ///< N·m, last cyclic torque about z (body axes)
    pf::Vec3 rForce;   ///< N·m, last tail torque (body axes)

    pf::Handle<pf::Node> transMainRot1, transMainRot2, transTailRot1;
    pf::Handle<pf::Node> rotorBlades1, rotorDisk1, rotorHead1, tailDisk1, tailBlades1;
    pf::Handle<pf::Node> rotorBlades2, rotorDisk2, rotorHead2, tailDisk2, tailBlades2;

    float cyclicCoef = 1;            ///< cyclic authority
    float tailCoef = 6;              ///< tail authority
    float thrustCoef = 2;            ///< collective authority
    float pitchCoefAudio = 1;        ///< engine sound pitch factor
    float pitchCoefThrust = 2.1f;    ///< extra thrust from vertical speed
    float pitchThrustSpd = 10;       ///< m/s of vertical speed at which that extra thrust saturates
    float cyclicMix = 0.2f;          ///< thrust change per unit of cyclic stick (-0.1 from start)
    float transLiftCoef = 2.2f;      ///< translational lift at full effect (0.3 from start)
    float transLiftSpeed = 5;        ///< m/s of horizontal speed of full translational lift
    float flybarTiltAngle = 30;      ///< degrees, largest tilt of the disc from its rest direction
    float coningCoef = 1;            ///< self-levelling torque factor
    float fixedPithFlag = 0;         ///< 0 collective pitch; 1 fixed pitch, thrust follows the throttle
    float cyclicDampCoef = 10;       ///< 1/s, return rate of the disc
    float tailDampCoef = 6;          ///< 1/s, return rate of the tail direction
    float pTemp1 = 1;                ///< extra-thrust term of this step
    float mix = 0;                   ///< cyclic mix of this step
    pf::Vec3 oldPos{999, 0, 0};      ///< m, position of the previous step; x 999: none yet
    pf::Vec3 speedVect;              ///< m/s, relative air (the velocity reversed, less the wind), then body axes
    float speed = 0;                 ///< m/s, length of speedVect in body axes
    float transLift = 0;             ///< translational lift of this step
    pf::Vec3 mainDir{0, 1, 0};       ///< main-rotor disc direction (world)
    pf::Vec3 tailDir{1, 0, 0};       ///< tail-rotor direction (world)
    pf::Vec3 mainDirParam{0, 1, 0};  ///< rest direction of the disc (body axes)
    pf::Vec3 tailDirParam{1, 0, 0};  ///< rest direction of the tail (body axes)
    pf::Vec3 speedVectHor;           ///< horizontal part of speedVect
    float thrust = 0;                ///< N, thrust of this step
    pf::Handle<pf::Node> rocket;     ///< projectile template; none: nothing is fired
    pf::Vec3 worldDragVect;          ///< N, drag force (world)
    pf::Vec3 worldDragPos;           ///< m, its point (world)
    pf::Vec3 localDragPos;           ///< m, drag point (body axes)
    float dragCoef = 1;              ///< drag factor
    float airSpeed = 0;              ///< m/s, length of the relative air vector
    float groundSpeed = 0;           ///< m/s, length of the ground speed vector

    /// Reads the item's tuning keys at the current skill level (none: nothing).
    void setParams(GameItem* gi);
    /// Every material with a shader at or below this node takes the shader registered under its name again.
    void renderFix();
    /// Puts node and everything below it on layer.
    static void setColLayer(pf::Node& node, int layer);
    /// Alpha of the "_Color" of every drawn direct child of node becomes t (node none: nothing).
    static void setTransp(pf::Node* node, float t);
    /// A copy of rocket leaves the node at (15, 2, 0) m/s in the node's axes.
    void fire();

    void start() override;
    void fixedUpdate() override;
    void onCollisionStay(const pf::Collision& collision) override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    struct Sticks {
        float aileron = 0, elevator = 0, collective = 0, rudder = 0, fire = 0;
    };

    void findNodes();
    void reloadParams(Context& context, GameItem& item);
    void countUse(Context& context, float dt);
    void checkUnderWater(Context& context);
    /// Relative air vector, drag, translational lift and sink term from the node's motion.
    void measureAir(Context& context, float dt);
    /// Tilts the disc and the tail from the sticks; gives the disc's x, z and the tail's z in body axes.
    void steerDisc(const Sticks& sticks, float dt, float& mx, float& mz, float& tz);
    float thrustOf(float thr, float& p) const;
    void applyForces(float mx, float mz, float tz, const pf::Vec3& upL);
    void spinRotors(float angle);
    void fadeRotors(float thr, bool alive);
    void setRotorLook(float blades, float heads, float discs, float tailDiscs, float tailBlades);
    /// The context's fire request, then the fire axis at exactly 1 (reset to 0): each fires once.
    void serveFire(Context& context, Controller& hub, float fireAxis);
    /// An item value at index replaces field when it is set and finite (and positive when positive is asked).
    static void readParam(GameItem& gi, std::string_view key, int index, float& field, bool positive = false);

    bool underWater_ = false;  ///< below the ground level since the last log line
};

}  // namespace rcsim
