/*
 * Runs the context's per-frame housekeeping inside a real engine and checks what it leaves behind:
 * use time and ground probe, screenshots, frame rates, wind, and the settings pushed to the input
 * hub, sticks and model. The tests build their scene from small helpers, write public fields of
 * the context, then either run frames or call one step directly, and read the results back from
 * the context, the components or the files on disk. HubScene wires a hub and a model into the
 * context; its channel values are class-wide, so it clears them at both ends of its life. Scene
 * objects belong to the fixture's engine, so the fixture has to be created first and outlive them.
 */
#include "play/CloseUpCam.h"
#include "core/Context.h"
#include "radio/Controller.h"
#include "radio/ControlerData.h"
#include "core/GameItem.h"
#include "radio/Joystick.h"
#include "model/ModelControl.h"
#include "core/StartupFixture.h"
#include "aero/Wind.h"
#include "platform/input/Input.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;
using rcsim::Context;
using rcsim::Controller;
using rcsim::ModelControl;
using rcsim::test::StartupFixture;

namespace {

constexpr float kGround = -1.7f;  ///< m

/// A static box whose top is at height top (m).
pf::Node& addGround(pf::Engine& engine, const std::string& name, float top, int layer = 0, bool trigger = false) {
    // The node sits on the top face and the box hangs below it: with a height of 1 and its centre
    // at -0.5, a top of -1.7 gives a box from -2.7 to -1.7. Changing the box height means changing
    // the centre too, or the probed level shifts.
    pf::Node& node = engine.createNode(name);
    node.setLayer(layer);
    node.setPosition(pf::Vec3(0, top, 0));
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setCenter(pf::Vec3(0, -0.5f, 0));
    box.setSize(pf::Vec3(100, 1, 100));
    box.setTrigger(trigger);
    return node;
}

/// A weightless body with a small collider on the model layer, at height y (m).
pf::RigidBody& addBody(pf::Engine& engine, float y) {
    // Without gravity the body stays at the height the test chose while frames run, so expected
    // ground distances can be computed from y alone.
    pf::Node& node = engine.createNode("Model");
    node.setPosition(pf::Vec3(0, y, 0));
    auto& sphere = node.addComponent<pf::SphereCollider>();
    sphere.setRadius(0.1f);
    node.setLayer(ModelControl::LAYER_MODEL_COLLIDER);
    auto& body = node.addComponent<pf::RigidBody>();
    body.setUseGravity(false);
    return body;
}

/// Per frame, the events of the next entry.
class FrameScript : public pf::InputSource {
public:
    explicit FrameScript(std::deque<std::vector<pf::InputEvent>> frames) : frames_(std::move(frames)) {}
    std::string_view name() const override { return "frame script"; }
    // Uses up one entry per poll, so an empty entry is a frame in which nothing changes and a
    // pressed key stays held. Once the script has run out, further polls add no events.
    void poll(pf::Input& input) override {
        if (frames_.empty()) return;
        for (const pf::InputEvent& event : frames_.front()) input.apply(event);
        frames_.pop_front();
    }

private:
    std::deque<std::vector<pf::InputEvent>> frames_;
};

pf::InputEvent key(pf::InputEvent::Type type, pf::KeyCode code) {
    pf::InputEvent event;
    event.type = type;
    event.key = code;
    return event;
}

// Makes the wind step fail whenever it runs; the exception text is what the failure test looks for
// in the log.
class ThrowingWind : public rcsim::Wind {
public:
    void calcWind(float /*dt*/) override { throw std::runtime_error("wind script broken"); }
};

// --- use time and ground probe -----------------------------------------------------------------------

TEST(ContextUseTime, KindHeightAndSpeedDecideWhetherTheModelIsInUse) {
    struct Row {
        int kind;
        float height;  ///< m above the ground
        float speed;   ///< m/s
        bool inUse;
    };
    // The rows close in on the limits from both sides: helicopters between 0.5 and 1 m, planes on
    // the ground between 3 and 5 m/s, boats between 2 and 2.1 m/s. Height or speed alone is
    // enough, as the resting plane at 1.5 m shows.
    const std::vector<Row> rows = {
        {ModelControl::M_HELI, 0.5f, 3, false},  // hovering low is not flying
        {ModelControl::M_HELI, 1.0f, 0, true},
        {ModelControl::M_PLANE, 0.0f, 5, true},  // rolling on the ground faster than maxSpeed
        {ModelControl::M_PLANE, 0.0f, 3, false},
        {ModelControl::M_PLANE, 1.5f, 0, true},
        {ModelControl::M_BOAT, 0.0f, 2, false},  // exactly half of maxSpeed is not enough
        {ModelControl::M_BOAT, 0.0f, 2.1f, true},
        {ModelControl::M_CAR, 0.0f, 2.5f, true},
    };
    StartupFixture fixture;
    fixture.markStarted();
    addGround(fixture.engine(), "Ground", kGround);
    pf::RigidBody& body = addBody(fixture.engine(), 0);
    fixture.runFrames(1);
    Context& ctx = fixture.context();
    for (const Row& row : rows) {
        // Body and node are moved together, because no frame runs between rows to bring one in
        // line with the other.
        body.setPosition(pf::Vec3(0, kGround + row.height, 0));
        body.node().setPosition(pf::Vec3(0, kGround + row.height, 0));
        body.setVelocity(pf::Vec3(row.speed, 0, 0));
        ctx.mType = row.kind;
        // Starting from zero keeps the rows independent: one update adds its whole 0.5 s or
        // nothing.
        ctx.totalUseTime = 0;
        ctx.updateModelUse(0.5f, &body);
        EXPECT_FLOAT_EQ(ctx.totalUseTime, row.inUse ? 0.5f : 0.0f)
            << "kind " << row.kind << " at " << row.height << " m, " << row.speed << " m/s";
        EXPECT_NEAR(ctx.groundLevel, kGround, 1e-4f);
        // For the first row the body is at -1.7 + 0.5 = -1.2, so the probe must report level -1.7
        // and distance 0.5. Both are expected even when the model does not count as in use.
        EXPECT_NEAR(ctx.groundDistance, row.height, 1e-4f);
    }
}

TEST(ContextUseTime, TheUseTimeIsStoredFromItsFirstUseAndSavedEveryThirtySeconds) {
    StartupFixture fixture;
    fixture.markStarted();
    Context& ctx = fixture.context();
    addGround(fixture.engine(), "Ground", kGround);
    pf::RigidBody& body = addBody(fixture.engine(), 10);  // high up: a plane in flight
    fixture.runFrames(1);
    ctx.mType = ModelControl::M_PLANE;
    EXPECT_EQ(ctx.getTotalUseTime(), -1) << "nothing stored yet";

    // The -1 marker has to be replaced by 0 before time is added: -1 + 1 would give 0, while the
    // expected total is 1.
    ctx.updateModelUse(1, &body);
    EXPECT_FLOAT_EQ(ctx.totalUseTime, 1);
    // A second Preferences object on the same file shows what was really saved, not just what the
    // context holds in memory. The default of -5 tells a missing key from a stored 0.
    EXPECT_FLOAT_EQ(pf::Preferences(ctx.preferences().file()).getFloat("totalUseTime", -5), 0) << "0 stored first";
    // Thirty more one-second updates take the total from 1 to 31. Finding 31 in the file means the
    // last of these calls saved, since the total was lower before it.
    for (int second = 0; second < 30; ++second) ctx.updateModelUse(1, &body);
    EXPECT_FLOAT_EQ(pf::Preferences(ctx.preferences().file()).getFloat("totalUseTime", -5), 31);

    Context::analyticsDebug = true;
    // The capture has to exist before the update that logs the event.
    pf::LogCapture log;
    // 59.5 + 0.6 = 60.1 crosses the 60 s milestone. The total is then expected at 61, not 60.1,
    // which puts it clearly past the mark for later updates.
    ctx.totalUseTime = 59.5f;
    ctx.updateModelUse(0.6f, &body);
    EXPECT_TRUE(log.contains("*** *** *** Custom Event UseTime0 60"));
    EXPECT_FLOAT_EQ(ctx.totalUseTime, 61) << "each milestone is reported once";
}

TEST(ContextGroundProbe, TheRayFindsGroundAndWaterOnTheirLayers) {
    struct Row {
        std::string name;
        int layer;
        bool trigger;
        bool hit;
        bool overWater;
    };
    const std::vector<Row> rows = {
        {"Ground", 0, false, true, false},
        {"LakeWater", 0, false, true, true},                                // the name says water
        {"Pond", ModelControl::LAYER_WATER_COLLIDER, true, true, true},     // the layer says water
        {"water", 0, false, true, false},                                   // case-sensitive
        {"Hill", ModelControl::LAYER_PHOTO_LANSCAPE, false, false, false},  // not probed
    };
    // A new fixture per row keeps the box of one row out of the ray's way in the next.
    for (const Row& row : rows) {
        StartupFixture fixture;
        fixture.markStarted();
        Context& ctx = fixture.context();
        addGround(fixture.engine(), row.name, -2.5f, row.layer, row.trigger);
        pf::RigidBody& body = addBody(fixture.engine(), 3);
        fixture.runFrames(1);
        // These starting values match none of the expected results, so an update that writes
        // nothing is noticed. The water flag starts true, so the Hill row shows that a miss clears
        // it although level and distance are kept.
        ctx.groundLevel = -9;
        ctx.groundDistance = 123;
        ctx.overWater = true;
        ctx.updateModelUse(0.1f, &body);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ctx.overWater, row.overWater);
        if (row.hit) {
            // The body is at 3 and the box top at -2.5, hence 3 + 2.5 = 5.5 m.
            EXPECT_NEAR(ctx.groundLevel, -2.5f, 1e-4f);
            EXPECT_NEAR(ctx.groundDistance, 5.5f, 1e-4f);
        } else {
            EXPECT_EQ(ctx.groundLevel, -9) << "a miss keeps the last ground";
            EXPECT_EQ(ctx.groundDistance, 123);
        }
    }
}

