#pragma once
// A motor of a model (section type "motor"): computes its speed and torque
// each physics step and drives the propellers and rotors that name it.
//
// Each step it reads its throttle, takes the power available at its present
// speed from its power curve, scales it by the throttle with a governor fade
// that holds the speed near the throttle setting, and integrates its speed
// against the loads and inertias its shafts reported in their last
// registration. It answers no channels.

#include "radio/GearBoxInterface.h"
#include "radio/SimPart.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {

class SimMotor : public SimPart, public GearBoxInterface {
public:
    static constexpr int shaftN = 4;

    SimMotor(std::string type, std::string name);

    /// Base keys, then the motor's own; the throttle source is linked by inputThrotName/inputThrotType.
    void Start() override;
    void FixedUpdate(float dt) override;

    float getNumberOfDriveshafts() const override { return 1; }
    float getDrifeshaftRPM(float shaftIdNumber, float rMI, float appliedTorque, float fdt) override;
    float getDrifeshaftRPM(float shaftIdNumber) override;
    float getTorque(float shaftIdNumber) const override;
    float getThrotPos() const override { return curThrot; }
    /// The engine factor of a convertible model's current form by transformType; 1 otherwise.
    float getTransEngineCoef() const;

    std::string breakPartName;
    float cutoffTrim = 0.08f;  ///< lowest throttle fraction accepted
    std::array<float, shaftN> gearRatio{1, 5, 1, 1};
    std::array<float, shaftN> oneWayBB{1, 0, 0, 0};  ///< 1: one-way bearing on that shaft
    float engineBrakingCoef = 1;
    float inputThrotChanel = 1;
    std::string inputThrotName = "none";
    std::string inputThrotType = "none";
    float maxRPM = 7000;              ///< reported speed at the top of the internal range
    float maxRPM1 = 2000;             ///< internal speed range of the power curve
    float motorRotatingMass = 0.1f;   ///< pounds; stored only
    float motorRotatingMassDiam = 1;  ///< inches; stored only
    float motorMI = 0;
    std::vector<float> powerCurveWatts{0, 90, 120, 150, 150, 140};  ///< evenly spaced over 0..maxRPM1
    float startDelay = 1;                                           ///< s over which the reported speed ramps up
    float timeWorking = 0;

    float throtControl = -1;  ///< -1..1 after the cut-off raise
    float curThrot = 0;       ///< 0..1 before the cut-off raise

    float currentVelocity = 0;  ///< rad/s, never below 0
    float currentRPM1 = 0;      ///< internal speed, rpm
    float currentRPM = 0;       ///< reported speed, rpm
    float currentMaxPowerWatts = 0;
    float currentPowerWatts = 0;
    float currentTorque = 0;  ///< pound-feet
    float currentEnergy = 0;

    std::array<float, shaftN> appliedT{};  ///< load torque referred to the motor
    std::array<float, shaftN> rotMI{};     ///< inertia referred to the motor
    std::array<float, shaftN> shaftRPM{};
    std::array<float, shaftN> oneWayVelocity{};  ///< rad/s of the freewheeling side
    std::array<float, shaftN> oneWayRPM{};
    float totalAppliedTorque = 0;
    float totalRotMI = 0;
    int sid1 = 0;  ///< the reference shaft

private:
    void readKeys();
    void readPowerCurve();
    float powerAt(float x) const;
    void logStep(float acc) const;
};

}  // namespace rcsim
