#pragma once
// The fixed-function state one draw needs (blending, depth, face culling),
// applied with as few GL calls as possible: only what differs from the last
// applied state is set.

#include <cstdint>

namespace rcsim::platform {

/// Blend factors, numbered as content numbers them ("_SrcBlend", "_DstBlend").
enum class GlBlendFactor : std::uint8_t {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

/// How a draw's colour meets what is there: src·S + dst·D. (One, Zero) is no blending. The alpha channel
/// accumulates coverage (1·a + dst·(1 − a)), except for additive blends (dst factor One), which leave it.
struct GlBlend {
    GlBlendFactor src = GlBlendFactor::One;
    GlBlendFactor dst = GlBlendFactor::Zero;

    static constexpr GlBlend off() { return {}; }
    /// Straight alpha: src·a + dst·(1 − a).
    static constexpr GlBlend alpha() { return {GlBlendFactor::SrcAlpha, GlBlendFactor::OneMinusSrcAlpha}; }
    /// Colour already multiplied by its alpha: src + dst·(1 − a).
    static constexpr GlBlend premultiplied() { return {GlBlendFactor::One, GlBlendFactor::OneMinusSrcAlpha}; }
    /// src·a + dst.
    static constexpr GlBlend additive() { return {GlBlendFactor::SrcAlpha, GlBlendFactor::One}; }

    constexpr bool on() const { return !(src == GlBlendFactor::One && dst == GlBlendFactor::Zero); }
    constexpr bool operator==(const GlBlend&) const = default;
};

struct GlPipelineState {
    GlBlend blend;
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