TEST(ContextGroundProbe, AModelWithItsOwnProbeGivesTheGroundInstead) {
    StartupFixture fixture;
    fixture.markStarted();
    Context& ctx = fixture.context();
    addGround(fixture.engine(), "Ground", kGround);
    pf::RigidBody& body = addBody(fixture.engine(), 0.5f);
    auto& controller = body.node().addComponent<ModelControl>();
    // The numbers agree with the body's height, 0.5 - 3.5 = -3, but differ from the box in the
    // scene. The context's own ray would measure 0.5 + 1.7 = 2.2 m, so the expected 3.5 shows
    // which source was used.
    controller.groundLevel = -3;  // its own probe: the model hovers 3.5 m above that
    controller.groundDistance = 3.5f;
    ctx.model = body.node().handle();
    auto item = std::make_shared<rcsim::GameItem>();
    item->loadMethod = 1;
    ctx.modelItems = {item};
    // An index into modelItems, so the list has to hold the item by the time a frame uses it.
    ctx.curModel = 0;
    ctx.mType = ModelControl::M_HELI;
    fixture.runFrames(1);
    ctx.totalUseTime = 0;
    ctx.updateModelUse(1, &body);
    EXPECT_EQ(ctx.groundLevel, -1.7f) << "the context's own probe does not run";
    EXPECT_EQ(ctx.groundDistance, 3.5f);
    EXPECT_FLOAT_EQ(ctx.totalUseTime, 1) << "in use above the model's ground";
}

