#pragma once
// The fixed-function state one draw needs (blending, depth, face culling),
// applied with as few GL calls as possible: only what differs from the last
// applied state is set.

namespace rcsim::platform {

enum class GlBlend {
    Off,
    Alpha,     ///< src·a + dst·(1 − a); alpha accumulates coverage
    Additive,  ///< src·a + dst
};

struct GlPipelineState {
    GlBlend blend = GlBlend::Off;
    bool depthTest = true;
    bool depthWrite = true;
    bool depthLessEqual = false;  ///< LEQUAL instead of LESS (the sky at the far plane)
    bool cullBack = true;
    bool frontClockwise = true;  ///< front faces wind clockwise on screen (false for mirrored models)

    bool operator==(const GlPipelineState&) const = default;
};

class GlRenderState {
public:
    /// Sets every part of state, whatever was applied before (after outside GL code or a new frame).
    void reset(const GlPipelineState& state);
    void apply(const GlPipelineState& state);

private:
    void set(const GlPipelineState& state, bool force);

    GlPipelineState current_;
};

}  // namespace rcsim::platform
