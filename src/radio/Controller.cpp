// The input hub: sources, stick modes, dead band, throttle lock and expo.

#include "radio/Controller.h"

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "play/CloseUpCam.h"
#include "radio/ControlerData.h"
#include "radio/Joystick.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rcsim {

using platform::mathf::finiteOr;

namespace {

// Free channels from 5 up lie outside this range, so the stick remap, pad loss and direct drive
// leave them alone.
constexpr int kStickAxes = 4;            // indices 1..4 are the two sticks' axes
constexpr int kPluginDetectFrames = 60;  // a plug-in pad is looked for this many frames after start

// A negative i would become a huge index, so callers check the range of i first.
std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

float clampUnit(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

/// The two auxiliary channels every pad and the named axes hold at -1.
void holdAuxiliary(Controller::Channels& channels) {
    channels[6] = -1;
    channels[7] = -1;
}

}  // namespace

// One set of arrays serves every hub in the process. The const getters write it too: getAxis and
// getSticks refill ch1 and ch2 through refreshSources, so hubs read in turn overwrite each other's
// values.
Controller::Shared Controller::shared;

// --- class-wide helpers ----------------------------------------------------------------------

float Controller::calcExpo(float expo, float value) {
    const float s = value < 0 ? -1.0f : 1.0f;
    const double a = std::fabs(static_cast<double>(value));
    // The caps at 0.95 and -0.95 keep the exponent within 0.05 to 20 and the divisor above 0. With
    // expo -0.25 the exponent is 1 / 0.75 = 1.33, so 0.5 becomes about 0.40, softer near the
    // centre; with expo 0.5 it is 0.5, so 0.25 becomes 0.5.
    const double exponent = expo > 0 ? 1.0 - std::min(static_cast<double>(expo), 0.95)
                                     : 1.0 / (1.0 + std::max(static_cast<double>(expo), -0.95));
    // A straight curve (expo 0) is the identity: exp(log(a)) rounds back to a in float, so skip both.
    if (exponent == 1.0) return s * static_cast<float>(a);
    // For a value of 0 the log is minus infinity and exp brings it back to 0. A not-a-number expo
    // makes the exponent not-a-number too, and the check below then falls back to the unshaped
    // size.
    double shaped = std::exp(exponent * std::log(a));
    if (std::isnan(shaped)) shaped = a;
    return s * static_cast<float>(shaped);
}

// Each row is indexed by control axis minus 1 and gives the stick index. In mode 1 axis 3
// (throttle) gives 2, the right vertical, and axis 2 (elevator) gives 3, the left vertical.
int Controller::remapByMode(int mode, int ind) {
    static constexpr std::array<std::array<int, kStickAxes>, 4> kModes = {{
        {1, 3, 2, 4},  // mode 1: throttle on the right stick
        {1, 2, 3, 4},  // mode 2
        {4, 3, 2, 1},  // mode 3: throttle on the right stick
        {4, 2, 3, 1},  // mode 4
    }};
    if (mode < 1 || mode > 4 || ind < 1 || ind > kStickAxes) return ind;
    return kModes[at(mode - 1)][at(ind - 1)];
}

// --- injected values -------------------------------------------------------------------------

void Controller::setAxis(int i, float f) {
    if (i < 1 || i > chNum || !std::isfinite(f)) return;
    shared.ch[at(i)] = clampUnit(f);
}

// The sum starts from what the slot holds, which is -1 after start(): adding 0.3 to a fresh slot
// gives -0.7. Clamping at each call keeps no overshoot, so a step back from the limit shows at
// once.
void Controller::addAxis(int i, float f) {
    if (i < 1 || i > chNum || !std::isfinite(f)) return;
    shared.ch[at(i)] = clampUnit(shared.ch[at(i)] + f);
}

// --- reading ---------------------------------------------------------------------------------

float Controller::getAxis(int ind) const {
    // The test for cd has to come before refreshSources, because readCalibratedPad dereferences it
    // unchecked.
    if (ind < 1 || ind > chNum || !cd) return 0;
    const bool padPresent = refreshSources();
    // Without locks here: update() sets those once a frame, while a read just refreshes the
    // centring and start values.
    writeStickSetUp(false);
    return shapedAxis(ind, padPresent);
}

Controller::Sticks Controller::getSticks() const {
    Sticks axes{};
    if (!cd) return axes;
    // The sources and the stick set-up are the same for all four axes: read and write them once.
    const bool padPresent = refreshSources();
    writeStickSetUp(false);
    for (int ind = 1; ind <= kStickAxes; ++ind) axes[at(ind - 1)] = shapedAxis(ind, padPresent);
    return axes;
}

// The order matters: zeroBoatAxes clears slots that the two reads have just filled, and run
// earlier its zeros would be overwritten.
bool Controller::refreshSources() const {
    const bool padPresent = readPad();
    readNamedAxes();
    zeroBoatAxes();
    return padPresent;
}

float Controller::shapedAxis(int ind, bool padPresent) const {
    // finiteOr works inside the clamp because std::clamp hands not-a-number straight through.
    // Touch and pad are summed in source(), so 0.8 + 0.5 is cut to 1 here.
    float v = clampUnit(finiteOr(source(ind, stickFor(ind), padPresent), 0));
    const float band = finiteOr(deadBand, 0);
    // The band is cut out without rescaling the rest: with 0.1, a reading of 0.09 gives 0 and 0.1
    // stays 0.1.
    if (band > 0 && v > -band && v < band) v = 0;
    // The throttle leaves before the expo curve. A lock replaces the reading whatever the source,
    // and lockThrVal is returned as it was set, without the clamp or the dead band.
    if (ind == 3) return lockThrFlag == 1 ? lockThrVal : v;
    return calcExpo(expo, v);
}

bool Controller::boatLayout() const {
    return mType == ModelControl::M_BOAT || mType == ModelControl::M_CAR;
}

const pf::Input* Controller::input() const {
    return engine().module<pf::Input>();
}

bool Controller::readPad() const {
    // Both pads are read on purpose, with no short cut. When both are present the plug-in pad,
    // read second, overwrites indices 1 to 4.
    const bool calibrated = readCalibratedPad();
    const bool plugin = readPluginPad();
    Channels& ch1 = shared.ch1;
    // A pad that went away contributes nothing: its last values are not kept.
    if (!calibrated && !plugin)
        for (int i = 1; i <= kStickAxes; ++i) ch1[at(i)] = 0;
    holdAuxiliary(ch1);
    return calibrated || plugin;
}

bool Controller::readCalibratedPad() const {
    const pf::Input* in = input();
    if (cd->ctlConnected != 1 || in == nullptr || in->joystickNames().empty()) return false;
    bindCalibration(*in);
    for (int i = 0; i < ControlerData::ind; ++i) {
        const std::size_t e = at(i);
        // An axis the calibration names but the input does not have reads 0 (the input logs it once).
        if (!calibration_.ids[e].valid()) {
            shared.ch1[e + 1] = 0;
            continue;
        }
        // Example: centre 0.1, reading 0.6, posCoef 2 and dir -1 give v = 0.5 and a channel value
        // of -1. Separate scales let an axis whose rest point is off centre reach full deflection
        // on both sides.
        const float v = in->getAxis(calibration_.ids[e]) - cd->ctlChanCenter[e];
        const float k = v > 0 ? cd->ctlChanPosCoef[e] : cd->ctlChanNegCoef[e];
        shared.ch1[e + 1] = finiteOr(v * k * cd->ctlChanDir[e], 0);
    }
    return true;
}

bool Controller::readPluginPad() const {
    // pluginPadConnected stays 2 when the pad drops out, so a pad that comes back is read again
    // without a new detection.
    if (pluginPadConnected != 2 || !plugin_ || !plugin_->isConnected()) return false;
    const auto read = [this](const std::optional<pf::PadAxis>& axis) { return axis ? plugin_->getAxis(*axis) : 0.0f; };
    Channels& ch1 = shared.ch1;
    ch1[1] = read(pluginAxes_.aileron);
    // Both vertical axes are negated on the way in, the horizontal ones are not. An axis without a
    // registration reads 0.
    ch1[2] = -read(pluginAxes_.elevator);
    ch1[3] = -read(pluginAxes_.throttle);
    ch1[4] = read(pluginAxes_.rudder);
    return true;
}

// ch2 is filled by stick index, before stickFor is applied, so the throttle side decides which
// pair of names feeds the vertical slots 2 and 3. With a controlMode outside 1 to 4 those two
// slots keep their old values.
void Controller::readNamedAxes() const {
    Channels& ch2 = shared.ch2;
    if (const pf::Input* in = input()) {
        bindNamedAxes(*in);
        ch2[1] = in->getAxis(named_.aileron);
        const bool rightThrottle = controlMode == 1 || controlMode == 3;
        const bool leftThrottle = controlMode == 2 || controlMode == 4;
        if (rightThrottle || leftThrottle) {
            ch2[2] = in->getAxis(rightThrottle ? named_.elevatorNG : named_.elevator);
            // The throttle keeps its last reading that was not 0.
            const float throttle = in->getAxis(rightThrottle ? named_.throttle : named_.throttleNG);
            if (throttle != 0) ch2[3] = throttle;
        }
        ch2[4] = in->getAxis(named_.rudder);
    }
    holdAuxiliary(ch2);
}

// Boat mode 5 clears indices 1 and 3, leaving 2 and 4, where stick mode 1 puts throttle and
// rudder. Mode 6 clears 2 and 4, leaving 3 and 1, where stick mode 4 puts them. These are the same
// axes that writeStickSetUp locks on the touch sticks.
void Controller::zeroBoatAxes() const {
    if (!boatLayout() || (controlModeBoat != 5 && controlModeBoat != 6)) return;
    const int first = controlModeBoat == 5 ? 1 : 2;
    // The pad slots are spared when the boat stick modes are suspended, under the same conditions
    // that stickFor and writeStickSetUp test.
    const bool pad = !transModel && demoMode == 0;
    for (const int i : {first, first + 2}) {
        shared.ch2[at(i)] = 0;
        if (pad) shared.ch1[at(i)] = 0;
    }
}

// Boat modes borrow an aircraft row: 5 uses mode 1, with the throttle on the right stick, and 6
// uses mode 4, with it on the left. The suspending conditions must match those in writeStickSetUp,
// or the touch sticks would be set up for another layout than the one read.
int Controller::stickFor(int ind) const {
    if (transModel || demoMode != 0 || !boatLayout()) return remapByMode(controlMode, ind);
    if (controlModeBoat == 5) return remapByMode(1, ind);
    if (controlModeBoat == 6) return remapByMode(4, ind);
    return remapByMode(controlMode, ind);
}

float Controller::source(int ind, int stick, bool padPresent) const {
    const std::size_t s = at(stick);
    float v = 0;
    if (controllerType == 0) {
        // Without a pad readPad has set ch1 to 0 in indices 1 to 4, so there the touch value
        // passes unchanged.
        v = shared.ch[s] + shared.ch1[s];
    } else if (controllerType == 1) {
        // Without a pad the throttle rests at idle.
        v = !padPresent && ind == 3 ? -1.0f : shared.ch1[s];
    } else if (controllerType == 2) {
        v = shared.ch2[s];
    }
    // Comes last so that direct drive wins over every controller type.
    if (stick >= 1 && stick <= kStickAxes && directDrive == 1) v = shared.chExt1[s];
    return v;
}

void Controller::bindNamedAxes(const pf::Input& in) const {
    if (named_.bound) return;
    named_.aileron = in.axisId("Aileron1");
    named_.elevator = in.axisId("Elevator1");
    named_.elevatorNG = in.axisId("Elevator1NG");
    named_.throttle = in.axisId("Throttle1");
    named_.throttleNG = in.axisId("Throttle1NG");
    named_.rudder = in.axisId("Rudder1");
    named_.bound = true;
}

void Controller::bindCalibration(const pf::Input& in) const {
    // Comparing the names catches a calibration changed in place as well as a new record in cd.
    if (calibration_.bound && calibration_.names == cd->ctlChanName) return;
    calibration_.names = cd->ctlChanName;
    for (std::size_t e = 0; e < calibration_.ids.size(); ++e) calibration_.ids[e] = in.axisId(calibration_.names[e]);
    calibration_.bound = true;
}

// --- touch sticks ----------------------------------------------------------------------------

void Controller::throttleOnRight() const {
    Joystick* left = jsL.get();
    Joystick* right = jsR.get();
    if (left == nullptr || right == nullptr) return;
    left->centerX = true;
    left->centerY = true;
    left->startY = 0;
    right->centerX = true;
    right->centerY = thrCenter;
    right->startY = thrStartVal;
}

void Controller::throttleOnLeft() const {
    Joystick* left = jsL.get();
    Joystick* right = jsR.get();
    if (left == nullptr || right == nullptr) return;
    left->centerX = true;
    left->centerY = thrCenter;
    left->startY = thrStartVal;
    right->centerX = true;
    right->centerY = true;
    right->startY = 0;
}

// The aircraft mode is written first and a boat mode then overrides it: with controlMode 2 and
// controlModeBoat 5 the throttle ends up on the right. Locks are just set here; findSceneObjects
// clears them at start.
void Controller::writeStickSetUp(bool withLocks) const {
    if (controlMode == 1 || controlMode == 3) throttleOnRight();
    if (controlMode == 2 || controlMode == 4) throttleOnLeft();
    if (transModel || demoMode != 0 || !boatLayout()) return;
    Joystick* left = jsL.get();
    Joystick* right = jsR.get();
    if (controlModeBoat == 5) {
        throttleOnRight();
        if (withLocks && left != nullptr && right != nullptr) {
            left->lockY = true;
            right->lockX = true;
        }
    } else if (controlModeBoat == 6) {
        throttleOnLeft();
        if (withLocks && left != nullptr && right != nullptr) {
            left->lockX = true;
            right->lockY = true;
        }
    }
}

void Controller::initSticks() {
    const pf::Handle<Controller> self = handle<Controller>();
    if (Joystick* right = jsR.get()) right->InitJoystick(self);
    if (Joystick* left = jsL.get()) left->InitJoystick(self);
}

// --- life ------------------------------------------------------------------------------------

void Controller::start() {
    // These steps depend on their order: the sticks must be found before they are set up, and
    // thrStartVal has to be in their fields before initSticks calls InitJoystick.
    pluginPadConnected = 0;
    thrStartVal = -1;
    registerPluginAxes();
    // The array outlives the hub, so this wipes what an earlier one left behind.
    shared.ch.fill(-1);
    findSceneObjects();
    writeStickSetUp(true);
    initSticks();
    // readNamedAxes skips a throttle reading of 0, so this idle value stands until the axis first
    // moves.
    shared.ch2[3] = -1;
}

void Controller::registerPluginAxes() {
    const pf::Input* in = input();
    if (in == nullptr) {
        pf::Log::warning("Controller: no input module; pads and named axes read 0");
        return;
    }
    // Without an input module plugin_ stays empty, which readPluginPad and detectPluginPad both
    // check for.
    plugin_.emplace(*in);
    plugin_->registerAxis("Rudder", pf::GamePadPlugin::AXIS_X);
    plugin_->registerAxis("Throttle", pf::GamePadPlugin::AXIS_Y);
    plugin_->registerAxis("Aileron", pf::GamePadPlugin::AXIS_Z);
    plugin_->registerAxis("Elevator", pf::GamePadPlugin::AXIS_RZ);
    pluginAxes_ = {plugin_->registered("Aileron"), plugin_->registered("Elevator"), plugin_->registered("Throttle"),
                   plugin_->registered("Rudder")};
}

void Controller::findSceneObjects() {
    const auto stickOn = [this](const char* name) {
        const pf::Node* found = engine().find(name);
        Joystick* stick = found != nullptr ? found->getComponent<Joystick>() : nullptr;
        return stick != nullptr ? stick->handle<Joystick>() : pf::Handle<Joystick>();
    };
    // A handle that is already set survives when the scene has no such node, so the error below
    // appears just when a stick has neither.
    if (const pf::Handle<Joystick> left = stickOn("LStick")) jsL = left;
    if (const pf::Handle<Joystick> right = stickOn("RStick")) jsR = right;
    if (!jsL || !jsR)
        pf::Log::error("Controller: touch sticks \"LStick\" and \"RStick\" not found; touch input is off");
    for (Joystick* stick : {jsL.get(), jsR.get()}) {
        if (stick == nullptr) continue;
        stick->lockX = false;
        stick->lockY = false;
    }
    if (const pf::Node* node = engine().find("CloseUpCam"))
        if (CloseUpCam* camera = node->getComponent<CloseUpCam>()) closeUpCam = camera->handle<CloseUpCam>();
}

void Controller::update() {
    // Counted before the detection, so the first update looks with j at 1 and the last one that
    // can find a pad has j at 59.
    ++j;
    writeStickSetUp(true);
    detectPluginPad();
}

void Controller::detectPluginPad() {
    if (pluginPadConnected != 0 || j >= kPluginDetectFrames || !plugin_ || !plugin_->isConnected()) return;
    // The new start value has to reach the sticks before they are initialised again. Setting
    // pluginPadConnected to 2 then ends the detection and opens readPluginPad.
    thrStartVal = 0;
    writeStickSetUp(true);
    initSticks();
    pluginPadConnected = 2;
    if (Context::debugFlag) pf::Log::debug("Controller: plug-in pad connected");
}

void Controller::remapHandles(pf::HandleRemap& remap) {
    remap(jsL, jsR, closeUpCam);
}

}  // namespace rcsim
