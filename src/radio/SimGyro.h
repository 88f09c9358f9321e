#pragma once
// A gyro of a model (section type "gyro"): a one-axis gyro, such as a
// helicopter tail gyro, between a channel source and a servo or rotor. It
// stabilises the value of input 1 against the model's angular velocity in its
// own axes (ModelControl::localAngularVelocity) and gives the result on
// channel 1. Input 2 is sampled but does not enter the output.

#include "radio/AxisGyro.h"
#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimGyro : public SimPart {
public:
    SimGyro(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

    float getNumberOfChannels() const override { return 1; }
    /// Channel 1: the output, negated when reverseDirection is set; every other channel 0.
    float getControlData(float channel) const override;
    /// Every candidate whose name and type equal input 1's (or input 2's) becomes that input's source:
    /// the last match wins. The common inputName link is kept as every part does; it feeds nothing.
    void findControllingPart(const ControlSources& parts) override;
    /// The base keys, then the gyro's own; a number that is not finite keeps its default.
    void Start() override;
    void FixedUpdate(float dt) override;
    /// Resets the three axis gyros.
    void reset();

    float input1Chanel = 1;
    std::string input1Name = "none";
    std::string input1Type = "none";
    SimPart* controllingPart1 = nullptr;  ///< a part of the same model, which outlives the link
    float controlData1 = 0;
    float input2Chanel = 1;
    std::string input2Name = "none";
    std::string input2Type = "none";
    SimPart* controllingPart2 = nullptr;  ///< a part of the same model, which outlives the link
    float controlData2 = 0;

    AxisGyro gyroX{"X-Axis"};
    AxisGyro gyroY{"Y-Axis"};
    AxisGyro gyroZ{"Z-Axis"};
    std::string gyroAxis = "y";
    float gyroAxisVal = 1;  ///< 0 x, 1 y, 2 z

    float softwareVersion = 1;
    float gyroControlGain = 0;
    float gyroRateGain = 1;
    float gyroHeadingHoldGain = 1;
    float enableControlMix = 1;
    float enableHeadingHoldMix = 1;
    float resolutionMaxRotationsPerSec = 5;
    float resolutionMinRotationsPerSec = 2e-4f;
    float headingHoldMaxRotationsPerSec = 2;
    float headingHoldRangeDegree = 30;
    float reverseDirection = 0;
    float pi2 = 6.2831855f;

    float controlSignal = 0;  ///< the output, -1..1

private:
    void traceStep() const;
};

}  // namespace rcsim
