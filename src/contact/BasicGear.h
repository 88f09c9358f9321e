#pragma once
// A landing-gear leg of a model ("maingear1", "maingear2", "tailgear",
// "nosegear"): rolls on a raycast wheel with a small sphere collider; the tail
// and nose legs steer from a receiver channel. The model's gear builder adds
// it with pr (the model-wide section), radius and mctx; the leg builds its
// wheel when it starts.
//
// Steering turns the leg's parent (the builder's "<leg>_mov" node): its whole
// local rotation becomes a yaw of v × tailGearTurnRatio degrees (tail) or
// v × noseGearTurnRatio × 45 degrees (nose), v the first receiver's aileron
// (control channel 1) or rudder (control channel 3) output.
//
// The wheel runs with a fixed brake (axisBrake 10) and the spring rate of
// tailGearSpring on every leg. A leg of radius 0 or less (a flat mesh) keeps an
// inert wheel and no sphere collider.

#include "aero/PhysicsPart.h"

#include "platform/scene/Handle.h"

#include <string>

namespace rcsim {

class UniversalWheel;

class BasicGear : public pf::Cloneable<BasicGear, PhysicsPart> {
public:
    static constexpr float GEAR_OTHER = 0;
    static constexpr float GEAR_MAIN = 1;
    static constexpr float GEAR_TAIL = 2;
    static constexpr float GEAR_NOSE = 3;
    static constexpr float kNoseFullTurn = 45;  ///< degrees of nose steering per unit of channel and ratio

    // --- keys of the model-wide section (read at start; those without a use are part of the vocabulary) -----
    float mainGearBSpeed = 0;
    float mainGearBounce = 0;
    float mainGearDamping = 100;
    float mainGearFSpeed = 10;
    float mainGearFriction = 0.08f;
    float mainGearFrictionOrt = 1.1f;
    float mainGearSpring = 100;
    float tailGearBounce = 0.6f;
    float tailGearControlChannel = 3;  ///< 1 aileron, 3 rudder, anything else straight
    float tailGearFriction = 0.08f;
    float tailGearFrictionOrt = 1.1f;
    float tailGearSpring = 100;   ///< N, the spring rate of every leg's wheel
    float tailGearTurnRatio = 1;  ///< degrees per unit of channel value
    float noseGearBounce = 0.6f;
    float noseGearControlChannel = 3;  ///< 1 aileron, 3 rudder, anything else straight
    float noseGearFriction = 0.08f;
    float noseGearFrictionOrt = 1.1f;
    float noseGearSpring = 100;
    float noseGearTurnRatio = 1;  ///< fraction of 45 degrees per unit of channel value

    // --- the leg ----------------------------------------------------------------------------------------------
    float gearType = GEAR_OTHER;    ///< GEAR_MAIN, GEAR_TAIL, GEAR_NOSE or GEAR_OTHER, from the node name
    pf::Handle<UniversalWheel> uw;  ///< the leg's wheel
    float radius = 0.02f;           ///< m, wheel radius; the builder sets half the leg mesh's height
    float travel = 0.02f;           ///< m, suspension travel
    pf::Handle<pf::Node> uwga;      ///< the wheel's node, a child of the leg

    /// The gear type a leg of this node name gets.
    static float gearTypeOf(const std::string& nodeName);
    /// Yaw in degrees the "_mov" parent of a leg of gearType takes for a channel value v.
    float steerAngle(float v) const;
    /// The receiver output that steers a leg whose control channel setting is controlChannel: 1 (aileron)
    /// for 1, 4 (rudder) for 3, 0 (none) otherwise.
    static float receiverChannelFor(float controlChannel);
    /// True once the model controller's receivers have been taken (a model without any stays false).
    bool hasReceivers() const { return hasReceivers_; }

    void start() override;
    void remapHandles(pf::HandleRemap& remap) override;

protected:
    void physicsStep(float dt) override;

private:
    void readParams();
    void addWheel();
    void addWheelCollider(pf::Node& wheelNode);
    void takeReceivers();
    float steeringInput(float controlChannel) const;

    bool hasReceivers_ = false;
};

}  // namespace rcsim
