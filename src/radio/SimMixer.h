#pragma once
// A mixer of a model (section type "mixer"): combines its inputs into its
// output channels. Two-input laws (controlMode 0, 2 and others: linear; 1: a
// schedule over the body's speed; 3: the second input scales the first; 5, 6:
// throttle blends) give the same value on every channel. Mode 4 is the
// multicopter mix: aileron, elevator, throttle and rudder inputs become the
// four motor commands on channels 1 (front left), 2 (front right), 3 (back
// left) and 4 (back right). Before the mix its step runs the multicopter
// assists on the sampled sticks, in this order: tilt levelling, height hold on
// the throttle, turn coordination, drift stop, attitude hold, then one axis
// gyro each on aileron, elevator and rudder.

#include "platform/math/Vec3.h"
#include "radio/AxisGyro.h"
#include "radio/GyroSettings.h"
#include "radio/PIDController.h"
#include "radio/SimPart.h"

#include <array>
#include <string>
#include <utility>

namespace rcsim {

namespace pf = rcsim::platform;

class SimMixer : public SimPart {
public:
    /// One channel source of the mixer: which part and channel it reads, and the last value read.
    struct Input {
        float chanel = 1;
        std::string name = "none";
        std::string type = "none";
        SimPart* controllingPart = nullptr;  ///< a part of the same model, which outlives the link
        float controlData = 0;               ///< last finite value read; 0 at first
    };

    SimMixer(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

    /// Base keys, then the mixer's own; absent or non-finite numbers keep the defaults.
    void Start() override;
    /// Each of the six inputs takes the last part of the list whose name and type equal its own.
    void findControllingPart(const ControlSources& parts) override;
    /// Samples the inputs; in mode 4 runs the multicopter assists into aCtl, eCtl, tCtl and rCtl.
    void FixedUpdate(float dt) override;
    /// The law of controlMode over the latest samples; never a non-finite value.
    float getControlData(float channel) const override;

    Input input1, input2;
    float linkRatio1 = 1;
    float linkRatio2 = 1;
    float controlMode = 0;
    mutable float cval = 0;  ///< last two-input output

    float mode1LowSpeedMPH = 0;
    float mode1HighSpeedMPH = 0.5f;
    float mode1LinkRatio = 0;

    Input inputA, inputE, inputT, inputR;  ///< multicopter aileron, elevator, throttle, rudder

    float autoLevelCoef = 0;
    float autoTurnControl = 0;
    float autoHeightControl = 0;
    float autoDriftCoef = 0;
    float autoDriftCtlZoneCoef = 0.1f;
    float autoCyclicControl = 0;

    /// The mixer's own gyro defaults: control mix off, a little heading-hold mix, firmer rate gain.
    static constexpr GyroSettings kGyroDefaults{
        .enableHeadingHoldMix = 0.2f, .gyroControlGain = 0.6f, .gyroHeadingHoldGain = 0, .gyroRateGain = 0.9f};
    GyroSettings gyroA = kGyroDefaults, gyroE = kGyroDefaults, gyroR = kGyroDefaults;

    pf::Vec3 vAng;                                     ///< degrees: the model's attitude, see calcEilerAngles
    float aTmp1 = 0, eTmp1 = 0, tTmp1 = 0, rTmp1 = 0;  ///< multicopter values under assist
    float aCtl = 0, eCtl = 0, tCtl = 0, rCtl = 0;      ///< multicopter assisted outputs
    mutable float flVal = 0, frVal = 0, blVal = 0, brVal = 0;
    float spdSave = 0;        ///< m, world height the height hold keeps
    float spdOld = 0;         ///< m/s, last non-zero climb-rate demand
    bool spdSaveSet = false;  ///< a held height has been taken since the start

    /// Climb rate (m/s) by throttle stick: none in the middle band, up to 6 m/s at the ends.
    static constexpr std::array<float, 4> msPts{-1, -0.2f, 0.2f, 1};
    static constexpr std::array<float, 4> msVal{-6, 0, 0, 6};

    PIDController vSpeedPID;  ///< climb rate
    PIDController vLevelPID;  ///< held height
    PIDController xPID;       ///< roll attitude
    PIDController zPID;       ///< pitch attitude
    AxisGyro gyroX{"X-Axis"};
    AxisGyro gyroY{"Y-Axis"};
    AxisGyro gyroZ{"Z-Axis"};
    static constexpr float pi2 = 6.2831855f;

    /// Piecewise-linear value of the stick f over the rising points p with values c; the end values
    /// outside the points. A stick that is not a number counts as centred (0).
    static float getCurveValue(float f, const std::array<float, 4>& c, const std::array<float, 4>& p);

private:
    static constexpr float kMphPerMetrePerSecond = 2.2369f;

    /// What the assists read of the host model in one step; zeros without a model, body or node.
    struct BodyState {
        pf::Vec3 up{0, 1, 0};     ///< world up in the model's axes
        pf::Vec3 localVelocity;   ///< m/s, the body's velocity in the model's axes
        float verticalSpeed = 0;  ///< m/s, world
        float height = 0;         ///< m, world height of the model
        pf::Vec3 omega;           ///< rad/s, the model's angular velocity in its own axes
    };

    void readInput(Input& input, const std::string& prefix);
    float readNumber(float fallback, const std::string& key) const;
    static void sample(Input& input);

    float twoInputMix(float channel) const;
    float speedSchedule(float linearMix) const;
    float motorCommand(float channel) const;

    void setPidGains();
    BodyState readBody() const;
    void calcEilerAngles();
    void multicopterAssists(float dt);
    void coning(const pf::Vec3& up);
    void heightHold(const BodyState& state);
    void turnControl(const pf::Vec3& localVelocity);
    void driftStop(const pf::Vec3& localVelocity);
    void attitudeHold();
    void runGyros(float dt, const pf::Vec3& omega);
};

}  // namespace rcsim
