/*
 * Samples the pilot's controls in the physics step and computes channel values on demand when
 * another part asks for them. Start creates the sampler and loads curves and shaping values;
 * before that, channel reads give 0 and the physics step does nothing. A read first sorts the
 * channel number into raw sticks, shaped channels or switch states. Shaped channels may pass a
 * stick through a curve, then apply expo, trim, limits and rate in that order. Nothing computed is
 * cached, so a changed trim or curve takes effect at the next read.
 */
#include "radio/SimTransmiter.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace rcsim {

namespace {

using Fields = std::array<float SimTransmiter::*, SimTransmiter::kChannels>;

// These tables let a channel number select a field through a pointer to member. The order within
// each table must follow the channels, since entry 0 belongs to channel 1.
constexpr Fields kTrims = {&SimTransmiter::trim1, &SimTransmiter::trim2, &SimTransmiter::trim3, &SimTransmiter::trim4,
                           &SimTransmiter::trim5, &SimTransmiter::trim6, &SimTransmiter::trim7, &SimTransmiter::trim8};
constexpr Fields kExpos = {&SimTransmiter::expo1, &SimTransmiter::expo2, &SimTransmiter::expo3, &SimTransmiter::expo4,
                           &SimTransmiter::expo5, &SimTransmiter::expo6, &SimTransmiter::expo7, &SimTransmiter::expo8};
constexpr Fields kRates = {&SimTransmiter::rate1, &SimTransmiter::rate2, &SimTransmiter::rate3, &SimTransmiter::rate4,
                           &SimTransmiter::rate5, &SimTransmiter::rate6, &SimTransmiter::rate7, &SimTransmiter::rate8};

constexpr float kMaxRate = 1.5f;

// Channels outside the shaped 1..8.
constexpr float kRawFirst = 10;  ///< 11..14: raw sticks (exclusive bounds 10 and 20)
constexpr float kRawLast = 20;
constexpr float kHoldOn = 56;
constexpr float kHoldOff = 65;
constexpr float kIdleUpOn = 78;
constexpr float kIdleUpOff = 87;

constexpr float kTxPlain = 0;
constexpr float kTxHeli = 1;
constexpr float kTxPlane = 2;

constexpr std::array<float, 5> kLineCurve = {-1, -0.5f, 0, 0.5f, 1};  ///< pitch and throttle: straight
constexpr std::array<float, 5> kZeroCurve = {0, 0, 0, 0, 0};          ///< tail pitch: no offset

SimTransmiter::Curve curveOf(const std::array<float, 5>& points) {
    return {points.begin(), points.end()};
}

bool validChannel(int ch) {
    return ch >= 1 && ch <= SimTransmiter::kChannels;
}

// Needs a channel already accepted by validChannel; channel 0 would wrap to a huge index.
std::size_t slot(int ch) {
    return static_cast<std::size_t>(ch - 1);
}

float finiteParam(const ParamsRecord& pr, float current, const std::string& key) {
    const float value = pr.getParamNum(current, key);
    return std::isfinite(value) ? value : current;
}

/// The channel number as 1..8, or 0 for any other value (fractions included).
int shapedChannel(float channel) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected
    // before the cast.
    if (!(channel >= 1 && channel <= SimTransmiter::kChannels)) return 0;
    const int whole = static_cast<int>(channel);
    // Converting back exposes fractions: 3.5 truncates to 3, which differs from 3.5, and gives 0.
    return static_cast<float>(whole) == channel ? whole : 0;
}

}  // namespace

void SimTransmiter::readShaping(const ParamsRecord& section, const Fields& fields, const char* prefix) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        float& field = this->*fields[slot(ch)];
        field = finiteParam(section, field, prefix + std::to_string(ch));
    }
}

