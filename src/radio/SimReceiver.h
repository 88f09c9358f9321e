#pragma once
// A receiver of a model (section type "receiver"): passes its transmitter's
// channels on and runs the flight assists.
//
// controlMode 1 replaces channels 1-4 and 6 by assisted values: the
// helicopter set (auto level, turn coordination, drift stop, height hold with
// climb-rate control) or the plane set (wing leveller, hover assist, altitude
// hold), each followed by the built-in axis gyros. Every other mode passes the
// channels through, and the assists do not run. The autopilot panels switch
// the sets with setHeliAP / setPlaneAP.
//
// The assists work in the model's own axes as its files give them: roll
// about x, yaw about y, pitch about z; hovering, world up lies along -x. The
// body state read each step (pose, velocity, ModelControl::localAngularVelocity)
// counts as 0 where it is not finite; so does a channel of the transmitter,
// except the throttle sticks (3, 13), which count as -1 (idle).

#include "radio/AxisGyro.h"
#include "radio/GyroSettings.h"
#include "radio/PIDController.h"
#include "radio/SimPart.h"

#include "platform/math/Vec3.h"

#include <array>
#include <span>
#include <string>
#include <utility>

namespace rcsim {

namespace pf = rcsim::platform;

class SimReceiver : public SimPart {
public:
    static constexpr float HELI_CONTROL = 0;
    static constexpr float PLANE_CONTROL = 1;

    SimReceiver(std::string type, std::string name);

    /// The base keys, then the receiver's own; an absent or non-finite number keeps its default.
    void Start() override;
    /// The helicopter set when controlType is HELI_CONTROL, the plane set when it is PLANE_CONTROL.
    void FixedUpdate(float dt) override;
    /// No transmitter: -1 on channel 3, 0 elsewhere. controlMode 1: the assisted values on 1-4 and 6 and the
    /// transmitter's on every other channel. Any other mode: the transmitter's channels. Never non-finite.
    float getControlData(float channel) const override;

    /// The helicopter panel: coefficients 0..1, height flag 0 or 1. Non-finite arguments count as 0.
    void setHeliAP(float controlMode, float autoLevelCoef, float autoDriftCoef, float cyclicGyroCoef,
                   float autoHeightControl);
    /// The plane panel: coefficients 0..1. Non-finite arguments count as 0.
    void setPlaneAP(float autoPilotOn, float autoAileronCoef, float autoElevatorCoef, float autoHoverCoef,
                    float propDampingCoef, float cyclicGyroCoef);

    /// Piecewise-linear value of f over the points p (ascending) with the values c. Arrays that are empty
    /// or of different lengths give f; a NaN f counts as 0.
    static float getCurveValue(float f, std::span<const float> c, std::span<const float> p);
    /// The plane's height controller towards height (m, world); elevator command.
    float autoAltitudeHoldCtrl(float height);
    /// The plane's climb-rate controller towards targetVertSpeed (m/s); elevator command.
    float autoVertSpeedCtrl(float targetVertSpeed);

    void HeliController(float dt);
    void PlaneController(float dt);

    // --- mode and assists ------------------------------------------------------------------------
    float controlType = HELI_CONTROL;
    float controlMode = 0;  ///< 0 pass-through, 1 assists on; any other value passes through
    float autoLevel = 1;
    float autoLevelCoef = 0.5f;
    float autoTurnControl = 0;
    float autoHeightControl = 0;
    float autoDriftCoef = 0;
    float autoDriftCtlZoneCoef = 1.1f;  ///< stick travel over which drift stop fades; ≤ 0 acts as 0.001
    float autoStabInverted = 0;
    float autoAileronControl = 1;
    float autoAileronCoef = 0;
    float autoElevatorControl = 0;
    float autoElevatorCoef = 0;
    float autoHover = 1;
    float autoHoverCoef = 0;
    float cyclicGyroCoef = 0;   ///< blend of gyro outputs (1) and assisted values (0)
    float propDampingCoef = 1;  ///< stored for the panel; not read here
    GyroSettings gyroSetA;
    GyroSettings gyroSetE;  ///< heading-hold rate 1
    GyroSettings gyroSetR;  ///< heading-hold rate 1, rate and heading-hold gains 0.9
    float pi2 = 6.2831855f;