// --- screenshots -------------------------------------------------------------------------------------

TEST(ContextScreenshot, OnePicturePerPressAndNeverOverAnEarlierRunsFile) {
    using Type = pf::InputEvent::Type;
    StartupFixture fixture;
    fixture.markStarted();
    pf::Engine& engine = fixture.engine();
    // One entry per frame: K goes down in frame 1, is held through 2 and 3, released in 4, and
    // pressed again in 6.
    engine.module<pf::Input>()->addSource(
        std::make_unique<FrameScript>(std::deque<std::vector<pf::InputEvent>>{{key(Type::KeyDown, pf::KeyCode::K)},
                                                                              {},
                                                                              {},
                                                                              {key(Type::KeyUp, pf::KeyCode::K)},
                                                                              {},
                                                                              {key(Type::KeyDown, pf::KeyCode::K)},
                                                                              {}}));
    pf::Node& cameraNode = engine.createNode("Camera");
    pf::Camera& camera = cameraNode.addComponent<pf::Camera>();
    const fs::path folder = fixture.dataDir() / "Screenshots";
    fs::create_directories(folder);
    // Occupies number 1 with plain text, so a picture written over it would show up when the text
    // is read back.
    ASSERT_TRUE(pf::FileIO::writeText(folder / "Screenshot800x600_1.png", "earlier run", pf::WriteMode::CreateNew));

    std::vector<int> countAfter;
    for (int frame = 0; frame < 7; ++frame) {
        fixture.runFrames(1);
        int count = 0;
        // Counted after each frame: the earlier file plus one picture makes 2 in frame 1, and the
        // second press makes 3 in frame 6. A picture must therefore be on disk by the end of the
        // frame that took it.
        for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
        countAfter.push_back(count);
    }
    EXPECT_EQ(countAfter, (std::vector<int>{2, 2, 2, 2, 2, 3, 3})) << "held keys take no more pictures";
    EXPECT_EQ(pf::FileIO::readText(folder / "Screenshot800x600_1.png").value_or(""), "earlier run");
    for (const char* name : {"Screenshot800x600_2.png", "Screenshot800x600_3.png"}) {
        const auto bytes = pf::FileIO::readBytes(folder / name);
        ASSERT_TRUE(bytes) << name;
        // Decoding proves that the file holds a complete picture whose size matches the one in its
        // name.
        const auto picture = pf::ImageCodec::decode(*bytes);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->width(), 800);
        EXPECT_EQ(picture->height(), 600);
    }
    EXPECT_EQ(fixture->imgInd, 3);
    EXPECT_EQ(camera.targetTexture(), nullptr) << "the camera draws to the screen again";
}

