/*
 * Drives a frame from the engine's side: render() draws the cameras, and endOfFrame() adds the UI,
 * takes a requested capture and presents the result. All drawing first goes through prepare(),
 * which makes the context current and creates the scene renderer on first success. The
 * framePending_ flag links the two halves, so a frame whose cameras were not drawn is never
 * presented. Missing contexts are tried again on later calls, while an old GL version or a failed
 * shader build is final.
 */
#include "platform/render/gl/GlRenderer.h"

#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlCapabilities.h"
#include "platform/render/gl/GlSceneRenderer.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <string>

namespace rcsim::platform {

namespace {

/// Scene time handed to animated materials wraps after this long, s (float precision stays fine).
constexpr double kShaderTimePeriod = 3600.0;

}  // namespace

GlRenderer::GlRenderer(Engine& engine, GlSurface& surface, GlRendererOptions options)
    : RenderBackend(engine), surface_(surface), options_(options) {}

GlRenderer::~GlRenderer() {
    // GL names can be deleted only with the context current, so without one the release is
    // skipped.
    if (scene_ && surface_.hasContext() && surface_.makeCurrent()) scene_->releaseAll();
}

bool GlRenderer::usesCompressedTextures() const {
    return scene_ != nullptr && scene_->usesS3tc();
}

GlCacheCounts GlRenderer::cacheCounts() const {
    return scene_ != nullptr ? scene_->cacheCounts() : GlCacheCounts{};
}

// True means the context is current and scene_ exists; callers rely on both.
bool GlRenderer::prepare() {
    if (failed_) return false;
    if (!surface_.hasContext()) {
        if (!reportedNoContext_) Log::warning("GlRenderer: no GL context, nothing is drawn");
        // Warned about once, though each later call still checks for a context.
        reportedNoContext_ = true;
        return false;
    }
    if (!surface_.makeCurrent()) return false;
    if (scene_) return true;

    const GlCapabilities caps = GlCapabilities::query();
    // Versions are held as major × 10 + minor, so 3.3 is 33 and the log splits it again with / and
    // %.
    if (caps.version < GlCapabilities::kRequiredVersion) {
        Log::error("GlRenderer: OpenGL " + std::to_string(caps.version / 10) + "." + std::to_string(caps.version % 10) +
                   " is below the 3.3 this renderer needs");
        failed_ = true;
        return false;
    }
    // Compressed upload needs both the option and the driver's support.
    scene_ = GlSceneRenderer::create(options_.compressedTextures && caps.s3tc);
    if (!scene_) {
        Log::error("GlRenderer: the shader programs did not build, nothing is drawn");
        failed_ = true;
        return false;
    }
    Log::info("GlRenderer: OpenGL " + std::to_string(caps.version / 10) + "." + std::to_string(caps.version % 10) +
              (scene_->usesS3tc() ? ", DXT uploaded compressed" : ", DXT decoded on the CPU"));
    return true;
}

// Looks the module up on every call, so a world added later is picked up; the warning appears at
// most once.
RenderWorld* GlRenderer::world() {
    auto* world = engine().module<RenderWorld>();
    if (world == nullptr && !reportedNoWorld_)
        Log::warning("GlRenderer: the engine has no RenderWorld, nothing is drawn");
    reportedNoWorld_ = reportedNoWorld_ || world == nullptr;
    return world;
}

float GlRenderer::shaderTime() const {
    // Wrapped in double before narrowing, so 3605 s becomes 5 s without first losing precision in
    // a float.
    return static_cast<float>(std::fmod(engine().time().time(), kShaderTimePeriod));
}

void GlRenderer::render() {
    // Cleared first, so that an early return below can't leave an earlier frame marked as pending.
    framePending_ = false;
    if (!prepare()) return;
    RenderWorld* scene = world();
    if (scene == nullptr) return;
    scene_->renderCameras(*scene, shaderTime(), surface_.drawableWidth(), surface_.drawableHeight());
    framePending_ = true;
}

// Draws outside the normal frame and leaves framePending_ alone, so it doesn't cause a present by
// itself.
bool GlRenderer::renderCameraNow(Camera& camera) {
    if (!prepare()) {
        Log::warning("GlRenderer: a camera was to be drawn now, but nothing can be drawn");
        return false;
    }
    RenderWorld* scene = world();
    if (scene == nullptr) return false;
    return scene_->renderCameraNow(camera, *scene, shaderTime());
}

void GlRenderer::endOfFrame() {
    if (!framePending_) return;
    framePending_ = false;
    // Made current again, as another context may have been selected since render(). On failure a
    // capture request stays set for a later frame.
    if (!surface_.makeCurrent()) return;
    if (const auto* ui = engine().module<UiDrawListSource>())
        scene_->renderUi(ui->uiDrawList(), surface_.drawableWidth(), surface_.drawableHeight());
    // Read after the UI, so the capture includes it, and before the swap, after which the back
    // buffer's contents are undefined.
    if (captureRequested_) {
        captureRequested_ = false;
        captured_ = scene_->readScreen(surface_.drawableWidth(), surface_.drawableHeight());
    }
    surface_.swapBuffers();
    // Runs after presenting, once this frame's draws have been issued.
    scene_->collectGarbage();
}

}  // namespace rcsim::platform
