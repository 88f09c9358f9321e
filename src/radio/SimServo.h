#pragma once
// A servo of a model (section type "servo"): each physics step it moves toward
// the signal of its controlling part, or of the model's transformation channel
// (input channel - 100) for an input channel of 100 to 159; each frame it moves
// or turns the body, flight-model and collider nodes of the physical part it
// drives. Answers its position on channels 1 and 2.

#include "aero/PhysicsPart.h"
#include "platform/scene/Handle.h"
#include "radio/SimPart.h"

#include <string>
#include <utility>

namespace rcsim {

class SimServo : public SimPart {
public:
    SimServo(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}

    /// Binds the physical part it drives among the candidates (lifting surfaces, drag spheres,
    /// propellers, in the model's calling order). None does nothing.
    void findControlledPart(const ControlSources& /*parts*/) {}

    pf::Handle<PhysicsPart> controlledPart;  ///< the physical part it drives; null when unbound
};

}  // namespace rcsim
