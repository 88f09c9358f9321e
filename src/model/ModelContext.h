#pragma once
// The controller of a stock model (a ready-made scene object, not assembled
// from model files), on the model's top node. Older components of the stock
// model (propellers, lifting and water surfaces, wheel renderers) find it on
// the top node of their own tree and share the values below.
//
// When it is made (inside the instantiation of the scene object) it needs the
// application context; without one it sets nothing up and starts nothing
// (the older surfaces' test rigs set body themselves). With one it clears the
// crash flag, becomes the context's modelObject, sets the physics step to
// 1 / physicsFPS, reads mass, centre of gravity and inertia for the current
// skill level from the item's parameters ("mass", "CG" and "inertiaTensor",
// one value or triple per skill level, the last serving the levels above it;
// "waterCoef"), puts them on its body, and hides its own "fmodel" sub-tree
// (the context's mobj; a "fmodel" of another model in the scene is never
// taken). Parameters that would put a number the body divides by out of range
// (a mass that is not positive, a negative inertia) are refused with a log
// line and the defaults kept.
//
// Each frame it counts the context's use time, once, with the frame time (the
// stock parts leave that to it); each physics step it marks a crash when a
// collider named "prop1" touches something, and a car (mType M_CAR) is
// driven: four wheel rigs built at the first car step (keys "LFname",
// "RFname", "LBname", "RBname" give their key prefixes), the front ones
// steered from the rudder axis with an extra angle on the inner wheel, each
// given a target speed from the throttle axis with a steering differential,
// two anti-roll bars, and an engine sound whose pitch follows the throttle.

#include "contact/WheelData.h"

#include "platform/math/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class AudioSource;
}

class Context;
class GameItem;
class UniversalWheel;
class Wind;

class ModelContext : public pf::Cloneable<ModelContext> {
public:
    static constexpr float kDefaultPhysicsFPS = 120;  ///< steps per second when content gives none usable

    // --- shared with the stock model's parts ------------------------------------------------------
    pf::Handle<Context> ctx;         ///< the application context, refreshed each frame
    pf::Handle<pf::RigidBody> body;  ///< the stock model's rigid body
    /// The wheels a WheelsRender animates, by the name of their node; never filled here.
    std::unordered_map<std::string, pf::Handle<UniversalWheel>> wheels;
    float rpm = 0;                             ///< engine speed 0..1, written by the stock propeller
    pf::Vec3 CG{-0.1f, 0, 0};                  ///< m, centre of gravity in body axes
    pf::Vec3 inertiaTensor{0.1f, 0.1f, 0.1f};  ///< kg·m², diagonal inertia
    float mass = 1;                            ///< kg
    float liftCoef = 1;                        ///< model-wide lift factor of the older surfaces
    float dragCoef = 1;                        ///< model-wide drag factor
    float inducedDragCoef = 1;                 ///< model-wide induced-drag factor
    float waterCoef = 20;                      ///< lift factor of the older water surfaces below waterLevel
    std::shared_ptr<Wind> wind;                ///< the context's wind field; none: no wind
    std::shared_ptr<GameItem> myGA;            ///< the model's catalogue item (set by the instantiation)
    float mType = 0;                           ///< catalogue kind (ModelControl::M_HELI ...), set with myGA
    float waterLevel = -100;  ///< m, water surface under the stock propeller while in water; -1000 once it left
    float propLevel = 0;      ///< m, world height of the propeller's force point
    int i = 0;                ///< frames run with a context, a hub and a moving body

    // --- car drive --------------------------------------------------------------------------------
    float carComplete = 0;  ///< 0 not built yet, 1 ready, -1..-4 the LF, LB, RF or RB rig failed (the last wins)
    std::optional<WheelData> LFWheel, LBWheel, RFWheel, RBWheel;
    float steerAngle = 45;       ///< degrees, steering lock
    float extraSteerAngle = 10;  ///< degrees more on the wheel inside the turn
    float maxTork = 100;         ///< N·m, drive torque scale (times 100 / physicsFPS at set-up)
    float maxSpeed = 20;         ///< m/s at full throttle
    float deltaSpeed = 5;        ///< m/s, speed band of the wheel speed controllers
    float steerDiff = 0.9f;      ///< steering differential
    float fRollBarForce = 15;    ///< N per unit of travel difference, front (times 100 / physicsFPS at set-up)
    float bRollBarForce = 15;    ///< the same, back
    float fDrive = 1;            ///< torque share of the front axle
    float bDrive = 1;            ///< torque share of the back axle
    float physicsFPS = kDefaultPhysicsFPS;  ///< physics steps per second
    pf::Handle<pf::Node> cgo;               ///< the node "CG" of this model, when it has one
    float pitchCoefMax = 0.6f;              ///< engine-sound pitch range
    float pitchCoefMin = 0.2f;
    float steer = 0;        ///< last rudder axis, -1..1
    float pedal = 0;        ///< last throttle axis, -1 idle .. 1
    float groundSpeed = 0;  ///< m/s, the body's last speed

    // --- accessors ------------------------------------------------------------------------------
    const std::shared_ptr<GameItem>& getMyGameItem() const { return myGA; }
    void setMyGameItem(std::shared_ptr<GameItem> ga) { myGA = std::move(ga); }
    float getMType() const { return mType; }
    void setMType(float f) { mType = f; }
    float getWaterLevel() const { return waterLevel; }
    void setWaterLevel(float f) { waterLevel = f; }
    float getPropLevel() const { return propLevel; }
    void setPropLevel(float f) { propLevel = f; }
    const std::shared_ptr<Wind>& getWind() const { return wind; }
    void setWind(std::shared_ptr<Wind> w) { wind = std::move(w); }
    float getWaterCoef() const { return waterCoef; }
    float getPhysicsFPS() const { return physicsFPS; }

    // --- operations ------------------------------------------------------------------------------
    /// "mass", "CG" and "inertiaTensor" at the current skill level and "waterCoef" from gi (none: nothing).
    void setParams(GameItem* gi);
    /// Shows (hide true) or hides (hide false) the mesh renderers of go and all below it; none: nothing.
    static void hideGO(bool hide, pf::Node* go);
    /// hideGO(hide, child) for every direct child of this node named "fmodel".
    void hideFModel(bool hide);
    /// Recomputes the bounds of the shared meshes of go and all below it.
    static void recalcBounds(pf::Node& go);
    /// Every material with a shader below this node takes the shader registered under the same name again.
    void renderFix();
    /// The car drive: the rigs and car keys (first car step), the per-frame wheel visuals and engine sound,
    /// the per-step steering, torque and anti-roll bars.
    void carInit();
    void carUpdate();
    void carFixedUpdate();
    void setTorque(float frontCoef, float backCoef);
    void antiRollBar(WheelData& WheelL, WheelData& WheelR, float AntiRoll);

    // --- engine hooks -----------------------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionStay(const pf::Collision& collision) override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// Skill level 1..3 of the context (1 without one).
    int skillIndex() const;
    void readCarKeys();
    void initRig(std::optional<WheelData>& rig, const char* name, const char* prefixKey, float failCode);

    pf::Handle<pf::Collider> ownCollider_;  ///< this node's own collider (the anti-roll bars need one)
    pf::Handle<pf::AudioSource> sound_;     ///< this node's engine sound
};

}  // namespace rcsim
