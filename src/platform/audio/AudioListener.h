#pragma once
// The ears of the scene: sources are heard from its node's world position and
// rotation (x right, y up, z forward). With several, the Audio module uses the
// first one created that is active and enabled; with none, the world origin
// facing +z. Master volume lives on the Audio module.

#include "platform/scene/Component.h"

namespace rcsim::platform {

class AudioListener : public Cloneable<AudioListener> {
public:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rcsim::platform
