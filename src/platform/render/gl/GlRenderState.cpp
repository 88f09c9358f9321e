#include "platform/render/gl/GlRenderState.h"

#include <epoxy/gl.h>

namespace rcsim::platform {

namespace {

void enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

void GlRenderState::reset(const GlPipelineState& state) {
    set(state, true);
}

void GlRenderState::apply(const GlPipelineState& state) {
    if (!(state == current_)) set(state, false);
}

void GlRenderState::set(const GlPipelineState& state, bool force) {
    if (force || state.blend != current_.blend) {
        enable(GL_BLEND, state.blend != GlBlend::Off);
        if (state.blend == GlBlend::Alpha)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else if (state.blend == GlBlend::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
    if (force || state.depthTest != current_.depthTest) enable(GL_DEPTH_TEST, state.depthTest);
    if (force || state.depthWrite != current_.depthWrite) glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    if (force || state.depthLessEqual != current_.depthLessEqual)
        glDepthFunc(state.depthLessEqual ? GL_LEQUAL : GL_LESS);
    if (force || state.cullBack != current_.cullBack) enable(GL_CULL_FACE, state.cullBack);
    if (force || state.frontClockwise != current_.frontClockwise) glFrontFace(state.frontClockwise ? GL_CW : GL_CCW);
    if (force) glCullFace(GL_BACK);
    current_ = state;
}

}  // namespace rcsim::platform
