#pragma once
// A drive source with up to four drive shafts (a motor). Propellers and rotors
// hand in their load torque and rotating inertia each physics step and get
// their shaft's speed back, with the shaft's gear ratio and freewheel applied.

namespace rcsim {

class GearBoxInterface {
public:
    virtual ~GearBoxInterface() = default;

    virtual float getNumberOfDriveshafts() const = 0;
    /// Registers the caller's load on shaft shaftIdNumber (1..4) and returns the shaft's speed in rpm.
    virtual float getDrifeshaftRPM(float shaftIdNumber, float rMI, float appliedTorque, float fdt) = 0;
    /// The shaft's speed in rpm without registering a load or applying a freewheel.
    virtual float getDrifeshaftRPM(float shaftIdNumber) = 0;
    /// The load torque last registered on the shaft, as the caller handed it in.
    virtual float getTorque(float shaftIdNumber) const = 0;
    /// The throttle fraction 0..1.
    virtual float getThrotPos() const = 0;

protected:
    GearBoxInterface() = default;
    GearBoxInterface(const GearBoxInterface&) = default;
    GearBoxInterface& operator=(const GearBoxInterface&) = default;
};

}  // namespace rcsim
