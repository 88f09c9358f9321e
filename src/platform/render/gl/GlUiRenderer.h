#pragma once
// Draws the retained UI's draw list over the finished 3D frame: pixels of the
// list's screen size mapped onto the whole drawable, one draw per batch with
// its texture (white without one), straight alpha blending, no depth, no
// culling.

#include "platform/render/gl/GlIndexedVertexArray.h"

namespace rcsim::platform {

class GlProgram;
class GlTextureCache;
class UiDrawList;

class GlUiRenderer {
public:
    void create();
    void release();

    /// The UI program is in use and the blend state set.
    void draw(const GlProgram& program, const UiDrawList& list, GlTextureCache& textures);

private:
    GlIndexedVertexArray buffers_;
};

}  // namespace rcsim::platform