    // --- working values --------------------------------------------------------------------------
    float controlDataA = 0, controlDataE = 0, controlDataT = -1, controlDataR = 0, controlDataP = 0;
    float aTmp1 = 0, eTmp1 = 0, tTmp1 = -1, rTmp1 = 0, pTmp1 = 0;
    float aCtl = 0, eCtl = 0, tCtl = -1, rCtl = 0, pCtl = 0;  ///< assisted outputs, -1..1
    bool inv = false;                                         ///< upside down at the last attitude check
    bool throtleHold = false;
    bool idleUp = false;
    float desiredHeight = 0;  ///< m, world
    float pCtl1 = 0;          ///< climb-rate part of the height control
    float pCtl2 = 0;          ///< height part of the height control
    float levelTime = 2;      ///< s the plane's elevator stick must sit centred before the height is held
    float levelTime1 = 0;     ///< s it has sat centred
    bool heightSet = false;   ///< the plane holds desiredHeight

    static constexpr std::array<float, 6> msPts{-1, -0.25f, -0.1f, 0.1f, 0.25f, 1};
    static constexpr std::array<float, 6> msVal{-6, -1, 0, 0, 1, 6};          ///< m/s
    static constexpr std::array<float, 6> msValPlanes{-16, -3, 0, 0, 3, 16};  ///< m/s
    static constexpr std::array<float, 5> msTrotPts{-1, -0.2f, 0, 0.5f, 1};
    static constexpr std::array<float, 5> msTrotValPlanes{-5, 0, 0, 0, 1};  ///< m/s

    PIDController vSpeedPID;
    PIDController vHeightPID;
    PIDController xPID;
    PIDController zPID;
    AxisGyro gyroX{"X-Axis"};
    AxisGyro gyroY{"Y-Axis"};
    AxisGyro gyroZ{"Z-Axis"};

private:
    /// The body as the assists see it this step; finite throughout. Without the model's root node: level and
    /// at rest at height 0 (the angular velocity is still the model's).
    struct Host {
        pf::Vec3 up{0, 1, 0};     ///< world up in model axes
        pf::Vec3 localVelocity;   ///< m/s, model axes
        float verticalSpeed = 0;  ///< m/s, world
        float height = 0;         ///< m, world
        pf::Vec3 omega;           ///< rad/s, model axes
    };
    /// Angles in degrees between world up and the model's up in its two vertical planes.
    struct Attitude {
        float axy = 0;  ///< in the x-y plane (pitch)
        float ayz = 0;  ///< in the y-z plane (roll)
    };

    Host readHost() const;
    float readChanel(float channel) const;
    /// Channels 1-4, 6 and the switches; false without a transmitter or with the assists off.
    bool sampleInputs();
    Attitude attitudeCheck(const pf::Vec3& up);
    void turnCoordination(const Host& host);
    void driftStop(const Host& host);
    /// engaging: the hold did not run in the last step, so it takes the current height.
    void heliHeightHold(const Host& host, bool engaging);
    /// engaging: the hold did not run in the last step, so no earlier centred time or height counts.
    void planeAltitudeHold(const Host& host, float dt, bool engaging);
    /// Keeps every output finite and in range: -1..1, a non-finite one 0 (throttle -1).
    void settleOutputs();
    float readNumber(float fallback, const std::string& key) const;

    bool heightHoldRan_ = false;    ///< the helicopter height hold ran in the last step
    bool altitudeHoldRan_ = false;  ///< the plane altitude hold ran in the last step
};

}  // namespace rcsim
