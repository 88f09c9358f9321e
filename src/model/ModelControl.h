#pragma once
// The executive of a model built from model files: a component on the model's
// root node "Model". It owns the parsed parameters, the radio parts (plain
// objects stepped from here), the handles of the physical parts (components on
// the model's nodes), the breakable-part records, and the per-model values the
// parts, the play screen and the application context share.
//
// Assembly, in the order the context drives it:
//   createInstanceFromFiles   node "Model" + controller; "body", "fmodel" and "colbody" meshes
//                             of <appDataPath><modelDirName>/data/ loaded under it
//   createModelFromInstanceNew the template, overlay and own parameter lines layered and parsed
//   organizeModel              colliders, old gear, physical and radio parts, wiring, rigid body
//
// Parameter layering, when the model's first line is "$T [O]": the template
// "models/Templates/T/params" (text resource) first, then the overlay
// "models/Templates/T/O" (or, without one, the second lines the context
// found), then the model's own lines rewritten by rewriteParamLines so that an
// old-layout file keeps only its identity keys over the template. T and O are
// joined with the checked path join; a name that escapes is refused and the
// model is parsed from its own lines alone.
//
// Tree names: the root's children "body" (drawn), "fmodel" (carries the
// physical parts, never drawn) and "Colliders" (collision tree, consumed by
// the collider assembly). A rotation node "N_rot" binds the section named N.

#include "modelfiles/ModelParams.h"
#include "platform/scene/NodeTable.h"
#include "modelfiles/PartData.h"
#include "modelfiles/materialEntry.h"
#include "modelfiles/stdshaderEntry.h"

