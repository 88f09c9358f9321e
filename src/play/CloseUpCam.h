#pragma once
// The close-up inset camera of the play screen (on the node "CloseUpCam", beside its Camera): it shows the
// model enlarged from the pilot's place while the main camera shows the field. Its parent sits at the scene
// origin, so a view angle shrinking with the model's distance keeps the model about the same size in the
// inset wherever it flies. Whether the inset draws at all is decided by the stick views and the game
// camera; this component only aims and zooms it. Every frame the context names the node it follows (the
// current model's "body").

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Controller;

class CloseUpCam : public pf::Cloneable<CloseUpCam> {
public:
    static constexpr float kMinFieldOfView = 0.1f;    ///< degrees, the narrowest inset
    static constexpr float kMaxFieldOfView = 120.0f;  ///< degrees, the widest (a model at the camera)

    pf::Handle<Controller> ctl;  ///< the play scene's input hub; the context's when none is set
    pf::Handle<pf::Node> model;  ///< the node the inset follows
    pf::Vec3 mpos;               ///< m, the model's world position this frame

    /// Degrees: 60 / max(distance, 0.1), clamped to [kMinFieldOfView, kMaxFieldOfView].
    static float fieldOfViewFor(float distance);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;
};

}  // namespace rcsim
