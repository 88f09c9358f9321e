// Context: the per-frame housekeeping once the start-up has finished, in this
// order: screenshot, frame rate, wind, input hub, model controller, catalogue
// downloads, demonstration controls. Each step runs in its own guard, so one
// that fails does not keep the others from running; its first failure is
// logged.
//
// Use rule (updateModelUse), with g the ground level under the model:
//   helicopter  height above g + 0.9 m
//   plane       height above g + 1 m, or else speed above maxSpeed
//   other       speed above maxSpeed / 2
// The use time is saved every totalUseDelta1 seconds of use under
// "totalUseTime"; each milestone (60 s ... 36000 s) is reported once.
//
// Ground probe: a ray from 100 m above the body straight down, 1000 m long,
// against layers 0 and 15; a hit on a node whose name contains "Water" or that
// lies on the water-collider layer means over water.

#include "aero/Wind.h"
#include "core/Context.h"
#include "core/Downloads.h"
#include "core/ScreenCapture.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "play/CloseUpCam.h"
#include "radio/Controller.h"
#include "radio/Joystick.h"

#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

// Whole seconds of total use. countUseTime puts an entry's position into the event name, so
// inserting or reordering entries changes the names of the ones after it.
constexpr std::array<int, 10> kUseMilestones{60, 600, 1200, 1800, 3600, 5400, 7200, 10800, 18000, 36000};
// Each term sets the bit of one layer, so colliders on the remaining layers cannot stop the probe
// ray.
constexpr pf::LayerMask kGroundLayers = pf::LayerMask{1} << 0 | pf::LayerMask{1} << ModelControl::LAYER_WATER_COLLIDER;
constexpr float kProbeRise = 100;     ///< m above the body
constexpr float kProbeLength = 1000;  ///< m

/// A demonstration stick value: dead in the middle and at the ends, the rest moved 0.1 towards 0.
float demoShape(float value) {
    // Examples: 0.5 gives 0.4, -0.5 gives -0.4, and 0.05 or 0.9 gives 0. The cut above 0.8 matters
    // to demoControls, which reads axes 1 and 2 beyond 0.8 as a choice of movement; the same
    // deflection must not tilt the model as well.
    const float size = std::fabs(value);
    if (size < 0.1f || size > 0.8f) return 0;
    return value > 0 ? value - 0.1f : value + 0.1f;
}

std::string number(long long value) {
    return pf::TextNumbers::format(value);
}

}  // namespace

// The index picks one bit of failedFrameSteps_, so it must be unique per step and lie between 0
// and 31. The bit stays set after the first failure, which keeps a step that throws in every frame
// from flooding the log. Anything thrown that is not a std::exception passes through and ends the
// frame's remaining steps.
template <class Step>
void Context::runFrameStep(int index, std::string_view name, Step step) {
    try {
        step();
    } catch (const std::exception& failure) {
        const std::uint32_t bit = std::uint32_t{1} << index;
        if ((failedFrameSteps_ & bit) == 0)
            pf::Log::warning("Context: per-frame " + std::string(name) + " failed: " + failure.what());
        failedFrameSteps_ |= bit;
    }
}

// Wind comes before the model controller because pushIntoModel hands the current wind object on;
// in the frame that creates it, the model already receives it.
void Context::housekeeping() {
    const float dt = engine().time().deltaTime();
    runFrameStep(0, "screenshot", [&] { takeScreenshot(); });
    runFrameStep(1, "frame rate", [&] {
        computeFPS();
        computeFPS1();
    });
    runFrameStep(2, "wind", [&] {
        // Without a wind object the step builds the first entry through loadWind, which also does
        // that frame's calculation. If nothing was built, wind stays empty and the next frame
        // tries again.
        if (wind) {
            wind->windDir = windDir;
            wind->windCoef = windCoef;
            wind->calcWind(dt);
            return;
        }
        if (debugFlag) pf::Log::debug("*********** start the wind system ***********");
        curWind = 0;
        loadWind(0);
    });
    // The hub is looked up once for the next two steps; when it is gone both do nothing, while the
    // later steps still run.
    Controller* hub = ctl.get();
    runFrameStep(3, "input hub", [&] {
        if (hub != nullptr) pushIntoController(*hub);
    });
    runFrameStep(4, "model controller", [&] {
        if (hub == nullptr) return;
        if (ModelControl* controller = getModelControl()) pushIntoModel(*controller);
    });
    runFrameStep(5, "downloads", [&] { Downloads::downloadPass(*this); });
    runFrameStep(6, "demonstration controls", [&] {
        if (demoMode > 0) demoControls();
    });
}

