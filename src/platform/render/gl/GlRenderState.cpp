/*
 * Translates a pipeline state into GL calls and remembers the last one set, so that unchanged
 * parts cost nothing. Both reset() and apply() end in set(), which either forces every part or
 * compares each with the remembered state. The comparison holds only while nothing else changes
 * these GL settings; after such a change, reset() brings the two back in step.
 */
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

GLenum glFactor(GlBlendFactor factor) {
    switch (factor) {
        case GlBlendFactor::Zero:
            return GL_ZERO;
        case GlBlendFactor::One:
            return GL_ONE;
        case GlBlendFactor::DstColor:
            return GL_DST_COLOR;
        case GlBlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case GlBlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case GlBlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case GlBlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case GlBlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case GlBlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case GlBlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case GlBlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only by a value outside the enum, for instance 11 cast from a number in content.
    return GL_ONE;
}

void setBlend(const GlBlend& blend) {
    enable(GL_BLEND, blend.on());
    // The factors can stay stale while blending is off: turning it on again changes the blend
    // state, which sets them anew.
    if (!blend.on()) return;
    // Colour and alpha get separate factors. Over a stored alpha of 0.4, a source alpha of 0.5
    // gives 0.5 + 0.4 × 0.5 = 0.7, while an additive draw leaves 0.4.
    const bool additive = blend.dst == GlBlendFactor::One;
    glBlendFuncSeparate(glFactor(blend.src), glFactor(blend.dst), additive ? GL_ZERO : GL_ONE,
                        additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void GlRenderState::reset(const GlPipelineState& state) {
    set(state, true);
}

void GlRenderState::apply(const GlPipelineState& state) {
    if (!(state == current_)) set(state, false);
}

void GlRenderState::set(const GlPipelineState& state, bool force) {
    if (force || state.blend != current_.blend) setBlend(state.blend);
    if (force || state.depthTest != current_.depthTest) enable(GL_DEPTH_TEST, state.depthTest);
    if (force || state.depthWrite != current_.depthWrite) glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    if (force || state.depthLessEqual != current_.depthLessEqual)
        glDepthFunc(state.depthLessEqual ? GL_LEQUAL : GL_LESS);
    if (force || state.cullBack != current_.cullBack) enable(GL_CULL_FACE, state.cullBack);
    if (force || state.frontClockwise != current_.frontClockwise) glFrontFace(state.frontClockwise ? GL_CW : GL_CCW);
    // The culled side is the same for all states, so setting it on reset is enough; mirrored
    // models change the winding instead.
    if (force) glCullFace(GL_BACK);
    current_ = state;
}

}  // namespace rcsim::platform
