#pragma once
// The parameter text of a model with 30 radio parts of every kind, shared by
// the radio step's allocation test and its benchmark.

#include <string>
#include <vector>

namespace rcsim::test {

/// A helicopter-style transmitter with curves, a receiver with its helicopter assists on, 10 servos
/// (two of them on transformation channels), 5 mixers of different laws fed by servos (one the
/// multicopter mix with every assist), 5 gyros on the three axes, 3 switches and 5 motors driven by
/// servos and mixers: 30 radio parts.
inline std::vector<std::string> thirtyRadioParts() {
    std::vector<std::string> lines = {"#begin params",         "verNumber 6",      "modelMass 2",
                                      "centerOfGravity 0 0 0", "dimensions 1 1 1", "#end params"};
    const auto section = [&lines](const std::string& kind, const std::string& name,
                                  const std::vector<std::string>& keys) {
        lines.push_back("#begin " + kind + "." + name);
        lines.insert(lines.end(), keys.begin(), keys.end());
        lines.push_back("#end " + kind + "." + name);
    };
    const auto n = [](int i) { return std::to_string(i); };
    section("transmiter", "Tx",
            {"txmodel 1", "throttleCurveNormal -1 0 0.5 1", "pitchCurveNormal -0.5 0 0.5",
             "tailPitchCurveNormal 0 0.1 0.2", "expo1 0.3", "rate2 1.2", "trim4 0.05"});
    section("receiver", "Rx",
            {"inputName Tx", "inputType transmiter", "controlMode 1", "autoLevelCoef 0.7", "autoTurnControl 1",
             "autoHeightControl 1", "autoDriftCoef 0.5"});
    for (int i = 0; i < 10; ++i) {
        const int channel = i < 8 ? i % 8 + 1 : 100 + i;
        section("servo", "S" + n(i),
                {"inputName Rx", "inputType receiver", "inputChanel " + n(channel), "servoSpeed 0.05"});
    }
    const std::vector<std::string> modes = {"0", "1", "3", "4", "5"};
    for (int i = 0; i < 5; ++i)
        section("mixer", "M" + n(i),
                {"controlMode " + modes[static_cast<std::size_t>(i)], "input1Name S" + n(i), "input1Type servo",
                 "input2Name S" + n(i + 1), "input2Type servo", "inputAName S0", "inputAType servo", "inputEName S1",
                 "inputEType servo", "inputTName S2", "inputTType servo", "inputRName S3", "inputRType servo",
                 "mode1HighSpeedMPH 20", "autoLevelCoef 0.5", "autoTurnControl 1", "autoHeightControl 1",
                 "autoDriftCoef 0.5", "autoCyclicControl 1"});
    const std::vector<std::string> axes = {"x", "y", "z", "Y", "X"};
    for (int i = 0; i < 5; ++i)
        section("gyro", "G" + n(i),
                {"input1Name S" + n(i), "input1Type servo", "input1Chanel 1",
                 "gyroAxis " + axes[static_cast<std::size_t>(i)], "gyroHeadingHoldGain 0.5"});
    for (int i = 0; i < 3; ++i)
        section("switch", "Sw" + n(i), {"inputName S" + n(i + 2), "inputType servo", "servoLinkRatio 0.2"});
    for (int i = 0; i < 5; ++i) {
        const bool fromMixer = i % 2 == 1;
        section("motor", "E" + n(i),
                {"inputThrotName " + (fromMixer ? "M" + n(i) : "S2"),
                 std::string("inputThrotType ") + (fromMixer ? "mixer" : "servo"), "inputThrotChanel 1",
                 "powerCurveWatts 0 50 100 150 120", "driveshaft2GearRatio 4"});
    }
    return lines;
}

}  // namespace rcsim::test