// --- screenshot --------------------------------------------------------------------------------------

void Context::takeScreenshot() {
    const pf::Input* input = engine().module<pf::Input>();
    // The key or the axis below -0.1 asks for a shot; without an input module nothing is asked.
    const bool asked = input != nullptr && (input->getKeyDown(pf::KeyCode::K) || input->getAxis("X5") < -0.1f);
    if (!asked) {
        takeHiResShot = false;
        return;
    }
    // takeHiResShot is a latch: an axis held over 30 frames gives one picture, and a frame without
    // a request must come before the next one.
    if (takeHiResShot) return;
    takeHiResShot = true;
    ++imgInd;
    const fs::path folder = fs::path(apath) / "Screenshots";
    // With the error code a folder that cannot be created does not throw here; the capture is
    // requested all the same.
    std::error_code error;
    fs::create_directories(folder, error);
    const pf::ScreenMetrics& screen = engine().screen();
    const std::string stem = "Screenshot" + number(screen.width) + "x" + number(screen.height) + "_";
    if (!capture_) capture_ = std::make_unique<ScreenCapture>();
    capture_->request(engine(), ScreenCapture::freeName(folder, stem, imgInd));
}

// --- frame rate --------------------------------------------------------------------------------------

namespace {

/// One frame of a frame-rate window. The real frame time is used, so a frozen game (time scale 0) reads
/// 0 frames per second instead of 0 / 0.
void frameRateWindow(float frameTime, float timeScale, float interval, float& accum, int& frames, float& timeleft,
                     float& result) {
    // A used-up window is closed at the start of the next call, so its last frame is included. The
    // result is the mean of the single rates: frames of 0.02 s and 0.04 s at time scale 1 give (50
    // + 25) / 2 = 37.5. With no frame counted the old result stays.
    if (timeleft <= 0) {
        if (frames > 0) result = accum / static_cast<float>(frames);
        timeleft = interval;
        accum = 0;
        frames = 0;
    }
    // Written as a negation so that NaN is turned away along with zero and negative times, before
    // the division below.
    if (!(frameTime > 0)) return;
    timeleft -= frameTime;
    frames += 1;
    accum += timeScale / frameTime;
}

}  // namespace

// This and computeFPS1 keep separate counters and intervals, so each can close its window without
// disturbing the other.
void Context::computeFPS() {
    const pf::Time& time = engine().time();
    frameRateWindow(time.unscaledDeltaTime(), time.timeScale(), updateInterval, accum, frames, timeleft, fps);
}

void Context::computeFPS1() {
    const pf::Time& time = engine().time();
    frameRateWindow(time.unscaledDeltaTime(), time.timeScale(), updateInterval1, accum1, frames1, timeleft1, fps1);
}

// --- wind --------------------------------------------------------------------------------------------

void Context::loadWind(int i) {
    try {
        // An index outside wfName leaves the present wind in place.
        if (i < 0 || static_cast<std::size_t>(i) >= wfName.size()) return;
        auto created = std::make_shared<Wind>();
        created->windPath = "wind";
        created->windScriptName = wfName[static_cast<std::size_t>(i)];
        created->loadFlag = 1;
        created->calcWind(engine().time().deltaTime());
        // The new object is published only after its first calculation succeeded, so an exception
        // keeps the previous wind. The handler below swallows it, so runFrameStep does not count
        // it as a failed step.
        wind = std::move(created);
    } catch (const std::exception& failure) {
        if (debugFlag) pf::Log::debug(std::string("loadWind: ") + failure.what());
    }
}

// --- input hub and model -----------------------------------------------------------------------------