// Every curve gets five points here, so a transmitter whose section lacks curve keys still has
// usable ones.
SimTransmiter::SimTransmiter(std::string type, std::string name)
    : SimPart(std::move(type), std::move(name)),
      pitchCurveNormal(curveOf(kLineCurve)),
      pitchCurveIdleUp(curveOf(kLineCurve)),
      pitchCurveThrottleHold(curveOf(kLineCurve)),
      throttleCurveNormal(curveOf(kLineCurve)),
      throttleCurveIdleUp(curveOf(kLineCurve)),
      throttleCurveThrottleHold(curveOf(kLineCurve)),
      tailPitchCurveNormal(curveOf(kZeroCurve)),
      tailPitchCurveIdleUp(curveOf(kZeroCurve)),
      tailPitchCurveThrottleHold(curveOf(kZeroCurve)) {}

void SimTransmiter::Start() {
    SimPart::Start();
    // Created before the section is looked up, so a transmitter without a section still samples
    // and answers with its defaults.
    gamePadCtrl_ = std::make_unique<GamePadControl>();
    const ParamsRecord* section = pr();
    if (section == nullptr) return;
    readCurve(pitchCurveNormal, "pitchCurveNormal");
    readCurve(pitchCurveIdleUp, "pitchCurveIdleUp");
    readCurve(pitchCurveThrottleHold, "pitchCurveThrottleHold");
    readCurve(throttleCurveNormal, "throttleCurveNormal");
    readCurve(throttleCurveIdleUp, "throttleCurveIdleUp");
    readCurve(throttleCurveThrottleHold, "throttleCurveThrottleHold");
    readCurve(tailPitchCurveNormal, "tailPitchCurveNormal");
    readCurve(tailPitchCurveIdleUp, "tailPitchCurveIdleUp");
    readCurve(tailPitchCurveThrottleHold, "tailPitchCurveThrottleHold");
    readShaping(*section, kTrims, "trim");
    readShaping(*section, kExpos, "expo");
    readShaping(*section, kRates, "rate");
    txmodel = finiteParam(*section, txmodel, "txmodel");
}

// Needs a section, which Start has checked. Points are gathered in a local list and moved into the
// curve only at the end, so each early return leaves the existing curve whole.
void SimTransmiter::readCurve(Curve& curve, const char* key) const {
    const std::vector<std::string>* values = pr()->values(key);
    if (values == nullptr) return;
    Curve points;
    for (const std::string& text : *values) {
        const std::optional<float> point = pf::TextNumbers::parseFloat(text, pf::Trim::WhiteSpace);
        if (!point || !std::isfinite(*point)) break;
        // The size is tested before adding, so 99 numbers are accepted and the hundredth rejects
        // the whole key. A text that is not a number in that place ends the list instead, and the
        // 99 points are used.
        if (points.size() == kMaxCurvePoints) {
            pf::Log::error("SimTransmiter " + name() + ": " + key +
                           " has 100 or more values, keeping the default curve");
            return;
        }
        points.push_back(*point);
    }
    if (points.empty()) {
        pf::Log::error("SimTransmiter " + name() + ": " + key + " has no number, keeping the default curve");
        return;
    }
    curve = std::move(points);
}

void SimTransmiter::FixedUpdate(float dt) {
    if (gamePadCtrl_ == nullptr) return;
    // Set before every sample, so the sampler works with the model this part currently belongs to.
    gamePadCtrl_->mctx = mctx();
    gamePadCtrl_->FixedUpdate(dt);
}

// Raises the magnitude to a power and puts the sign back, so both stick directions respond alike.
// Expo 0.5 gives exponent 0.5 and lifts 0.25 to 0.5; expo -0.5 gives exponent 2 and lowers 0.5 to
// 0.25. The end points 0 and 1 stay where they are.
float SimTransmiter::calcExpo(float expo, float value) {
    const float sign = value < 0 ? -1.0f : 1.0f;
    const double a = std::fabs(value);
    // The limits of 0.95 keep the exponent between about 0.05 and 20, away from zero and from a
    // division by zero.
    const double exponent = expo > 0 ? 1.0 - std::min(expo, 0.95f) : 1.0 / (1.0 + std::max(expo, -0.95f));
    // A straight curve (no expo) is the identity: exp(log(a)) rounds back to a in float, so skip both.
    if (exponent == 1.0) return sign * static_cast<float>(a);
    // A centred stick needs no special case: log(0) is minus infinity, and exp of that times a
    // positive exponent is 0. If the result is NaN, as with a NaN expo, the unshaped magnitude is
    // returned.
    const double shaped = std::exp(exponent * std::log(a));
    return sign * static_cast<float>(std::isnan(shaped) ? a : shaped);
}

