#pragma once
// The menu screens' sky, stepped before the camera culls: the first step finds the field's sky dome and the
// scene's "DirectionalLight"; each later step switches the light off and keeps the dome around the camera,
// scaled to just inside its far clip distance.

#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace rcsim {

namespace pf = platform;

class Context;

class MenuSky {
public:
    static constexpr float kFarShare = 0.95f;  ///< of the camera's far clip distance

    /// cameraNode carries the screen's camera (nothing moves without one).
    void step(pf::Engine& engine, const Context& ctx, const pf::Node* cameraNode);

    pf::Handle<pf::Node> light;
    pf::Handle<pf::Node> sky;
};

}  // namespace rcsim
