#pragma once
// The transmitter of a model (section type "transmiter"): its sampler reads
// the sticks and the model's switches each physics step; channel reads shape
// them with each channel's trim, expo and rate, scale aileron, elevator and
// rudder by the skill level, and pass the throttle stick through curves.
// Linked to nothing; receivers link to it.
//
// Channels (every transmitter model):
//   11-14     the raw sampled aileron, elevator, throttle and rudder
//   56 / 65   throttle hold / 1 - throttle hold
//   78 / 87   idle-up / 1 - idle-up
//   1-8       by txmodel, shaped with F (skill) or G (no skill):
//             F(x) = k * clamp(rate, ±1.5) * clamp(expo(x) + trim / k, ±1),  k = 0.33, 0.66, 1 by skill 1-3
//             G(x) = clamp(rate, ±1.5) * clamp(expo(x) + trim, ±1)
//             ch 1 F(aileron), 2 F(elevator), 3 G(throttle), 4 F(rudder), 5-8 G(row input 5-8);
//             txmodel 1 (helicopter): 3 G(throttle curve), 4 F(rudder + tail-pitch curve), 6 G(pitch curve);
//             txmodel 2 (plane): 3 G(throttle curve); any other txmodel: 1-8 read 0.
// Every other channel, and every channel before Start, reads 0.
//
// Curves: 1 to 99 points spread evenly over the stick range -1..1 (one point:
// constant), chosen by throttle hold, else idle-up, else normal. A curve key
// holds the points as its successive values; reading stops at the first value
// that is not a number; a key without a first number, or with 100 or more,
// keeps the built-in curve.
//
// Keys: "pitchCurveNormal", "pitchCurveIdleUp", "pitchCurveThrottleHold",
// "throttleCurveNormal", "throttleCurveIdleUp", "throttleCurveThrottleHold",
// "tailPitchCurveNormal", "tailPitchCurveIdleUp", "tailPitchCurveThrottleHold",
// "trim1".."trim8", "expo1".."expo8", "rate1".."rate8", "txmodel".

#include "radio/GamePadControl.h"
#include "radio/SimPart.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rcsim {

class ParamsRecord;

class SimTransmiter : public SimPart {
public:
    using Curve = std::vector<float>;

    static constexpr int kChannels = 8;
    static constexpr std::size_t kMaxCurvePoints = 99;

    SimTransmiter(std::string type, std::string name);

    /// Base keys, then creates the sampler and reads the transmitter's keys.
    void Start() override;
    /// Points the sampler at the model and samples.
    void FixedUpdate(float dt) override;
    float getNumberOfChannels() const override { return kChannels; }
    float getControlData(float channel) const override;

    /// s * |v|^(1 - min(expo, 0.95)) for expo > 0, else s * |v|^(1 / (1 + max(expo, -0.95))); s the sign of v.
    static float calcExpo(float expo, float value);

    /// Channel ch (1..8); other channels: the set does nothing, the get reads 0. Non-finite values are ignored.
    void setTrim(int ch, float v);
    float getTrim(int ch) const;
    void setExpo(int ch, float v);
    float getExpo(int ch) const;
    void setRate(int ch, float v);
    float getRate(int ch) const;

    /// getCurveValue2NL at 2 * in - 1 (input 0..1).
    virtual float getCurveValue1NL(float in, std::span<const float> curve) const;
    /// getCurveValue2 at 2 * in - 1 (input 0..1).
    virtual float getCurveValue1(float in, std::span<const float> curve) const;
    /// getCurveValue2NL clamped to -1..1.
    virtual float getCurveValue2(float in, std::span<const float> curve) const;
    /// The curve at in (clamped to -1..1; non-finite reads as 0), interpolated linearly between points;
    /// an empty curve gives the clamped input.
    virtual float getCurveValue2NL(float in, std::span<const float> curve) const;

    /// The sampler; null before Start.
    GamePadControl* gamePadCtrl() const { return gamePadCtrl_.get(); }

    float txmodel = 2;  ///< 0 plain, 1 helicopter, 2 plane
    Curve pitchCurveNormal;
    Curve pitchCurveIdleUp;
    Curve pitchCurveThrottleHold;
    Curve throttleCurveNormal;
    Curve throttleCurveIdleUp;
    Curve throttleCurveThrottleHold;
    Curve tailPitchCurveNormal;
    Curve tailPitchCurveIdleUp;
    Curve tailPitchCurveThrottleHold;
    float trim1 = 0, trim2 = 0, trim3 = 0, trim4 = 0, trim5 = 0, trim6 = 0, trim7 = 0, trim8 = 0;
    float expo1 = 0, expo2 = 0, expo3 = 0, expo4 = 0, expo5 = 0, expo6 = 0, expo7 = 0, expo8 = 0;
    float rate1 = 1, rate2 = 1, rate3 = 1, rate4 = 1, rate5 = 1, rate6 = 1, rate7 = 1, rate8 = 1;

private:
    struct CurveSet {
        const Curve* throttle;
        const Curve* pitch;
        const Curve* tailPitch;
    };

    using Fields = std::array<float SimTransmiter::*, kChannels>;

    void readCurve(Curve& curve, const char* key) const;
    /// prefix + "1".."8" into the eight fields; a missing or non-finite value keeps the field.
    void readShaping(const ParamsRecord& section, const Fields& fields, const char* prefix);
    CurveSet currentCurves() const;
    /// With skill: F of channel ch (1..8).
    float shapeWithSkill(int ch, float x) const;
    /// Without skill: G of channel ch (1..8).
    float shapeDirect(int ch, float x) const;
    float tableChannel(int ch) const;
    float skillCoefficient() const;

    std::unique_ptr<GamePadControl> gamePadCtrl_;
};

}  // namespace rcsim
