#pragma once
// Turns its node with the "Horizontal" and "Vertical" axes (keys or a game
// pad), so a person can see that input arrives.

#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"

namespace rcsim::app {

namespace pf = rcsim::platform;

class AxisSpinner : public pf::Cloneable<AxisSpinner> {
public:
    float degreesPerSecond = 90.0f;  ///< deg/s at full deflection

    void update() override {
        const auto* input = engine().module<pf::Input>();
        if (!input) return;
        const float step = degreesPerSecond * engine().time().deltaTime();
        node().rotate(pf::Vec3(input->getAxis("Vertical") * step, input->getAxis("Horizontal") * step, 0.0f),
                      pf::Space::World);
    }
};

}  // namespace rcsim::app