// --- frame rate, wind, failures ----------------------------------------------------------------------

TEST(ContextFrameRate, AFrozenGameReadsZeroAndNeverNaN) {
    StartupFixture fixture;
    fixture.markStarted();
    pf::Engine& engine = fixture.engine();
    // With a time scale of 0 the scaled frame time is 0, so a rate worked out as frames over time
    // would become 0 / 0, which is NaN.
    engine.time().setTimeScale(0);
    for (int frame = 0; frame < 400; ++frame) engine.runFrame(1.0f / 60);
    EXPECT_FALSE(std::isnan(fixture->fps));
    EXPECT_FALSE(std::isnan(fixture->fps1));
    EXPECT_EQ(fixture->fps, 0);
    EXPECT_EQ(fixture->fps1, 0);
    engine.time().setTimeScale(1);
    // The same context carries on, now for 400 / 60, about 6.7 s of game time. Both rates must
    // come back to 60, so nothing from the frozen stretch may linger in them.
    for (int frame = 0; frame < 400; ++frame) engine.runFrame(1.0f / 60);
    EXPECT_NEAR(fixture->fps, 60, 0.01f);
    EXPECT_NEAR(fixture->fps1, 60, 0.01f);
}

TEST(ContextWind, TheFirstFrameStartsWithoutWindAndLaterFramesPassTheUsersSetting) {
    StartupFixture fixture;
    fixture.markStarted();
    fixture.runFrames(1);
    // An assertion rather than an expectation, because the lines below dereference the wind.
    ASSERT_TRUE(fixture->wind);
    EXPECT_EQ(fixture->curWind, 0);
    EXPECT_EQ(fixture->wind->windScriptName, "DeadCalm");
    EXPECT_EQ(fixture->wind->windPath, "wind");
    EXPECT_EQ(fixture->wind->loadFlag, 0) << "the load request was taken by the first advance";
    // Changed after the first frame, so the next one has to hand the new values to the existing
    // wind object.
    fixture->windDir = 30;
    fixture->windCoef = 0.5f;
    fixture.runFrames(1);
    EXPECT_EQ(fixture->wind->windDir, 30);
    EXPECT_EQ(fixture->wind->windCoef, 0.5f);
}

