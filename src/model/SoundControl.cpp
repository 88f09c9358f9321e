/*
 * Picks a set of sound buffers from the model's type and turns engine speed and rotor state into
 * pitch and gain each frame. setParams must run before loadSound, because the set is chosen from
 * the types it stores. update() polls the buffers until all are ready, then runs the calculation
 * for the model type or, on a convertible, for its current mode. Buffers are addressed by their
 * position in the set, so the order of the tables matters. The crash sound shares modelCrash with
 * the model and advances it.
 */
#include "model/SoundControl.h"

#include "model/ModelControl.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/PathJoin.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

namespace rcsim {

namespace {

using Entry = std::pair<std::string_view, int>;  // base name, play type

constexpr int kLoop = 1;
constexpr int kOnce = 0;

constexpr std::array<Entry, 5> kHeliSet = {{{"/wavdata/blade.wav", kLoop},
                                            {"/wavdata/heli.wav", kLoop},
                                            {"/wavdata/idle.wav", kLoop},
                                            {"/wavdata/flap.wav", kLoop},
                                            {"/wavdata/crash1.wav", kOnce}}};
constexpr std::array<Entry, 2> kPlaneSet = {{{"/wavdata/plane.wav", kLoop}, {"/wavdata/crash1.wav", kOnce}}};
constexpr std::array<Entry, 2> kCarSet = {{{"/wavdata/carengine.wav", kLoop}, {"/wavdata/wheeltump.wav", kLoop}}};
// On a convertible these follow the five helicopter entries, so the pairs start at buffers 5, 7, 9
// and 11. Each pair is a looping engine and then a one-shot, the order soundCalcPlane relies on
// when it uses startInd and startInd + 1.
constexpr std::array<Entry, 8> kModeGroups = {{{"/wavdata/plane.wav", kLoop},
                                               {"/wavdata/plane1.wav", kOnce},
                                               {"/wavdata/boat.wav", kLoop},
                                               {"/wavdata/boat1.wav", kOnce},
                                               {"/wavdata/car.wav", kLoop},
                                               {"/wavdata/car1.wav", kOnce},
                                               {"/wavdata/drone.wav", kLoop},
                                               {"/wavdata/drone1.wav", kOnce}}};

/// The value, or 0 when the part that wrote it produced no number.
float finiteOrZero(float value) {
    // Done before any clamping, since std::clamp does not turn a NaN into a number.
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

// --- model side ----------------------------------------------------------------------------------------

void ModelControl::organizeSound(int loadMethod, ModelControl& mc, const std::string& dirPath,
                                 const std::string& modelDirName) {
    float mode = SoundControl::kModeFiles;
    if (loadMethod == 2) {
        mode = SoundControl::kModeSceneObject;
    } else if (loadMethod != 1) {
        pf::Log::warning("organizeSound: load method " + pf::TextNumbers::format(loadMethod) + " has no sounds");
        // Leaves before setParams, so sounds loaded earlier stay as they are.
        return;
    }
    mc.sound.setParams(mode, mc, dirPath, modelDirName, mc.model.get(), mc.modelType, mc.modelSubType);
    mc.sound.loadSound();
}

void ModelControl::muteSound(int m) {
    sound.muteSound(m);
}

// --- set-up --------------------------------------------------------------------------------------------

void SoundControl::setParams(float loadMode, ModelControl& m, std::string p1, std::string p2, pf::Node* g, float mt,
                             float mts) {
    mode = loadMode;
    mctx = m.handle<ModelControl>();
    appDataPath = std::move(p1);
    modelDirName = std::move(p2);
    mtype = mt;
    msubtype = mts;
    // A drone has no set of its own and takes the plane's two sounds.
    if (mts == ModelControl::MODELSUBTYPE_DRONE) {
        mtype = kTypePlane;
        msubtype = ModelControl::MODELSUBTYPE_PLANE;
    }
    // Tested last so that it overrides the type chosen above: any model that can transform gets
    // the combined set, a drone included.
    if (m.modelTransCapab > 0) mtype = kTypeConvertible;
    go = pf::Handle<pf::Node>(g);
}

void SoundControl::loadSound() {
    std::vector<Entry> set;
    if (mtype == kTypeHeli) {
        set.assign(kHeliSet.begin(), kHeliSet.end());
    } else if (mtype == kTypePlane && msubtype == ModelControl::MODELSUBTYPE_PLANE) {
        set.assign(kPlaneSet.begin(), kPlaneSet.end());
    } else if (mtype == kTypePlane && msubtype == ModelControl::MODELSUBTYPE_CAR) {
        set.assign(kCarSet.begin(), kCarSet.end());
    } else if (mtype == kTypeConvertible) {
        set.assign(kHeliSet.begin(), kHeliSet.end());
        set.insert(set.end(), kModeGroups.begin(), kModeGroups.end());
    }
    // Cleared so that update() polls the new buffers before it plays them.
    ready = false;
    NUM_BUFFERS = static_cast<int>(set.size());
    baseNames.clear();
    playTypes.clear();
    // A type without a set ends up with no buffers, and update() then returns at once.
    if (set.empty()) {
        sres.reset();
        return;
    }
    sres.emplace(set.size());
    // The model's folder name comes with the content: it goes through the checked join, which logs a refusal
    // (every buffer then fails for want of a file).
    std::optional<std::filesystem::path> folder;
    if (mode == kModeFiles) folder = pf::joinChecked(appDataPath, modelDirName);
    pf::Node* root = go.get();
    for (std::size_t i = 0; i < set.size(); ++i) {
        const auto [baseName, playType] = set[i];
        baseNames.emplace_back(baseName);
        playTypes.push_back(playType);
        // The leading slash is dropped because joining an absolute path would replace the folder.
        // Without a folder, as in scene object mode, the name stays empty.
        const std::string file = folder ? (*folder / baseName.substr(1)).string() : std::string();
        SoundResource& buffer = (*sres)[i];
        buffer.init(mode, file, playType, root, static_cast<int>(i));
        buffer.loadSound();
    }
}

// --- control -------------------------------------------------------------------------------------------

SoundResource* SoundControl::buffer(int i) {
    // An index outside the loaded set gives null, which the callers treat as nothing to do.
    if (!sres || i < 0 || static_cast<std::size_t>(i) >= sres->size()) return nullptr;
    return &(*sres)[static_cast<std::size_t>(i)];
}

void SoundControl::setPitchAndGain(int i, float p, float g) {
    if (SoundResource* b = buffer(i)) b->setPitchAndGain(p, g);
}

void SoundControl::playSource(int i) {
    if (SoundResource* b = buffer(i)) b->playSource();
}

void SoundControl::muteSound(int m) {
    if (!sres) return;
    for (SoundResource& b : *sres) b.muteSound(m);
}

void SoundControl::setNoVolume() {
    if (!sres) return;
    for (SoundResource& b : *sres) b.setPitchAndGain(1, 0);
}

// Asks every buffer even after one is not ready. Needs sres to be set, which update() checks
// first. Once ready is true, polling stops until the next loadSound.
void SoundControl::pollBuffers() {
    bool all = true;
    for (SoundResource& b : *sres)
        if (!b.isReady()) all = false;
    ready = all;
}

void SoundControl::update(float dt) {
    if (!sres || sres->empty()) return;
    const ModelControl* model = mctx.get();
    if (model == nullptr) return;
    if (!ready) pollBuffers();
    const auto state = static_cast<float>(model->modelTransState);
    // Only the new mode's buffers get pitch and gain from here on, so without this the old mode's
    // engine would keep its last gain. It runs before the ready test, so a change during loading
    // is not missed.
    if (state != oldModelTransState) {
        oldModelTransState = state;
        setNoVolume();
    }
    if (!ready) return;

    if (mtype == kTypeHeli) {
        soundCalcHeli(dt);
    } else if (mtype == kTypePlane) {
        if (msubtype == ModelControl::MODELSUBTYPE_PLANE) soundCalcPlane(0);
        if (msubtype == ModelControl::MODELSUBTYPE_CAR) soundCalcCar(0);
    } else if (mtype == kTypeConvertible) {
        if (state == ModelControl::T_STATE_HELI) soundCalcHeli(dt);
        if (state == ModelControl::T_STATE_PLANE) soundCalcPlane(kPlaneGroup);
        if (state == ModelControl::T_STATE_BOAT) soundCalcBoat(kBoatGroup);
        if (state == ModelControl::T_STATE_CAR) soundCalcCar(kCarGroup);
        if (state == ModelControl::T_STATE_DRONE) soundCalcDrone(kDroneGroup);
    }
}

// Mixes four loops from a loaded engine speed x: hover and blade for normal flight, idle at low
// speed, and flap when the blades are pitched past the stall angle while the body pitches or
// rolls.
void SoundControl::soundCalcHeli(float dt) {
    ModelControl* model = mctx.get();
    if (model == nullptr) return;
    const float r = finiteOrZero(model->rpm);
    const float p = std::abs(finiteOrZero(model->relativePropPitchDegree));
    const pf::RigidBody* rigid = model->body.get();
    const pf::Vec3 w = rigid != nullptr ? pf::Vec3(rigid->angularVelocity() * dt) : pf::Vec3();  // rad this frame

    // Starts from silence so that each branch below sets only the loops it wants heard.
    for (int i : {heliHoverSound, heliBladeSound, heliFlapSound, heliIdleSound}) setPitchAndGain(i, 1, 0);

    // w holds radians per frame, so dividing by d gives back the yaw rate; the limits avoid a
    // division by zero. As an example for x, speed 0.8 with 5 degrees of blade pitch and no yaw
    // gives 0.8 - 0.08 = 0.72.
    const float d = std::max(dt == 0 ? 1.0f : dt, 0.00001f);
    // The engine speed less a blade-pitch load and a yaw-rate load.
    const float x =
        std::max(std::abs(r) - std::min(0.016f * p, 0.15f) - std::clamp(0.015f * w.y / d, -0.1f, 0.1f), 0.01f);
    // Compared with w, so this threshold is in radians per frame.
    const float turning = 0.002f * bladeFlexCoef;
    // With the throttle held, the hover loop is silent and idle runs at half gain; the blade loop
    // is heard only while x is at least 0.3.
    if (model->throttleHold == 1) {
        if (x >= 0.3f)
            setPitchAndGain(heliBladeSound, 0.9f * x, 0.6f);
        else
            setPitchAndGain(heliBladeSound, 1, 0);
        setPitchAndGain(heliHoverSound, 1, 0);
        setPitchAndGain(heliIdleSound, 1, 0.5f);
    } else if (x < 0.1f) {
        // An electric motor is silent below x = 0.1, while other engines idle at a pitch of about
        // 0.96 to 1.05.
        const bool electric = model->planeType == ModelControl::PLANETYPE_ELLECTRIC;
        setPitchAndGain(heliIdleSound, electric ? 1 : x + 0.95f, electric ? 0 : 0.5f);
    } else {
        setPitchAndGain(heliHoverSound, x, 1);
        setPitchAndGain(heliBladeSound, x, 0.4f);
        // The flap gain grows from 0 at the stall angle to 1 at twice that angle; at 1.5 times it
        // is 0.5.
        if (x > 0.3f && p > bladeStallDeg && (std::abs(w.x) >= turning || std::abs(w.z) >= turning))
            setPitchAndGain(heliFlapSound, 1, std::min((p - bladeStallDeg) / bladeStallDeg, 1.0f));
        // Replaces the blade setting made above: past 1.2 times the stall angle the pitch is fixed
        // at 1, and the gain reaches 0.4 once the excess is a full degree.
        if (x > 0.1f && p > 1.2f * bladeStallDeg && (std::abs(w.x) > turning || std::abs(w.z) > turning))
            setPitchAndGain(heliBladeSound, 1, 0.4f * std::min(p - bladeStallDeg, 1.0f));
    }
    // Comes after the branches so that it overrides them once the crash sound has been started.
    if (model->modelCrash == 3)
        for (int i : {heliHoverSound, heliBladeSound, heliFlapSound, heliIdleSound}) setPitchAndGain(i, 1, 0);
    for (int i : {heliBladeSound, heliHoverSound, heliIdleSound, heliFlapSound}) playSource(i);
    crashSound(*model, heliCrash1Sound);
}

void SoundControl::soundCalcPlane(int startInd) {
    ModelControl* model = mctx.get();
    if (model == nullptr) return;
    const float r = std::clamp(finiteOrZero(model->rpm), 0.0f, 1.0f);
    const float pitch = 0.5f + 1.5f * r;
    // Gain stays at 0.2 up to r = 0.2 and then rises to 1 at full speed. At r = 0.6 the pitch is
    // 1.4 and the gain 0.6.
    setPitchAndGain(startInd, pitch, 0.2f + std::max(r - 0.2f, 0.0f));
    // True below r of about 0.033, where an electric motor goes silent and other engines keep
    // idling at gain 0.2.
    if (1.5f * r < 0.05f) {
        if (msubtype == ModelControl::MODELSUBTYPE_CAR) setPitchAndGain(startInd, pitch, 0);
        if (model->planeType == ModelControl::PLANETYPE_ELLECTRIC) setPitchAndGain(startInd, 1, 0);
    }
    if (model->modelCrash == 3) setPitchAndGain(startInd, 1, 0);
    playSource(startInd);
    // Runs after the engine has been set, so the engine is still heard in the frame that starts
    // the crash sound and is silenced from the next one.
    crashSound(*model, startInd + 1);
}

void SoundControl::soundCalcDrone(int startInd) {
    soundCalcPlane(startInd);
}

void SoundControl::soundCalcCar(int startInd) {
    const ModelControl* model = mctx.get();
    if (model == nullptr) return;
    const float rpm = finiteOrZero(model->rpm);
    engineSound(startInd, 1.2f + 1.6f * rpm, rpm);
}

void SoundControl::soundCalcBoat(int startInd) {
    const ModelControl* model = mctx.get();
    if (model == nullptr) return;
    const float rpm = finiteOrZero(model->rpm);
    const float water = finiteOrZero(model->propWaterCoef);
    // The last term raises the pitch as propWaterCoef falls. At rpm 0.5 the pitch is 2.0 with a
    // coefficient of 1, and 2.8 with 0.
    engineSound(startInd, 1.2f + 1.6f * rpm + 1.6f * rpm * (1 - water), rpm);
}

/// A ground or water engine: the given pitch, silent up to a fifth of full speed, then louder with it.
void SoundControl::engineSound(int startInd, float pitch, float rpm) {
    // Only the gain uses the limited speed, so it tops out at 0.8; the pitch arrives already
    // computed by the caller.
    const float r = std::clamp(rpm, 0.0f, 1.0f);
    setPitchAndGain(startInd, pitch, std::max(r - 0.2f, 0.0f));
    playSource(startInd);
}

/// Once the crash step has processed a crash: the one-shot at full volume, and the engine silent from now on.
void SoundControl::crashSound(ModelControl& model, int i) {
    // Moving modelCrash from 2 to 3 makes the one-shot start once per crash, and 3 is the value
    // that silences the engine loops in the helicopter and plane calculations.
    if (model.modelCrash != 2) return;
    model.modelCrash = 3;
    setPitchAndGain(i, 1, 1);
    playSource(i);
}

}  // namespace rcsim
