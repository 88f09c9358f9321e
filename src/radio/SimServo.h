#pragma once
// A servo of a model (section type "servo"): each physics step it moves toward
// the signal of its controlling part, or of the model's transformation channel
// (input channel - 100) for an input channel of 100 to 159; each frame it moves
// or turns the body, flight-model and collider nodes of the physical part it
// drives, or feeds its signal to the lifting surface of that part as a lift
// and drag multiplier. Answers its position on channels 1 and 2.

#include "aero/PhysicsPart.h"
#include "platform/scene/Handle.h"
#include "radio/SimPart.h"
#include "radio/VTServo.h"

#include <string>
#include <utility>

namespace rcsim {

class PhysicsWing;

class SimServo : public SimPart {
public:
    static constexpr int TYPE_DIRECT = 6;   ///< follows its input at once
    static constexpr int TYPE_RETRACT = 9;  ///< two-position retract

    SimServo(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

    /// Base keys, then the servo's own; the start value is clamped to -1..1 and becomes the position.
    void Start() override;
    /// Binds the physical part it drives among the candidates (lifting surfaces, drag spheres,
    /// propellers, in the model's calling order). None does nothing.
    void findControlledPart(const ControlSources& parts);
    /// One step of travel toward the input; servoSignal = position x ratio + trim.
    void FixedUpdate(float dt) override;
    /// Moves or turns the controlled part's nodes by the signal, or sets the multipliers of the lifting
    /// surface on the first child of its flight-model node to the unclamped signal.
    void Update(float dt) override;

    /// 1: the signal clamped to -1..1 (in place; the unclamped value is kept in servoSignalNoClip);
    /// 2: the signal as it stands; any other: startValue.
    float getControlData(float channel) const override;

    std::string controlledPartName;
    std::string controlledPartType;
    pf::Handle<PhysicsPart> controlledPart;  ///< the physical part it drives; null when unbound
    float inputChanel = 0;                   ///< channel of the controlling part; 100.. a transformation channel
    std::string breakPartName = "none";
    std::string controlledAxisName = "z";
    std::string controlledPartMovement = "rotate";
    float servoLinkRatio = -0.7f;
    float servoLinkTrim = 0.7f;
    float servoSpeed = 0.1f;   ///< s per unit of travel
    float servoSpeed1 = 3.0f;  ///< s per unit of travel of a retract while retracting
    float servoType = 1;
    float startValue = 0;
    float degree = 45;  ///< degrees of rotation per unit of signal
    VTServo servo;
    float signal = 0;                     ///< input of the travel model (a retract's last position)
    mutable float servoSignal = 0;        ///< position x ratio + trim; a channel-1 read clamps it
    mutable float servoSignalNoClip = 0;  ///< the signal as copied before the last channel-1 read

private:
    /// The input channel's value, or nothing when there is no source or the value is not finite.
    bool readInput(float& value) const;
    void moveNodes(float s) const;
    void turnNodes(float s) const;
    /// The lifting surface on the first child of the controlled part's flight-model node, or null.
    PhysicsWing* controlledSurface() const;
    void feedSurface(bool toLift, bool toDrag) const;
};

}  // namespace rcsim