/// An input hub with both sticks and a close-up camera, and a model run by its controller.
struct HubScene {
    // Builds the links a frame follows: context to hub, hub to sticks and close-up camera, context
    // to model. The model's root carries body and controller, while the context's mobj is the
    // child node, which is the one the camera is expected to get.
    explicit HubScene(StartupFixture& fixture) {
        pf::Engine& engine = fixture.engine();
        pf::Node& hubNode = engine.createNode("Controller2");
        hub = &hubNode.addComponent<Controller>();
        Controller::shared.reset();  // the hubs' class-wide channels: nothing left by earlier tests
        hub->expo = 0;               // the demonstration controls are checked on linear axes
        hub->jsL = engine.createNode("LStick").addComponent<rcsim::Joystick>().handle<rcsim::Joystick>();
        hub->jsR = engine.createNode("RStick").addComponent<rcsim::Joystick>().handle<rcsim::Joystick>();
        hub->closeUpCam = engine.createNode("CloseUp").addComponent<rcsim::CloseUpCam>().handle<rcsim::CloseUpCam>();
        pf::Node& root = engine.createNode("Model");
        body = &root.addComponent<pf::RigidBody>();
        body->setUseGravity(false);
        controller = &root.addComponent<ModelControl>();
        controller->body = body->handle<pf::RigidBody>();
        bodyNode = &engine.createNode("body", &root);
        Context& ctx = fixture.context();
        if (!ctx.cd) ctx.cd = std::make_shared<rcsim::ControlerData>();  // a hub without one reads 0
        // Hub and context share one data object, so a change through either is seen by both.
        hub->cd = ctx.cd;
        ctx.ctl = hub->handle<Controller>();
        ctx.model = root.handle();
        ctx.modelObject = root.handle();
        ctx.mobj = bodyNode->handle();
    }
    // The channels outlive the engine's nodes, so they are cleared here for tests that never build
    // a HubScene.
    ~HubScene() { Controller::shared.reset(); }
    // Plain pointers into the engine's scene, not owned here. They hold only while the fixture and
    // these nodes exist.
    Controller* hub = nullptr;
    pf::RigidBody* body = nullptr;
    ModelControl* controller = nullptr;
    pf::Node* bodyNode = nullptr;
};

TEST(ContextPush, TheSettingsReachTheHubTheSticksAndTheModel) {
    StartupFixture fixture;
    fixture.markStarted();
    HubScene scene(fixture);
    Context& ctx = fixture.context();
    ctx.controllerType = 1;
    ctx.controlMode = 3;
    ctx.controlModeBoat = 5;
    ctx.deadBand = 0.05f;
    ctx.mType = ModelControl::M_HELI;
    ctx.camMode = 4;
    ctx.showControlSticks = 1;
    ctx.showCloseCam = false;
    ctx.curTouch = 3;
    ctx.fixedTouch = 0;
    ctx.gx->setControlSource(2);
    ctx.curSkill = 3;
    ctx.throttleHold = 1;
    ctx.idleUp = 1;
    // The one value that travels the other way: set on the model, it must turn up in the context
    // after the frame.
    scene.controller->modelTransState = 4;

    fixture.runFrames(1);

    const Controller& hub = *scene.hub;
    EXPECT_EQ(hub.controllerType, 1);
    EXPECT_EQ(hub.controlMode, 3);
    EXPECT_EQ(hub.controlModeBoat, 5);
    EXPECT_EQ(hub.deadBand, 0.05f);
    EXPECT_EQ(hub.mType, ModelControl::M_HELI);
    EXPECT_EQ(hub.camMode, 4);
    EXPECT_EQ(hub.showControlSticks, 1);
    EXPECT_FALSE(hub.showCloseCam);
    EXPECT_EQ(hub.closeUpCam->model.get(), scene.bodyNode);
    for (const rcsim::Joystick* stick : {hub.jsL.get(), hub.jsR.get()}) {
        EXPECT_TRUE(stick->tiltModeOn) << "tilt control";
        EXPECT_EQ(stick->curTouch, 3);
        EXPECT_EQ(stick->fixedTouch, 0);
    }
    const ModelControl& model = *scene.controller;
    EXPECT_EQ(model.curSkill, 3);
    EXPECT_EQ(model.wind, ctx.wind);
    EXPECT_EQ(model.ctl.get(), scene.hub);
    EXPECT_EQ(model.throttleHold, 1);
    EXPECT_EQ(model.idleUp, 1);
    EXPECT_EQ(ctx.modelTransState, 4) << "read back from the model";
    // Checked at compile time, so a change of type on one side alone stops the build before any
    // bits could be lost in a conversion.
    static_assert(std::is_same_v<decltype(ctx.modelTransState), decltype(model.modelTransState)>,
                  "the context keeps the model's mode bits in the model's own type");

    // The control source is read again on later frames: source 2 turned tilt on, and source 0 must
    // turn it off.
    ctx.gx->setControlSource(0);
    fixture.runFrames(1);
    EXPECT_FALSE(hub.jsL->tiltModeOn);
}

