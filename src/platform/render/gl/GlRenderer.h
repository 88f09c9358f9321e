#pragma once
// The OpenGL 3.3 core backend of the render world: an engine module that
// draws, each frame, every enabled camera of the engine's RenderWorld in
// depth order into its viewport of the screen or of its render target
// (targets are read back into their CPU pixels the same frame), then in
// endOfFrame the retained UI's draw list (engine.module<UiDrawListSource>(),
// when there is one) over the screen, reads the screen back when asked
// (captureNextScreen) and presents. As the RenderBackend it
// also draws one camera into its target on request, at any time.
//
// Add it after the window module that provides its GlSurface (which must
// outlive it) and after RenderWorld. The GL work starts at the first frame
// with a current context: all programs are built then; when one fails, or
// when the surface has no context (headless), the renderer draws nothing and
// says so once in the log. Everything of ours it draws lives on the CPU side
// (Mesh, Texture2D, Cubemap, RenderTarget, ParticleSystem); GPU copies are
// made on first use, refreshed when the CPU side changes and freed once the
// CPU object is gone.

#include "platform/render/GlSurface.h"
#include "platform/render/RenderBackend.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace rcsim::platform {

class GlSceneRenderer;
class RenderTarget;
class RenderWorld;

/// How many CPU objects have a GPU copy right now.
struct GlCacheCounts {
    std::size_t meshes = 0;
    std::size_t textures = 0;
    std::size_t cubemaps = 0;
    std::size_t targets = 0;
};

struct GlRendererOptions {
    /// Upload DXT1/DXT5 compressed when the GL has S3TC; false decodes them on the CPU always.
    bool compressedTextures = true;
};

class GlRenderer : public RenderBackend {
public:
    GlRenderer(Engine& engine, GlSurface& surface, GlRendererOptions options = {});
    /// Frees the GL objects while the context still exists.
    ~GlRenderer() override;

    std::string_view name() const override { return "GlRenderer"; }

    void render() override;
    void endOfFrame() override;
    bool renderCameraNow(Camera& camera) override;

    /// Asks for the screen of the next frame drawn, UI included, to be read back before it is presented
    /// (pictures of whole screens for tests).
    void captureNextScreen() { captureRequested_ = true; }
    /// The screen last read back on request (bottom row first), or null before the first.
    std::shared_ptr<const RenderTarget> capturedScreen() const { return captured_; }

    /// True once the programs are built and frames are being drawn.
    bool ready() const { return scene_ != nullptr; }
    /// True when DXT textures go to the GPU compressed (S3TC present and allowed).
    bool usesCompressedTextures() const;
    /// GPU copies held now (all zero before the first frame); copies of gone objects leave at the end of
    /// the frame after.
    GlCacheCounts cacheCounts() const;

private:
    /// Makes the context current and builds the programs on first use; false when nothing can be drawn.
    bool prepare();
    /// The engine's RenderWorld, or null (logged once).
    RenderWorld* world();
    float shaderTime() const;

    GlSurface& surface_;
    GlRendererOptions options_;
    std::unique_ptr<GlSceneRenderer> scene_;
    bool failed_ = false;  ///< building the programs failed; not retried
    bool reportedNoContext_ = false;
    bool reportedNoWorld_ = false;
    bool framePending_ = false;  ///< the 3D frame was drawn and awaits the UI and presenting
    bool captureRequested_ = false;
    std::shared_ptr<const RenderTarget> captured_;
};

}  // namespace rcsim::platform
