#pragma once
// Everything GlRenderer draws with once a context is current: the programs,
// the GPU caches and the passes. Per camera, in depth order: bind its target
// (or the screen), set its viewport, clear as its clear flags say, then draw
// the opaque queues, the sky (for sky-box cameras: the active sky dome's
// gradient, else the sky-box material), the transparent queues and the debug
// lines. Render targets drawn in the frame are read back at its end. The UI
// draw list goes over the screen afterwards.
//
// The GL objects are freed by releaseAll() while the context is current; the
// destructor makes no GL call.

#include "platform/render/gl/GlCameraView.h"
#include "platform/render/gl/GlDebugLineRenderer.h"
#include "platform/render/gl/GlDrawList.h"
#include "platform/render/gl/GlMaterialBinder.h"
#include "platform/render/gl/GlMeshCache.h"
#include "platform/render/gl/GlParticleRenderer.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlRenderState.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlSceneLighting.h"
#include "platform/render/gl/GlShaderTraits.h"
#include "platform/render/gl/GlSkyRenderer.h"
#include "platform/render/gl/GlTargetCache.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/render/gl/GlUiRenderer.h"
#include "platform/render/gl/WeakKeyCache.h"

#include <array>
#include <memory>
#include <vector>

namespace rcsim::platform {

class Camera;
class Material;
class RenderTarget;
class RenderWorld;
class UiDrawList;
struct Shader;

class GlSceneRenderer {
    struct Key {
        explicit Key() = default;
    };

public:
    /// Builds every program; null (with the log lines of what failed) when one does not build.
    static std::unique_ptr<GlSceneRenderer> create(bool useS3tc);
    /// For create() only: the key type is private.
    GlSceneRenderer(Key, bool useS3tc);

    /// Draws the cameras of world onto the screen (drawable size in pixels) and their targets; time (s)
    /// drives animated materials.
    void renderCameras(RenderWorld& world, float time, int drawableWidth, int drawableHeight);
    /// Draws one camera into its target and reads the target back; false when it has no usable target.
    bool renderCameraNow(Camera& camera, RenderWorld& world, float time);
    /// Draws the UI over the screen.
    void renderUi(const UiDrawList& list, int drawableWidth, int drawableHeight);
    /// The screen as drawn so far (width × height pixels, bottom row first); null when a side is not positive.
    std::shared_ptr<RenderTarget> readScreen(int drawableWidth, int drawableHeight);
    /// Frees the GPU copies of objects that are gone.
    void collectGarbage();
    void releaseAll();

    bool usesS3tc() const { return textures_.usesS3tc(); }
    GlCacheCounts cacheCounts() const;

private:
    bool buildPrograms();
    void resetState();
    void readBackTargets();
    void createObjects();

    const GlShaderTraits& traitsOf(const std::shared_ptr<const Shader>& shader);
    GlSceneLighting lighting(RenderWorld& world, float time);
    Color skyAverage(const Material& sky, const GlShaderTraits& traits);

    void drawCamera(Camera& camera, RenderWorld& world, int drawableWidth, int drawableHeight);
    void clear(const Camera& camera);
    void collect(const Camera& camera, RenderWorld& world);
    void collectRenderers(std::uint32_t cullingMask, RenderWorld& world);
    void collectParticles(std::uint32_t cullingMask, RenderWorld& world);
    void setSceneUniforms();
    void drawItems(std::span<const GlDrawItem> items);
    void drawItem(const GlDrawItem& item);
    void drawSky(const Material& sky, const GlShaderTraits& traits);
    void drawSkyGradient();
    void drawDebugLines(const RenderWorld& world);
    void useProgram(GlProgramKind kind);
    /// Logs (a bounded number of) pending GL errors.
    void reportErrors(const char* what);
    const GlProgram& program(GlProgramKind kind) const { return programs_[static_cast<std::size_t>(kind)]; }

    std::array<GlProgram, kGlProgramKindCount> programs_;
    GlTextureCache textures_;
    GlMeshCache meshes_;
    GlTargetCache targets_;
    GlMaterialBinder binder_;
    GlSkyRenderer sky_;
    GlParticleRenderer particles_;
    GlUiRenderer ui_;
    GlDebugLineRenderer lines_;
    GlRenderState state_;
    WeakKeyCache<const Shader, GlShaderTraits> traits_;
    GlDrawList drawList_;
    std::vector<std::shared_ptr<RenderTarget>> drawnTargets_;

    // Per frame and camera.
    GlSceneLighting lighting_;
    GlCameraView view_;
    unsigned currentProgram_ = 0;
    const Material* boundMaterial_ = nullptr;
    GlProgramKind boundKind_ = GlProgramKind::Count;
    int reportedErrors_ = 0;
};

}  // namespace rcsim::platform