#include "model/SoundControl.h"

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {
class Cubemap;
class Mesh;
class ParticleSystem;
class Resources;
class RigidBody;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class CarControl;
class Controller;
class CreateCollider;
class ModelLoader;
class PhysicsMainRotor;
class PhysicsProp;
class PhysicsSphere;
class PhysicsTailRotor;
class PhysicsWing;
class SimGyro;
class SimMixer;
class SimMotor;
class SimPart;
class SimReceiver;
class SimServo;
class SimSwitch;
class SimTransmiter;
class Wind;

class ModelControl : public pf::Component {
public:
    // Layers.
    static constexpr int LAYER_UI = 5;               ///< the interface canvas
    static constexpr int LAYER_MODEL_COLLIDER = 12;  ///< the model's colliders
    static constexpr int LAYER_PHOTO_LANSCAPE = 14;  ///< the landscape of a default field with water
    static constexpr int LAYER_WATER_COLLIDER = 15;  ///< water volumes

    // Catalogue model kinds (mType); a model built here gets modelType + 1.
    static constexpr int M_HELI = 1;
    static constexpr int M_PLANE = 2;
    static constexpr int M_BOAT = 3;
    static constexpr int M_CAR = 4;
    static constexpr int M_TRANS = 5;  ///< convertible

    static constexpr int sChanNum = 60;  ///< transformation channels 100..159

    // Transformation codes of engine and surface parts of convertible models.
    static constexpr float TRANSFORM_UNDEF = 0;
    static constexpr float TRANSFORM_HELI_ENG = 1;
    static constexpr float TRANSFORM_PLANE_ENG = 2;
    static constexpr float TRANSFORM_BOAT_ENG = 3;
    static constexpr float TRANSFORM_CAR_ENG = 4;
    static constexpr float TRANSFORM_DRONE_ENG = 5;
    static constexpr float TRANSFORM_HELI_WING = 11;
    static constexpr float TRANSFORM_PLANE_WING = 12;
    static constexpr float TRANSFORM_BOAT_WING = 13;
    static constexpr float TRANSFORM_CAR_WING = 14;
    static constexpr float TRANSFORM_DRONE_WING = 15;

    // Values of the parameter "modelType".
    static constexpr float MODELTYPE_HELI = 0;
    static constexpr float MODELTYPE_PLANE = 1;
    static constexpr float MODELTYPE_BOAT = 2;
    static constexpr float MODELTYPE_CAR = 3;
    static constexpr float MODELTYPE_DRONE = 4;
    static constexpr float MODELTYPE_UNDEF = 99;

    // Values of "modelSubType" and "planeType".
    static constexpr float MODELSUBTYPE_PLANE = 0;
    static constexpr float MODELSUBTYPE_CAR = 1;
    static constexpr float MODELSUBTYPE_DRONE = 2;
    static constexpr float PLANETYPE_GAS = 0;
    static constexpr float PLANETYPE_ELLECTRIC = 1;

    // Mode bits of modelTransState.
    static constexpr float T_STATE_HELI = 1;
    static constexpr float T_STATE_PLANE = 2;
    static constexpr float T_STATE_BOAT = 4;
    static constexpr float T_STATE_CAR = 8;
    static constexpr float T_STATE_DRONE = 16;
    static constexpr float T_STATE_ALL = 31;

    /// Lowest "verNumber" a model file may have.
    static constexpr float kMinVerNumber = 6;

    // --- files, parameters and nodes -----------------------------------------------------------
    std::string appDataPath;         ///< folder of the model folders, ending in "/"
    std::string modelDirName;        ///< the model's folder name
    ModelParams mParams;             ///< the parsed parameter files
    ParamsRecord* pr = nullptr;      ///< the main section ("params", "params"); owned by mParams
    float verNumber = 0;             ///< "verNumber" of the main section
    pf::Handle<pf::Node> model;      ///< the model's root node
    pf::Handle<pf::Node> bodyObj;    ///< the root's "body" child
    pf::Handle<pf::Node> fmodelObj;  ///< the root's "fmodel" child
    int colliderMode = 3;            ///< 3 with a collision mesh file, 0 when the body is used for collisions
    std::unordered_map<std::string, std::shared_ptr<pf::Mesh>> colMeshes;  ///< mode 0: collision meshes by key
    std::unordered_map<std::string, pf::Handle<pf::Node>> colObjects;      ///< modes 1-4: collision nodes by key
    int mType = 0;  ///< catalogue kind (modelType + 1), set by the context
    float modelType = MODELTYPE_HELI;
    float modelSubType = MODELSUBTYPE_PLANE;
    float planeType = PLANETYPE_GAS;

    // --- pushed in by the application ----------------------------------------------------------
    int curSkill = 1;                      ///< skill level, read through getSkillLevel
    std::shared_ptr<Wind> wind;            ///< the wind field; none: no wind
    int demoMode = 0;                      ///< demonstration mode flag
    pf::Handle<Controller> ctl;            ///< the input hub
    float throttleHold = 0;                ///< throttle-hold switch
    float idleUp = 0;                      ///< idle-up switch
    std::shared_ptr<pf::Cubemap> cubeMap;  ///< the field's reflection map
    float landCarFlag = 0;                 ///< 1: the current field suits cars
    float landBoatFlag = 0;                ///< 1: ... boats
    float landHeliFlag = 0;                ///< 1: ... helicopters
    float landPlaneFlag = 0;               ///< 1: ... planes

    // --- mass and aerodynamics -----------------------------------------------------------------
    pf::Handle<pf::RigidBody> body;  ///< the model's rigid body
    pf::Vec3 centerOfGravity;        ///< m, model axes: default centre of mass
    pf::Vec3 dimensions;             ///< kg·m², default inertia tensor diagonal
    float modelMass = 1;             ///< kg, default mass
    float liftCoef = 1;              ///< model-wide lift factor (twice the file's scale)
    float dragCoef = 1;              ///< model-wide drag factor (twice the file's scale)
    float inducedDragCoef = 1;       ///< model-wide induced-drag factor (twice the file's scale)
    float scaleWaterCoef = 1;        ///< model-wide water factor
    pf::Vec3 localAngularVelocity;   ///< rad/s, model axes, refreshed each physics step

    /// The root's pose and the body's motion as the radio parts read them, taken once per physics step
    /// (nothing in the radio step moves the model). Every value is finite.
    struct StepPose {
        bool hasRoot = false;    ///< the model's root node exists
        bool hasBody = false;    ///< the rigid body exists
        pf::Vec3 up{0, 1, 0};    ///< world up in model axes; with a root
        float height = 0;        ///< m, world height of the root; with a root
        pf::Vec3 velocity;       ///< m/s, world; with a body
        pf::Vec3 localVelocity;  ///< m/s, model axes; with a root and a body
    };
    /// This step's pose while the radio parts step (taken on first use), else null: outside the step a part
    /// reads the nodes itself.
    const StepPose* stepPose() const;

    // --- parts (radio parts owned here; physical parts are components on the model's nodes) ----
    template <class T>
    using RadioParts = std::optional<std::vector<std::unique_ptr<T>>>;  ///< none: no section of the type
    template <class T>
    using PhysicsParts = std::optional<std::vector<pf::Handle<T>>>;  ///< none before createArrayObjects

    RadioParts<SimTransmiter> transmiters;
    RadioParts<SimReceiver> receivers;
    RadioParts<SimServo> servos;
    RadioParts<SimGyro> gyros;
    RadioParts<SimMixer> mixers;
    RadioParts<SimSwitch> switches;
    RadioParts<SimMotor> motors;
    PhysicsParts<PhysicsProp> props;
    PhysicsParts<PhysicsWing> wings;
    PhysicsParts<PhysicsTailRotor> tailrots;
    PhysicsParts<PhysicsMainRotor> mainrots;
    PhysicsParts<PhysicsSphere> spheres;
    std::vector<pf::Handle<PhysicsProp>> propList;
    std::vector<pf::Handle<PhysicsWing>> wingList;
    std::vector<pf::Handle<PhysicsTailRotor>> tailRotList;
    std::vector<pf::Handle<PhysicsMainRotor>> mainRotList;
    std::vector<pf::Handle<PhysicsSphere>> dragSphereList;
    pf::Handle<CarControl> carControl;  ///< car controller of a model with a "control.car" section
    std::vector<PartData> pd;           ///< breakable parts
    float maxPartsCrashSpeed = 0;       ///< m/s, largest crashSpeed of pd
    bool gearLeft = true;               ///< the last old-gear pass converted a gear

    // --- convertible models --------------------------------------------------------------------
    int modelTransCapab = 0;              ///< "modelTransCapab"; 1 or more: convertible
    int modelTransState = 0;              ///< current mode bits (T_STATE_*)
    std::array<float, sChanNum> sChan{};  ///< transformation channels; channel 100 + i is sChan[i]
    int cbaseDrone = 10;
    int cbasePlane = 20;
    int cbaseHeli = 30;
    int cbaseBoat = 40;
    int cbaseCar = 0;
    float transHeliEngine = 1;
    float transPlaneEngine = 1;
    float transBoatEngine = 1;
    float transCarEngine = 1;
    float transDroneEngine = 1;
    float transHeliConv = 0;
    float transPlaneConv = 0;
    float transDroneConv = 0;
    float transGearConv = 0;
    float transHullConv = 0;
    float transBoatConv = 0;
    float transCarConv = 0;
    float transHeliSwitch = 0;
    float transPlaneSwitch = 0;
    float transBoatSwitch = 0;
    float transCarSwitch = 0;
    float transDroneSwitch = 0;
    float transGearSwitch = 0;
    float transHullSwitch = 0;
    float transWheelsDown = 0;
    float convTime1 = 6;  ///< s, helicopter
    float convTime2 = 5;  ///< s, plane
    float convTime3 = 2;  ///< s, boat
    float convTime4 = 2;  ///< s, car
    float convTime5 = 5;  ///< s, multicopter
    float convTime6 = 5;  ///< s, gear
    float convTime7 = 4;  ///< s, hull
    float convSign1 = 0;
    float convSign2 = 0;
    float convSign3 = 0;
    float convSign4 = 0;
    float convSign5 = 0;
    float convSign6 = 0;
    float convSign7 = 0;

    // --- rendering -----------------------------------------------------------------------------
    std::string defaultMaterial;        ///< replacement for opaque materials; empty after "none"
    std::string defaultTranspMaterial;  ///< replacement for transparent materials; empty after "none"
    std::string defaultMaterialSaved = "StandardMaterial1";
    std::string defaultTranspMaterialSaved = "StandardTranspMaterial1";
    bool skySet = false;
    pf::Vec3 min;          ///< m, world: lower corner of the model's extent (contains the origin)
    pf::Vec3 max;          ///< m, world: upper corner
    float boundsFlag = 0;  ///< 1 once min and max are measured
    pf::Handle<pf::Node> smoke1;
    pf::Handle<pf::ParticleSystem> smoke1System;
    float smokeFlag = -1;  ///< -1 no smoke, 0 off, 1 light, 2 heavy
    pf::Handle<pf::Node> shadow;
    float s_height = 10;  ///< m
    float s_scale = 1;
    float s_scale1 = 0;
    float s_scale2 = 0;

    // --- ground, crash and engine --------------------------------------------------------------
    float groundLevel = -1.7f;  ///< m, ground height under the model from its own probe
    float groundDistance = 0;   ///< m, the model's height above groundLevel
    bool overWater = false;     ///< the probe hit water
    pf::Handle<pf::Node> groundPlane;
    pf::Vec3 groundProj{0, -1.7f, 0};
    float modelCrashFlag = 0;  ///< 0, 1 crashed, 2 acknowledged by the play screen
    float modelCrash = 0;      ///< 0, 1 detected, 2 processed, 3 crash sound started
    float propCrash = 0;
    float mainRotorCrash = 0;
    float tailRotorCrash = 0;
    float breakAll = 0;
    float maxColSpeed = 0;  ///< m/s, largest contact speed of the last collision
    float rpm = 0;          ///< engine speed, fraction of its maximum
    float rpmSec = 0;       ///< engine speed, revolutions per second
    float curThrot = 0;     ///< throttle position of the sounding propeller's drive, 0..1
    float propWaterCoef = 0;
    float relativePropPitchDegree = 0;  ///< degrees
    float parkProp = 0;
    float parkDegree = 0;  ///< degrees

    // --- lifecycle -----------------------------------------------------------------------------
    bool notReady = true;  ///< true until organizeModel ends
    bool colLayersSet = false;

    ModelControl();
    ~ModelControl() override;
    /// A copy for a cloned scene object keeps the stored settings (collider mode, materials), not the
    /// assembled parts: it is assembled again.
    std::unique_ptr<pf::Component> clone() const override;

    // --- creation from files -------------------------------------------------------------------
    /// A root "Model" with its controller and the model's meshes; null (nothing left behind) when the
    /// model cannot be built from its files.
    static pf::Node* createInstanceFromFiles(pf::Engine& engine, const std::string& dirPath,
                                             const std::string& modelDirName);
    void setPaths(const std::string& p1, const std::string& p2);
    /// Loads "body", "fmodel" and "colbody"; 0, or -1 when the body failed and there is no collision
    /// file (nothing to collide with).
    float loadModel();

    // --- parameters ----------------------------------------------------------------------------
    /// Layers template, overlay and own lines into the controller of go; null on refusal (see the file
    /// comment and the log line).
    static ModelControl* createModelFromInstanceNew(pf::Node& go, const std::vector<std::string>* paramLines,
                                                    const std::vector<std::string>* paramLines1);
    /// The old-layout rewrite of a model's own lines over a template; none after an unexpected failure.
    static std::optional<std::vector<std::string>> rewriteParamLines(const std::vector<std::string>* plines);
    static std::optional<std::vector<std::string>> readResourceText(pf::Resources& resources, std::string_view respath);
    void rebuildRotHT();
    static void collectRotHT(pf::NodeTable& ht, const pf::Node& tr);

    // --- accessors -----------------------------------------------------------------------------
    int getSkillLevel() const;
    std::shared_ptr<Wind> getWind() const { return wind; }
    RadioParts<SimReceiver>& getReceivers() { return receivers; }
    PhysicsParts<PhysicsProp>& getProps() { return props; }

    // --- collider assembly ---------------------------------------------------------------------
    void createColliders(int colMode);
    std::unordered_map<std::string, std::shared_ptr<pf::Mesh>> collectColliderMeshes();
    void createMeshColliders();
    std::unordered_map<std::string, pf::Handle<pf::Node>> collectColliders();
    void createPrimColliders(int colMode);
    void addColliders(int colMode, CreateCollider& cc, pf::Node& t);
    void cleanupColliders();
    static bool topIsMarked(const pf::Node& node);
    static std::string makeName(const pf::Node& node);
    template <class Table>
    static std::string makeUniqueName(const Table& table, std::string name) {
        while (table.contains(name)) name += "$1";
        return name;
    }
    /// The entry under name or name + "$1" (one to nine times); removed from the table when found.
    template <class Table>
    static std::optional<typename Table::mapped_type> getObjectForName(Table* table, std::string name) {
        if (table == nullptr) return std::nullopt;
        for (int i = 0; i < 10; ++i, name += "$1") {
            const auto it = table->find(name);
            if (it == table->end()) continue;
            auto found = std::move(it->second);
            table->erase(it);
            return found;
        }
        return std::nullopt;
    }
    static void setColLayer(pf::Node& node, int layer);
    void getModelBounds(const pf::Node& node);

    // --- assembly ------------------------------------------------------------------------------
    /// Most parts of one kind (radio kind, or physical kind) a model is built with. Linking compares
    /// every part with every candidate, so a hostile file with tens of thousands of sections would stall
    /// the app; the sections beyond the cap are left out with one log line per kind.
    static constexpr std::size_t kMaxSectionsPerKind = 256;
    /// Turns the loaded, parameterised model into a working one; ends with notReady false.
    void organizeModel();
    void createOldGear();
    void createLiftsurfaces();
    /// The flight model is never drawn.
    void DisableRenderers();
    /// Parts for surface and propeller sections whose rotation node is only in the body tree.
    void createLiftsurfaces1();
    void createArrayObjects();
    void createTransmiters();
    void createReceivers();
    void createServos();
    void createGyros();
    void createMixers();
    void createSwitches();
    void createMotors();
    /// Links every part to its inputs; initialises the physical parts.
    void organizeParts();
    void createCarControl();
    /// The body's mass properties for the current mode (values read at assembly).
    void updateCenterOfMass();

    // --- running -------------------------------------------------------------------------------
    /// Start-up step: crash and transformation state cleared, colliders on their layer, car controller.
    void start() override;
    /// Physics step: mass properties, then the radio parts in the order transmitters, servos, gyros,
    /// mixers, receivers, motors, switches. A part that throws is logged once and the others still run.
    void fixedUpdate() override;
    /// Per-frame step: the sky once, then (once the hub is pushed) the hub's convertible flag, the
    /// transformation, smoke, servo visuals, sounds, ground probe, blob shadow and crash step. A failure
    /// ends this frame's step silently.
    void update() override;
    /// The blob shadow and the ground marker made at start-up are top-level nodes: they go with the model.
    void onDestroy() override;
    /// m: the position's height above the last probed ground level (no ray).
    float getGroundDistance(const pf::Vec3& position) const;
    /// Casts the ground ray below p (layers 0 and 15) and updates the ground fields.
    void updateGroundDistance(const pf::Vec3& p);
    /// The exhaust smoke from the shipped "Common/Smoke/Smoke1", stopped; none leaves smokeFlag -1.
    void loadSmoke();
    /// Start speed, size, rate and colour of the smoke from the engine speed and smokeFlag.
    void updateSmoke();
    /// The blob shadow under the last ground point, shrinking with the model's height above it.
    void placeShadow(float modelHeight);

    // --- node helpers --------------------------------------------------------------------------
    /// Depth first, node before children: the node named name in tr's subtree.
    static pf::Node* findTransform(std::string_view name, pf::Node* tr);
    /// The direct child of t named s, else the first match among the children's subtrees.
    static pf::Node* findChild(pf::Node* t, std::string_view s);
    /// Position of "_rot" at index 1 or later, none otherwise.
    static std::optional<std::size_t> rotPosition(std::string_view name);
    pf::Vec3 getModelBoundsMax();
    pf::Vec3 getModelBoundsMin();

    // --- render parts, materials, shaders and sky (ModelControlRender.cpp) ---------------------
    std::vector<materialEntry> materialList;    ///< the "material" lines, in line order
    std::vector<stdshaderEntry> stdshaderList;  ///< the "stdshader" lines, in line order
    /// Metallic switch of the body nodes named by the "renderPart" lines.
    void initRenderParts();
    /// Fills materialList from the "material" lines (the first line without object names ends them).
    void initMaterials();
    /// Fills stdshaderList from the "stdshader" lines (a missing number or name ends them).
    void initStdShaders();
    /// The first entry naming the node; null for none.
    materialEntry* getMaterialEntry(std::string_view name);
    /// The first entry naming the node or holding "*" before it (its all flag tells which); null for none.
    stdshaderEntry* getShaderEntry(std::string_view name);
    /// The material pass over go's subtree: standard materials, the entries' overrides and the cube map on
    /// reflective materials. Materials from the resources are copied, never changed.
    void setSkyBox(const std::shared_ptr<pf::Cubemap>& cm, pf::Node* go);

    // --- crash handling and breaking parts (ModelControlCrash.cpp) ------------------------------
    static constexpr int kMaxBreakParts = 100;  ///< "breakPart" lines read: numbers 0 to 99
    float f1 = 0;                               ///< 1 once the main blades have been broken off
    /// Uniform numbers in 0..1 for the speeds of broken-off parts and the second blade: the engine's
    /// seedable source (so headless runs repeat) unless a test puts its own numbers here.
    std::function<float()> crashRandom;
    float crashDraw();
    /// The records of the numbered "breakPart" lines of the main section, in line order. Without
    /// "breakPart0" nothing happens: pd stays empty and the model has no crash handling at all.
    void createBreakParts();
    /// Binds each record to the node of its name in node's subtree (depth first; the last one wins).
    void initBreakParts(pf::Node* node);
    /// Marks the records whose colliders a new collision of the model's body touches.
    void onCollisionEnter(const pf::Collision& collision) override;
    /// Crash step, last of the per-frame step: judges the hits, breaks parts off, raises the crash
    /// flags, and folds the main blades after a main rotor hit.
    void updateCrash();
    /// Breaks one part off (a rotor or propeller record only raises its flag); a failure ends it silently.
    void breakPart(PartData* record);
    /// Folds the first main blade, and the second one three times in ten.
    void breakMainBlades();
    /// A blade of an inner piece name1 and an outer piece name2 folds away on two hinges.
    void breakOneBlade(std::string_view name1, std::string_view name2);

    // --- sounds (SoundControl.cpp) -------------------------------------------------------------
    SoundControl sound;  ///< the model's sound set, driven by the per-frame step (sound.update)
    /// Configures and loads mc's sound set: load method 1 from the "wavdata" folder of the model's files,
    /// 2 from the "audio" + index nodes of its scene object; any other method has no sound.
    static void organizeSound(int loadMethod, ModelControl& mc, const std::string& dirPath,
                              const std::string& modelDirName);
    /// Mutes (m not 0) or unmutes every sound of the model.
    void muteSound(int m);

    // --- transformation of convertible models (ModelControlTransform.cpp) ----------------------
    /// Once per frame with the frame time: accepts a requested mode when every mode is retracted, ramps
    /// the progress values, writes sChan, the engine factors, the gear, hull and rotor parking state and
    /// modelTransState. With all mode switches 0 everything stays at (or returns to) 0.
    void updateTransformModel();
    /// clamp((f - f1) / (f2 - f1), 0, 1): how far f has come through the window f1..f2. A window of no
    /// width gives 1 past f1 and 0 up to it; a NaN f gives 0.
    static float toOne(float f1, float f2, float f);

private:
    static constexpr std::size_t kModeCount = 5;  ///< heli, plane, boat, car, drone
    /// Mass properties of one mode, from value group i of the main section's keys.
    struct MassGroup {
        pf::Vec3 centerOfMass;  ///< m, model axes
        float mass = 1;         ///< kg
        pf::Vec3 inertia;       ///< kg·m², diagonal
    };

    void readModelValues();
    void chooseStartMode();
    void readMaterialNames();
    void readMassProperties();
    int massModeIndex() const;
    void scanOldGear(pf::Node& node, std::vector<const pf::Node*>& handled);
    void handleOldGear(pf::Node& gear);
    void scanFlightModel(pf::Node& node);
    bool addFlightModelPart(pf::Node& carrier, const std::string& partName);
    static void disableRenderers(pf::Node& node);
    /// The section names of a kind, at most kMaxSectionsPerKind of them.
    std::optional<std::vector<std::string>> cappedComponentNames(std::string_view kind);
    void logSectionCap(std::string_view kind);
    template <class Part>
    void createRadioParts(RadioParts<Part>& parts, std::string_view kind);
    template <class Part>
    void stepRadioParts(pf::Engine& loop, RadioParts<Part>& parts, float dt);

    pf::Node* ownChild(std::string_view name) const;
    void loadBody(ModelLoader& loader, const std::string& folder, bool& failed);
    void loadFlightModel(ModelLoader& loader, const std::string& folder);
    bool loadColliders(ModelLoader& loader, const std::string& folder, bool bodyFailed);
    void adoptChild(pf::Node& child, const std::string& name);

    void collectColliderMeshes(std::unordered_map<std::string, std::shared_ptr<pf::Mesh>>& table, const pf::Node& node);
    void createMeshColliders(pf::Node& node);
    void collectColliders(std::unordered_map<std::string, pf::Handle<pf::Node>>& table, pf::Node& node);
    void createPrimColliders(int colMode, pf::Node& node);
    void walkPrimColliders(int colMode, const std::vector<pf::Node*>& children);
    void attachCollisionNode(int colMode, CreateCollider& cc, pf::Node& bodyChild, pf::Node& colNode, bool moveUnder);

    std::array<MassGroup, kModeCount> massByMode_{};
    std::vector<const SimPart*> failedParts_;  ///< radio parts whose step failure was logged
    bool steppingParts_ = false;               ///< inside fixedUpdate's radio part steps
    mutable bool stepPoseTaken_ = false;       ///< stepPose_ holds this step's pose
    mutable StepPose stepPose_;                ///< this step's pose once taken
    bool madeGroundPlane_ = false;             ///< groundPlane was created by start()
    std::vector<std::string> cappedKinds_;     ///< kinds whose section cap was logged
};

}  // namespace rcsim