void Context::pushIntoController(Controller& hub) {
    // The context owns these settings and copies them in every frame, so a value changed only in
    // the hub lasts until the next push.
    hub.controllerType = controllerType;
    hub.controlMode = controlMode;
    hub.controlModeBoat = controlModeBoat;
    hub.demoMode = demoMode;
    hub.deadBand = deadBand;
    hub.mType = mType;
    hub.camMode = camMode;
    hub.showControlSticks = showControlSticks;
    hub.showCloseCam = showCloseCam;
    if (CloseUpCam* closeUp = hub.closeUpCam.get()) closeUp->model = mobj;
    hub.cd = cd;
    for (Joystick* stick : {hub.jsL.get(), hub.jsR.get()}) {
        if (stick == nullptr) continue;
        // Without gx the sticks get tilt mode off rather than keeping their last value.
        stick->tiltModeOn = gx && gx->controlSource == 2;
        stick->curTouch = curTouch;
        stick->fixedTouch = fixedTouch;
    }
}

void Context::pushIntoModel(ModelControl& controller) {
    controller.curSkill = curSkill;
    controller.wind = wind;
    controller.demoMode = demoMode;
    // This value travels the other way: the controller decides the transformation state and the
    // context follows it.
    modelTransState = controller.modelTransState;
    updateModelUse(engine().time().deltaTime(), controller.body.get());
    controller.ctl = ctl;
    controller.throttleHold = throttleHold;
    controller.idleUp = idleUp;
    const std::shared_ptr<GameItem> field = getLandGameItem(curLandscape);
    // A missing field clears the cube map, so the model does not keep the one of an earlier field.
    controller.cubeMap = field ? field->cubeMap : nullptr;
}

ModelControl* Context::getModelControl() const {
    // Null means either no model in the scene or a root without a ModelControl; callers have to
    // test for it.
    const pf::Node* root = model.get();
    return root != nullptr ? root->getComponent<ModelControl>() : nullptr;
}

// --- ground probe and use time -----------------------------------------------------------------------

void Context::updateModelUse(float dt, pf::RigidBody* probed) {
    if (probed == nullptr) return;
    const float speed = probed->velocity().magnitude();
    const float height = probed->node().position().y;
    float ground = groundLevel;
    const std::shared_ptr<GameItem> item = getModelGameItem(curModel);
    const ModelControl* controller = getModelControl();
    // A model with a load method above 0 brings ground values from its own controller, so no ray
    // is cast and overWater keeps its value.
    if (item && item->loadMethod > 0 && controller != nullptr) {
        ground = controller->groundLevel;
        groundDistance = controller->groundDistance;
    } else {
        probeGround(*probed);
    }

    // The speed rule is the default and the two kinds below replace it. With maxSpeed 20, a car
    // counts as used above 10 and a plane on the ground only above 20.
    bool inUse = speed > maxSpeed * 0.5f;
    if (mType == ModelControl::M_HELI) inUse = height > ground + 0.9f;
    if (mType == ModelControl::M_PLANE) inUse = height > ground + 1 || speed > maxSpeed;

    // -1 marks a total not yet read from the preferences. The default -2 tells a missing key from
    // a stored number: the key is then created with 0 and counting starts at 0. This must happen
    // before countUseTime, which would otherwise add to the marker.
    if (totalUseTime == -1) {
        totalUseTime = preferences().getFloat("totalUseTime", -2);
        if (totalUseTime == -2) {
            preferences().setFloat("totalUseTime", 0);
            preferences().save();
        }
        if (totalUseTime < 0) totalUseTime = 0;
    }
    if (inUse) countUseTime(dt);
}

void Context::probeGround(pf::RigidBody& probed) {
    // Cleared before the ray, so a miss means not over water, while groundLevel and groundDistance
    // keep the values of the last hit.
    overWater = false;
    // Starting 100 m up lets the ray meet a surface the body has sunk into; it still reaches 900 m
    // below the body.
    const pf::Vec3 origin = probed.node().position() + pf::Vec3(0, kProbeRise, 0);
    const std::optional<pf::RaycastHit> hit =
        pf::Physics::raycast(engine(), origin, pf::Vec3(0, -1, 0), kProbeLength, kGroundLayers);
    if (!hit) return;
    groundLevel = hit->point.y;
    groundDistance = probed.node().position().y - groundLevel;
    if (const pf::Node* ground = hit->node.get())
        overWater =
            ground->name().find("Water") != std::string::npos || ground->layer() == ModelControl::LAYER_WATER_COLLIDER;
}