void SimTransmiter::setTrim(int ch, float v) {
    if (validChannel(ch) && std::isfinite(v)) this->*kTrims[slot(ch)] = v;
}
float SimTransmiter::getTrim(int ch) const {
    return validChannel(ch) ? this->*kTrims[slot(ch)] : 0.0f;
}
void SimTransmiter::setExpo(int ch, float v) {
    if (validChannel(ch) && std::isfinite(v)) this->*kExpos[slot(ch)] = v;
}
float SimTransmiter::getExpo(int ch) const {
    return validChannel(ch) ? this->*kExpos[slot(ch)] : 0.0f;
}
void SimTransmiter::setRate(int ch, float v) {
    if (validChannel(ch) && std::isfinite(v)) this->*kRates[slot(ch)] = v;
}
float SimTransmiter::getRate(int ch) const {
    return validChannel(ch) ? this->*kRates[slot(ch)] : 0.0f;
}

float SimTransmiter::getCurveValue1NL(float in, std::span<const float> curve) const {
    // Maps 0..1 onto the stick range, so 0.5 becomes the centre, 0.
    return getCurveValue2NL(2 * in - 1, curve);
}

float SimTransmiter::getCurveValue1(float in, std::span<const float> curve) const {
    return getCurveValue2(2 * in - 1, curve);
}

float SimTransmiter::getCurveValue2(float in, std::span<const float> curve) const {
    return std::clamp(getCurveValue2NL(in, curve), -1.0f, 1.0f);
}

float SimTransmiter::getCurveValue2NL(float in, std::span<const float> curve) const {
    const float x = std::isfinite(in) ? std::clamp(in, -1.0f, 1.0f) : 0.0f;
    if (curve.empty()) return x;
    const std::size_t last = curve.size() - 1;
    if (last == 0) return curve[0];
    // Scales the input to a position along the points. With five points, 0.25 gives 1.25 * 0.5 * 4
    // = 2.5, which lies halfway between points 2 and 3; on the straight curve that is 0 * 0.5 +
    // 0.5 * 0.5 = 0.25.
    const float position = (x + 1) * 0.5f * static_cast<float>(last);
    const std::size_t index = std::min(static_cast<std::size_t>(position), last);
    // Full deflection lands exactly on the last point, which has no right neighbour, so it must
    // return before index + 1 is read.
    if (index == last) return curve[last];
    const float fraction = position - static_cast<float>(index);
    // Weighted sum rather than a difference of neighbours: far-apart points cannot overflow to inf - inf.
    return curve[index] * (1 - fraction) + curve[index + 1] * fraction;
}

float SimTransmiter::skillCoefficient() const {
    const ModelControl* model = mctx();
    if (model == nullptr) return 1;  // no model to ask: full travel
    switch (model->getSkillLevel()) {
        case 1:
            return 0.33f;
        case 2:
            return 0.66f;
        default:
            return 1;
    }
}

// Trim is divided by k because the whole sum is multiplied by k afterwards, so the skill level
// reduces stick travel but not trim. At k = 0.33 and rate 1, a trim of 0.1 with a centred stick
// gives 0.33 * 0.303, about 0.1. The clamp still limits stick and trim together, so the output
// stays within k times the rate. No skill coefficient is zero, which the division relies on.
float SimTransmiter::shapeWithSkill(int ch, float x) const {
    const float k = skillCoefficient();
    const float rate = std::clamp(getRate(ch), -kMaxRate, kMaxRate);
    return k * rate * std::clamp(calcExpo(getExpo(ch), x) + getTrim(ch) / k, -1.0f, 1.0f);
}

