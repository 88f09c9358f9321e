#pragma once
// What a renderer offers besides the frame's drawing, found with
// engine.module<RenderBackend>(): drawing one camera now, outside the frame's
// order (a still picture from one camera). Absent when headless.

#include "platform/scene/EngineModule.h"

namespace rcsim::platform {

class Camera;

class RenderBackend : public EngineModule {
public:
    using EngineModule::EngineModule;

    /// Draws camera into its target texture at once and reads the target's pixels back; false (with a log
    /// line) when nothing could be drawn.
    virtual bool renderCameraNow(Camera& camera) = 0;
};

}  // namespace rcsim::platform