void Context::countUseTime(float dt) {
    totalUseTime += dt;
    totalUseDelta -= dt;
    // totalUseDelta counts down the seconds of use until the next save, which limits how often the
    // preferences are written.
    if (totalUseDelta < 0) {
        totalUseDelta = totalUseDelta1;
        preferences().setFloat("totalUseTime", totalUseTime);
        preferences().save();
    }
    for (std::size_t i = 0; i < kUseMilestones.size(); ++i) {
        const int milestone = kUseMilestones[i];
        // The total is compared in whole seconds and then moved past the match, so the next frame
        // cannot report it again. At 60.01 s the event "UseTime0" with "60" is sent and the total
        // becomes 61.
        if (static_cast<int>(std::trunc(totalUseTime)) != milestone) continue;
        CustomEvent("UseTime" + number(static_cast<long long>(i)), number(milestone));
        totalUseTime = static_cast<float>(milestone + 1);
    }
}

int Context::getTotalUseTime() {
    // The default -1 keeps the not-yet-read marker when nothing is stored, so updateModelUse can
    // still create the key; the caller gets -1 in that case.
    if (totalUseTime == -1) totalUseTime = preferences().getFloat("totalUseTime", -1);
    return static_cast<int>(std::trunc(totalUseTime));
}

// --- demonstration controls --------------------------------------------------------------------------

void Context::demoControls() {
    pf::Node* moved = modelObject.get();
    const Controller* hub = ctl.get();
    if (demoMode <= 0 || moved == nullptr || hub == nullptr) return;
    pf::RigidBody* rigid = moved->getComponent<pf::RigidBody>();
    body = pf::Handle<pf::RigidBody>(rigid);
    // A kinematic body is not driven by forces, so gravity and physics do not work against the
    // moves made below.
    if (rigid != nullptr) rigid->setKinematic(true);

    const float dt = engine().time().deltaTime();
    const pf::Vec3 p = moved->position();
    const float aileron = hub->getAxis(1);
    const float elevator = hub->getAxis(2);
    const float rudder = hub->getAxis(4);
    // Elevator and aileron beyond 0.8 choose the movement and the rudder gives its amount and
    // direction. Here a rudder of 0.5 raises the model by 0.5 units per second.
    if (elevator > 0.8f) moved->translate(pf::Vec3(0, rudder * dt, 0), pf::Space::World);
    // Moves along the horizontal line through the world origin, outwards for a positive rudder, at
    // twice the rate of the vertical move.
    if (elevator < -0.8f) moved->translate(pf::Vec3(p.x, 0, p.z).normalized() * (rudder * dt * 2), pf::Space::World);
    if (aileron > 0.8f) {
        // Turning position and rotation by the same amount carries the model round the world's
        // vertical axis with the same side facing the origin.
        const pf::Quat turn = pf::Quat::angleAxis(rudder, pf::Vec3::up());
        moved->setPosition(turn * moved->position());
        moved->setRotation(turn * moved->rotation());
    }
    if (aileron < -0.8f) moved->rotate(pf::Vec3(0, rudder, 0), pf::Space::Self);

    const bool boat = mType == ModelControl::M_BOAT;
    const bool heli = mType == ModelControl::M_HELI;
    // Boats take pitch and roll from swapped axes. An axis value of 0.6 is shaped to 0.5 and then
    // halved to a turn of 0.25; the sign changes fit the kind of model.
    float pitch = demoShape(hub->getAxis(boat ? 2 : 1));
    if (heli) pitch = -pitch;
    moved->rotate(pf::Vec3(pitch * 0.5f, 0, 0), pf::Space::Self);
    float roll = demoShape(hub->getAxis(boat ? 1 : 2));
    if (heli || boat) roll = -roll;
    moved->rotate(pf::Vec3(0, 0, roll * 0.5f), pf::Space::Self);
}

}  // namespace rcsim
