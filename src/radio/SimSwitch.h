#pragma once
// A switch of a model (section type "switch"): its signal turns 1 when
// channel 2 of its controlling part reaches its threshold; answers on
// channels 1 and 2.

#include "aero/PhysicsPart.h"
#include "platform/scene/Handle.h"
#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimSwitch : public SimPart {
public:
    SimSwitch(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

    /// Base keys, then the switch's own.
    void Start() override;
    /// Compares channel 2 of the controlling part with the threshold; no controlling part keeps the output.
    void FixedUpdate(float dt) override;
    /// 1: the output clamped to -1..1 (in place); 2: the output; any other: startValue.
    float getControlData(float channel) const override;

    float inputChanel = 0;  ///< stored; the switch always reads channel 2
    std::string breakPartName = "none";
    float servoLinkRatio = -0.7f;  ///< threshold: at or above it when >= 0, at or below it when < 0
    float inverted = 0;            ///< negative: the output is flipped
    float startValue = 0;
    float signal = 0;                 ///< the last input
    mutable float controlSignal = 0;  ///< 0 or 1
    // Declared for the switch's record; nothing sets or reads them.
    std::string controlledPartName;
    std::string controlledPartType;
    pf::Handle<PhysicsPart> controlledPart;
};

}  // namespace rcsim