float SimTransmiter::shapeDirect(int ch, float x) const {
    const float rate = std::clamp(getRate(ch), -kMaxRate, kMaxRate);
    // The rate is applied outside the inner clamp, so the output can reach 1.5 in either
    // direction.
    return rate * std::clamp(calcExpo(getExpo(ch), x) + getTrim(ch), -1.0f, 1.0f);
}

// Throttle hold is tested first and wins when idle-up is on too. The pointers refer to this
// object's own curves, and the sampler must exist, which getControlData ensures.
SimTransmiter::CurveSet SimTransmiter::currentCurves() const {
    if (gamePadCtrl_->throttleHold() == 1)
        return {&throttleCurveThrottleHold, &pitchCurveThrottleHold, &tailPitchCurveThrottleHold};
    if (gamePadCtrl_->flightMode() == 1) return {&throttleCurveIdleUp, &pitchCurveIdleUp, &tailPitchCurveIdleUp};
    return {&throttleCurveNormal, &pitchCurveNormal, &tailPitchCurveNormal};
}

float SimTransmiter::tableChannel(int ch) const {
    // The model number must match exactly, so a value such as 1.5 reads 0 on all eight channels.
    if (txmodel != kTxPlain && txmodel != kTxHeli && txmodel != kTxPlane) return 0;
    const GamePadControl& pad = *gamePadCtrl_;
    const float throttle = pad.trotStickDirect();
    const bool heli = txmodel == kTxHeli;
    const bool curved = txmodel != kTxPlain;
    switch (ch) {
        case 1:
            return shapeWithSkill(1, pad.aelStickDirect());
        case 2:
            return shapeWithSkill(2, pad.elevStickDirect());
        case 3:
            // The curve is applied to the stick first; expo, trim and rate then act on the curve's
            // output.
            return shapeDirect(3, curved ? getCurveValue2(throttle, *currentCurves().throttle) : throttle);
        case 4:
            // The tail-pitch offset follows the throttle stick and is added before shaping, so
            // rudder expo, rate and skill act on the sum. That sum may pass 1, and the clamp in
            // shapeWithSkill limits it.
            return shapeWithSkill(
                4, pad.rudStickDirect() + (heli ? getCurveValue2(throttle, *currentCurves().tailPitch) : 0.0f));
        case 5:
            return shapeDirect(5, pad.holdOnRow());
        case 6:
            return shapeDirect(6, heli ? getCurveValue2(throttle, *currentCurves().pitch) : pad.holdOffRow());
        case 7:
            return shapeDirect(7, pad.idleOnRow());
        // Only channel 8 arrives here, because the caller passes whole channels from 1 to 8.
        default:
            return shapeDirect(8, pad.idleOffRow());
    }
}

float SimTransmiter::getControlData(float channel) const {
    if (gamePadCtrl_ == nullptr) return 0;
    const GamePadControl& pad = *gamePadCtrl_;
    // Within this range only the exact values 11 to 14 answer; 12.5 or 15 reads 0 and never
    // reaches the tests below.
    if (channel > kRawFirst && channel < kRawLast) {
        const float raw = channel - kRawFirst;
        if (raw == 1) return pad.aelStickDirect();
        if (raw == 2) return pad.elevStickDirect();
        if (raw == 3) return pad.trotStickDirect();
        if (raw == 4) return pad.rudStickDirect();
        return 0;
    }
    if (const int ch = shapedChannel(channel); ch != 0) return tableChannel(ch);
    if (channel == kHoldOn) return pad.throttleHold();
    // The paired channels are complements, so with hold at 1 channel 56 reads 1 and channel 65
    // reads 0.
    if (channel == kHoldOff) return 1 - pad.throttleHold();
    if (channel == kIdleUpOn) return pad.flightMode();
    if (channel == kIdleUpOff) return 1 - pad.flightMode();
    return 0;
}

}  // namespace rcsim
