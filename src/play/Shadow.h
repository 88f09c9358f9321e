#pragma once
// A model's blob shadow on the ground below it, for models that run their own stock controllers. The
// blob is an instance of the resource "Shadow1", a scene object of its own (not a child of the model)
// placed in world coordinates every frame: on the ground straight below the model, shrinking as the
// model climbs to `height`, hidden over water and for boats. The ray also refreshes the context's ground
// level. The blob stays until the scene ends (the play screen destroys it with a crashed model).

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Context;

class Shadow : public pf::Cloneable<Shadow> {
public:
    static constexpr float kRayLength = 1000;      ///< m
    static constexpr float kLift = 0.01f;          ///< m above the hit point
    static constexpr float kHidden = -10000;       ///< m, blob height out of sight
    static constexpr float kParked = -1000;        ///< m, each blob coordinate with no ground below
    static constexpr float kGroundShare = 0.15f;   ///< blob scale on the ground per unit of `scale`
    static constexpr float kSmallestShare = 0.1f;  ///< of the ground scale, from `height` up

    pf::Handle<pf::Node> shadow;  ///< the blob ("Shadow1" instance named after the model + "Shadow")
    float height = 10;            ///< m, height at which the blob reaches its smallest size
    float scale = 1;              ///< blob size factor
    float scale1 = 0;             ///< blob scale on the ground, scale * kGroundShare
    float scale2 = 0;             ///< blob scale this frame
    pf::Handle<Context> ctx;      ///< the application context, null without one

    /// scale1 * max((height - clamp(y, 0, height)) / height, kSmallestShare); a height of 0 or less gives the
    /// smallest share.
    static float blobScale(float scale1, float height, float y);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;
};

}  // namespace rcsim