TEST(ContextPush, WithoutAHubNeitherTheHubNorTheModelIsTouched) {
    StartupFixture fixture;
    fixture.markStarted();
    HubScene scene(fixture);
    Context& ctx = fixture.context();
    // The model handles stay set, so the absent hub alone has to hold back the model's update. The
    // skill then keeps the controller's initial 1 instead of the 3 set below.
    ctx.ctl.reset();
    ctx.curSkill = 3;
    ctx.groundLevel = -4;
    fixture.runFrames(2);
    EXPECT_EQ(scene.controller->curSkill, 1);
    EXPECT_EQ(ctx.groundLevel, -4) << "no ground probe";
}

TEST(ContextFrameSteps, AFailingStepIsLoggedOnceAndTheOthersStillRun) {
    StartupFixture fixture;
    fixture.markStarted();
    HubScene scene(fixture);
    Context& ctx = fixture.context();
    // Replaces the wind before any frame runs, so the wind step throws in all six frames, yet one
    // log line is expected.
    ctx.wind = std::make_shared<ThrowingWind>();
    ctx.demoMode = 1;
    // Elevator up: the demonstration controls raise the model by the rudder value per second. Direct
    // drive outlasts the hub's start and the touch sticks, whatever the input device.
    scene.hub->directDrive = 1;
    Controller::shared.chExt1[2] = 1;
    Controller::shared.chExt1[4] = 1;
    ctx.controllerType = 2;
    pf::LogCapture log;

    // Six frames of 0.5 s at 1 m per second raise the model from 0 to 3 m. The engine is stepped
    // directly because the sum depends on this frame time.
    for (int frame = 0; frame < 6; ++frame) fixture.engine().runFrame(0.5f);

    EXPECT_EQ(log.count("per-frame wind failed: wind script broken"), 1);
    EXPECT_EQ(scene.hub->controllerType, 2) << "the hub still gets the settings";
    EXPECT_NEAR(scene.body->node().position().y, 3.0f, 1e-3f) << "the demonstration controls still run";
    // Kinematic, because the demonstration controls place the model themselves and the physics
    // must not move it as well.
    EXPECT_TRUE(scene.body->isKinematic());
}

TEST(ContextDemo, PitchAndRollComeFromTheKindsAxes) {
    struct Row {
        int kind;
        float axis1, axis2;
        float pitch, roll;  ///< degrees about the node's x and z axes
    };
    // The non-zero angles fit (axis - 0.1) / 2: 0.5 gives 0.2 and 0.3 gives 0.1. The unequal
    // inputs make swapped axes visible, and the sign changes tell the kinds apart.
    const std::vector<Row> rows = {
        {ModelControl::M_PLANE, 0.5f, 0.3f, 0.2f, 0.1f},
        {ModelControl::M_HELI, 0.5f, 0.3f, -0.2f, -0.1f},  // both negated
        {ModelControl::M_BOAT, 0.3f, 0.5f, 0.2f, -0.1f},   // pitch from axis 2, roll from axis 1 negated
        {ModelControl::M_PLANE, 0.05f, 0.9f, 0.0f, 0.0f},  // dead in the middle and beyond 0.8
    };
    for (const Row& row : rows) {
        StartupFixture fixture;
        HubScene scene(fixture);
        Context& ctx = fixture.context();
        ctx.demoMode = 1;
        ctx.mType = row.kind;
        scene.hub->setAxis(1, row.axis1);
        scene.hub->setAxis(2, row.axis2);
        // Called directly, without a frame, so the rotation comes from a single step and the axis
        // values just set are the ones it reads.
        ctx.demoControls();
        const pf::Quat expected =
            pf::Quat::angleAxis(row.pitch, pf::Vec3(1, 0, 0)) * pf::Quat::angleAxis(row.roll, pf::Vec3(0, 0, 1));
        EXPECT_NEAR(pf::Quat::angle(scene.body->node().rotation(), expected), 0, 1e-3f) << "kind " << row.kind;
        // Expected in the last row too: the body is taken from the physics even when neither axis
        // turns the model.
        EXPECT_TRUE(scene.body->isKinematic());
    }
}

}  // namespace
