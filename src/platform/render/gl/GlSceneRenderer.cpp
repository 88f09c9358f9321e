/*
 * Draws frames with OpenGL in passes. Lighting is gathered once from the world; then, for each
 * camera, the target is bound, a sorted draw list is collected, the scene uniforms are sent to the
 * programs, and the opaque items, the sky, the transparent items and the debug lines are drawn in
 * that order. The current program, bound material and pipeline state are remembered between draws
 * to skip repeated GL calls, so both camera entry points reset them first. Targets drawn on the
 * way are noted and read back to the CPU after the last camera. The drawing calls need the context
 * current and the programs built.
 */
#include "platform/render/gl/GlSceneRenderer.h"

#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SkyDome.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlShaderSources.h"
#include "platform/scene/Node.h"

#include <epoxy/gl.h>

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim::platform {

namespace {

constexpr PropertyId kSkyCube = PropertyId::of("_Tex");
constexpr PropertyId kSkyTint = PropertyId::of("_Tint");
constexpr PropertyId kSkyExposure = PropertyId::of("_Exposure");
// Used only for the average colour of a six-sided sky, which does not depend on the order of the
// faces.
constexpr std::array<PropertyId, 6> kSkyFaces = {
    PropertyId::of("_FrontTex"), PropertyId::of("_BackTex"), PropertyId::of("_LeftTex"),
    PropertyId::of("_RightTex"), PropertyId::of("_UpTex"),   PropertyId::of("_DownTex"),
};
/// GL errors logged per renderer before it goes quiet.
constexpr int kMaxReportedErrors = 8;

// SkyGradient is left out on purpose: it is drawn from the dome's colours, not from a material, so
// a sky-box material is usable only with one of these two programs.
bool isSky(GlProgramKind kind) {
    return kind == GlProgramKind::SkyboxCube || kind == GlProgramKind::Skybox6;
}

/// The program a mesh draws with: sky and screen programs cannot draw meshes, so those fall back to unlit.
GlProgramKind meshProgram(GlProgramKind kind) {
    return isSky(kind) || kind == GlProgramKind::Ui ? GlProgramKind::Unlit : kind;
}

/// Maps normals like the inverse-transpose of m's upper 3×3 up to a positive factor (the shader
/// normalises): its cofactor matrix, sign-corrected for mirroring; finite even when m is singular.
glm::mat3 normalMatrix(const Mat4& m) {
    // glm stores columns, so these are the images of the x, y and z axes; the translation in m[3]
    // plays no part for normals.
    const Vec3 c0 = glm::vec3(m[0]);
    const Vec3 c1 = glm::vec3(m[1]);
    const Vec3 c2 = glm::vec3(m[2]);
    // The cross products are the inverse-transpose times the determinant, with no division that
    // could fail. For a scale of (2, 1, 1) they give the diagonal (1, 2, 2), so the normal (1, 1,
    // 0) becomes (1, 2, 0), perpendicular to the stretched surface.
    Vec3 x = Vec3::cross(c1, c2), y = Vec3::cross(c2, c0), z = Vec3::cross(c0, c1);
    // This dot product is the determinant, negative for a mirroring matrix. A scale of (-1, 1, 1)
    // gives the diagonal (1, -1, -1), which would turn an up normal downwards; negating it gives
    // (-1, 1, 1).
    if (Vec3::dot(c0, x) < 0.0f) {
        x = -x;
        y = -y;
        z = -z;
    }
    return glm::mat3(x, y, z);
}

void setVec3(GLint location, const Vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}
// The alpha is dropped, so colours scaled by an intensity matter only in their RGB part.
void setRgb(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

}  // namespace

// binder_ is given textures_, and members are constructed in declaration order, so textures_ has
// to stay declared before binder_ in the header.
GlSceneRenderer::GlSceneRenderer(Key, bool useS3tc) : textures_(useS3tc), binder_(textures_) {}

std::unique_ptr<GlSceneRenderer> GlSceneRenderer::create(bool useS3tc) {
    auto renderer = std::make_unique<GlSceneRenderer>(Key{}, useS3tc);
    // The programs that did build are released by hand here, while the context is current, because
    // the destructor makes no GL call.
    if (!renderer->buildPrograms()) {
        for (GlProgram& built : renderer->programs_) built.release();
        return nullptr;
    }
    renderer->createObjects();
    return renderer;
}

// Goes on after a failure, so one run tries all the programs and not just those up to the first
// broken one. Each is stored at the index of its enum value, which is how program() finds it.
bool GlSceneRenderer::buildPrograms() {
    bool ok = true;
    for (std::size_t k = 0; k < kGlProgramKindCount; ++k) {
        const auto kind = static_cast<GlProgramKind>(k);
        const GlShaderSource source = programSource(kind);
        std::optional<GlProgram> built = GlProgram::build(programName(kind), source.vertex, source.fragment);
        if (built)
            programs_[k] = std::move(*built);
        else
            ok = false;
    }
    return ok;
}

void GlSceneRenderer::createObjects() {
    textures_.createDefaults();
    sky_.create();
    particles_.create();
    ui_.create();
    lines_.create();
    // What a mesh without normals or colours reads (context state, not per vertex array).
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    // Lets filtering cross the edges between cube faces; without it seams can show, most of all in
    // the small mip levels.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

void GlSceneRenderer::releaseAll() {
    for (GlProgram& built : programs_) built.release();
    textures_.releaseAll();
    meshes_.releaseAll();
    targets_.releaseAll();
    sky_.release();
    particles_.release();
    ui_.release();
    lines_.release();
    // Traits need no freeing of their own, hence the empty callback here and in collectGarbage().
    traits_.clear([](GlShaderTraits&) {});
}

// Draw items hold pointers to cached meshes and traits, so this belongs between frames, not
// between collect() and the last drawItems() of a camera.
void GlSceneRenderer::collectGarbage() {
    textures_.sweep();
    meshes_.sweep();
    targets_.sweep();
    traits_.sweep([](GlShaderTraits&) {});
}

GlCacheCounts GlSceneRenderer::cacheCounts() const {
    return {meshes_.size(), textures_.textureCount(), textures_.cubemapCount(), targets_.size()};
}

// The traits are worked out at the first request for a shader and then reused, so the warning for
// an unknown one appears once per cache entry and not at each draw. Draw items keep the address of
// the result while later calls may add entries, so entries must stay where they are when the cache
// grows.
const GlShaderTraits& GlSceneRenderer::traitsOf(const std::shared_ptr<const Shader>& shader) {
    bool created = false;
    GlShaderTraits& traits = traits_.find(shader, created);
    if (created) {
        traits = GlShaderTraits::of(*shader);
        if (!traits.known) Log::warning("GlRenderer: no program for shader '" + shader->name + "', drawn as Standard");
    }
    return traits;
}

// --- frame ---------------------------------------------------------------------------------------

void GlSceneRenderer::resetState() {
    // The remembered state is used to skip GL calls, so a stale value would leave the wrong state
    // in force once other code has used the context.
    state_.reset(GlPipelineState{});
    currentProgram_ = 0;
    glUseProgram(0);
    // Forces a fresh bind even for the material drawn last: its properties may have changed since,
    // and the address of a destroyed material may now belong to another.
    boundMaterial_ = nullptr;
    boundKind_ = GlProgramKind::Count;
}

void GlSceneRenderer::readBackTargets() {
    // drawCamera() leaves the scissor test on, and it would limit framebuffer writes and blits to
    // the last camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
    for (const auto& target : drawnTargets_) targets_.readBack(target);
    // Also drops the shared ownership that kept the targets alive until they were read.
    drawnTargets_.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlSceneRenderer::renderCameraNow(Camera& camera, RenderWorld& world, float time) {
    resetState();
    lighting_ = lighting(world, time);
    // The size is used only for drawing to the screen, so zeros do for a camera with a target.
    if (camera.targetTexture()) drawCamera(camera, world, 0, 0);
    // Must be taken before readBackTargets() empties the list. The list starts empty because each
    // camera pass ends by clearing it, so an entry means that this camera's target was bound.
    const bool drawn = !drawnTargets_.empty();
    readBackTargets();
    reportErrors("drawing a camera now");
    return drawn;
}

void GlSceneRenderer::renderCameras(RenderWorld& world, float time, int drawableWidth, int drawableHeight) {
    resetState();

    // Whatever no camera covers stays black.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor rectangle, so one left on would keep part of the screen from being
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Gathered once and shared by all cameras of the frame; only the view changes from one to the
    // next.
    lighting_ = lighting(world, time);
    for (const Handle<Camera>& handle : world.camerasByDepth()) {
        Camera* camera = handle.get();
        if (camera != nullptr && camera->isActiveAndEnabled())
            drawCamera(*camera, world, drawableWidth, drawableHeight);
    }
    // Waits until all cameras are done, so a target shared by several is read once, with all their
    // drawing in it.
    readBackTargets();
    reportErrors("drawing the cameras");
}

void GlSceneRenderer::renderUi(const UiDrawList& list, int drawableWidth, int drawableHeight) {
    if (list.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // Without depth testing the order of the draw list alone decides what covers what, and without
    // culling the winding of the UI triangles does not matter.
    GlPipelineState overlay;
    overlay.blend = GlBlend::alpha();
    overlay.depthTest = false;
    overlay.depthWrite = false;
    overlay.cullBack = false;
    state_.apply(overlay);
    useProgram(GlProgramKind::Ui);
    ui_.draw(program(GlProgramKind::Ui), list, textures_);
    // The UI pass is handed the texture cache and may replace what the last material had bound, so
    // that material must not be taken as still bound.
    boundMaterial_ = nullptr;
    reportErrors("drawing the UI");
}

std::shared_ptr<RenderTarget> GlSceneRenderer::readScreen(int drawableWidth, int drawableHeight) {
    std::shared_ptr<RenderTarget> screen = RenderTarget::create(drawableWidth, drawableHeight);
    if (!screen) return nullptr;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows are to follow one another without padding. An alignment of 8 left set elsewhere would
    // pad a row of 3 pixels from 12 to 16 bytes and write past the end of the storage.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, drawableWidth, drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, screen->pixelStorage().data());
    reportErrors("reading the screen back");
    return screen;
}

void GlSceneRenderer::reportErrors(const char* what) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // Goes on instead of stopping, so the remaining errors are still taken from GL; left
        // pending, they would be blamed on a later step.
        if (reportedErrors_ >= kMaxReportedErrors) continue;
        ++reportedErrors_;
        Log::error("GlRenderer: GL error " + std::to_string(error) + " while " + what);
    }
}

GlSceneLighting GlSceneRenderer::lighting(RenderWorld& world, float time) {
    GlSceneLighting result;
    result.time = time;
    const SkyDome* dome = world.activeSkyDome();
    if (dome != nullptr) {
        // The dome stands in for the sky and its sun for the scene's directional light.
        result.lightDirection = dome->sunDirection();
        const Color& c = dome->sunColor();
        result.lightColor = Color(c.r, c.g, c.b, 1.0f) * dome->sunIntensity();
        result.skyGradient = true;
        result.skyTop = dome->topColor();
        result.skyHorizon = dome->horizonColor();
        result.skyGround = dome->groundColor();
    } else {
        for (const Handle<Light>& handle : world.lights()) {
            const Light* light = handle.get();
            if (light == nullptr || !light->isActiveAndEnabled() || light->type() != LightType::Directional) continue;
            // A light shines along its node's forward axis, while the programs expect the
            // direction towards the light.
            const Vec3 towards = -light->node().forward();
            // A zero vector cannot be normalised, so such a light is passed over and the next one
            // gets its chance.
            if (towards == Vec3::zero()) continue;
            result.lightDirection = towards.normalized();
            const Color& c = light->color();
            result.lightColor = Color(c.r, c.g, c.b, 1.0f) * light->intensity();
            break;  // one directional light: the first that shines
        }
    }

    const RenderSettings& settings = world.settings();
    const Material* sky = settings.skybox.get();
    const GlShaderTraits* skyTraits = sky != nullptr ? &traitsOf(sky->shader()) : nullptr;
    // A dome rules out the sky-box material altogether, and a material whose shader maps to some
    // other program does not count as a sky either.
    const bool usableSky = dome == nullptr && skyTraits != nullptr && isSky(skyTraits->program);
    // The plain ambient colour also serves the sky-box mode when there is neither a dome nor a
    // usable sky material.
    Color ambient = settings.ambientLight;
    if (settings.ambientMode == AmbientMode::Skybox && dome != nullptr)
        ambient = dome->ambientColor();
    else if (settings.ambientMode == AmbientMode::Skybox && usableSky)
        ambient = skyAverage(*sky, *skyTraits);
    // A negative intensity counts as zero, so ambient light cannot darken the scene; there is no
    // upper limit.
    result.ambient = ambient * std::max(settings.ambientIntensity, 0.0f);
    result.ambient.a = 1.0f;
    if (settings.fog) {
        result.fogColor = settings.fogColor;
        result.fogDensity = std::max(settings.fogDensity, 0.0f);
    }

    std::shared_ptr<Cubemap> reflection = settings.reflection;
    // A reflection set explicitly wins. A six-sided sky gives none, because it has no single cube
    // map to hand over.
    if (!reflection && usableSky && skyTraits->program == GlProgramKind::SkyboxCube)
        reflection = sky->getCubemap(kSkyCube);
    if (reflection) {
        result.environment = textures_.cubemap(reflection, 0);
        result.environmentMaxLod = textures_.cubemapMaxLod(reflection);
    }
    return result;
}

Color GlSceneRenderer::skyAverage(const Material& sky, const GlShaderTraits& traits) {
    Color mean;
    if (traits.program == GlProgramKind::SkyboxCube) {
        mean = textures_.averageColor(sky.getCubemap(kSkyCube));
    } else {
        int faces = 0;
        Color sum;
        for (const PropertyId face : kSkyFaces) {
            const auto texture = sky.getTexture(face);
            // Missing faces are not counted: with four of six present the sum is divided by 4, so
            // gaps do not darken the mean.
            if (!texture) continue;
            sum = sum + textures_.averageColor(texture);
            ++faces;
        }
        mean = faces > 0 ? sum * (1.0f / static_cast<float>(faces)) : Color::black();
    }
    // The default tint of 0.5 cancels the factor 2 below: a mean of 0.4 with exposure 1 gives 0.4
    // * 0.5 * 2 = 0.4, unchanged.
    const Color tint = sky.hasProperty(kSkyTint) ? sky.getColor(kSkyTint) : Color(0.5f, 0.5f, 0.5f, 0.5f);
    const float exposure = sky.hasProperty(kSkyExposure) ? sky.getFloat(kSkyExposure) : 1.0f;
    return mean * tint * (2.0f * exposure);
}

// --- one camera ----------------------------------------------------------------------------------

void GlSceneRenderer::drawCamera(Camera& camera, RenderWorld& world, int drawableWidth, int drawableHeight) {
    const std::shared_ptr<RenderTarget>& target = camera.targetTexture();
    int width = drawableWidth, height = drawableHeight;
    if (target) {
        // A target that cannot be bound skips the camera, which then neither draws to the screen
        // by mistake nor enters the read-back list.
        if (!targets_.bind(target)) return;
        width = target->width();
        height = target->height();
        // Several cameras may draw into one target; it is listed once so that it is read back
        // once.
        if (std::find(drawnTargets_.begin(), drawnTargets_.end(), target) == drawnTargets_.end())
            drawnTargets_.push_back(target);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    const Rect& rect = camera.rect();
    // The camera's rectangle is in fractions of the surface: on a width of 1920, x = 0.25 and
    // width = 0.5 give pixels 480 and 960.
    const auto x = static_cast<GLint>(std::lround(rect.x * static_cast<float>(width)));
    const auto y = static_cast<GLint>(std::lround(rect.y * static_cast<float>(height)));
    const auto w = static_cast<GLsizei>(std::lround(rect.width * static_cast<float>(width)));
    const auto h = static_cast<GLsizei>(std::lround(rect.height * static_cast<float>(height)));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear but the scissor does, so this keeps the clear from
    // wiping what other cameras drew beside this one.
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);

    // Has to be set before collect(), which takes the sorting depths from it, and before
    // setSceneUniforms(), which sends its matrix.
    view_ = GlCameraView::of(camera);
    const bool skyClear = camera.clearFlags() == CameraClearFlags::Skybox;
    const bool gradient = skyClear && lighting_.skyGradient;
    const Material* sky = nullptr;
    const GlShaderTraits* skyTraits = nullptr;
    if (skyClear && !gradient && world.settings().skybox) {
        sky = world.settings().skybox.get();
        skyTraits = &traitsOf(sky->shader());
        // With a shader that is no sky nothing is drawn, and the background colour from the clear
        // stays visible.
        if (!isSky(skyTraits->program)) sky = nullptr;
    }
    clear(camera);
    collect(camera, world);
    setSceneUniforms();
    // Opaque items come first so that the depth test spares the sky the pixels they cover;
    // transparent items come after the sky because they blend with what lies behind them.
    drawItems(drawList_.opaque());
    if (gradient)
        drawSkyGradient();
    else if (sky != nullptr)
        drawSky(*sky, *skyTraits);
    drawItems(drawList_.transparent());
    drawDebugLines(world);
}

void GlSceneRenderer::clear(const Camera& camera) {
    GLbitfield bits = 0;
    switch (camera.clearFlags()) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            // The sky-box case clears the colour too, since there may be no sky to draw over it.
            bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Depth:
            bits = GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Nothing:
            return;
    }
    state_.apply(GlPipelineState{});  // depth writes on, or the depth clear is masked
    const Color& background = camera.backgroundColor();
    glClearColor(background.r, background.g, background.b, background.a);
    // 1.0 is the far end of the depth range, so anything nearer passes the depth test afterwards.
    glClearDepth(1.0);
    glClear(bits);
}

void GlSceneRenderer::collect(const Camera& camera, RenderWorld& world) {
    drawList_.clear();
    collectRenderers(camera.cullingMask(), world);
    collectParticles(camera.cullingMask(), world);
    drawList_.sort();
}

void GlSceneRenderer::collectRenderers(std::uint32_t cullingMask, RenderWorld& world) {
    for (const Handle<MeshRenderer>& handle : world.renderers()) {
        const MeshRenderer* renderer = handle.get();
        if (renderer == nullptr || !renderer->isActiveAndEnabled()) continue;
        const Node& node = renderer->node();
        // Bit n of the mask stands for layer n: with mask 5 (binary 101), layer 2 gives (5 >> 2) &
        // 1 = 1 and is drawn, layer 1 gives 0 and is skipped.
        if (((cullingMask >> node.layer()) & 1u) == 0) continue;
        const std::shared_ptr<Mesh> mesh = renderer->mesh();
        const GlMesh* uploaded = meshes_.prepare(mesh);
        if (uploaded == nullptr || uploaded->subMeshes.empty()) continue;
        const Mat4& model = node.localToWorldMatrix();
        GlDrawItem item;
        item.mesh = uploaded;
        // The item points to the matrix and does not copy it, so the node must not move or go away
        // before the item is drawn.
        item.model = &model;
        // A negative determinant means the transform mirrors the mesh and reverses the winding of
        // its triangles; drawItem() swaps the front face to match.
        item.mirrored = model.determinant() < 0.0f;
        // Sorted by the centre of the bounds, as a mesh may lie far from its node's origin.
        item.depth = view_.depthOf(model.transformPoint(mesh->bounds().center));
        const auto& materials = renderer->sharedMaterials();
        const int lastSubMesh = static_cast<int>(uploaded->subMeshes.size()) - 1;
        // The materials drive the loop: 3 materials on 2 sub-meshes draw sub-meshes 0, 1 and 1,
        // while 1 material on 3 sub-meshes draws only the first.
        for (std::size_t slot = 0; slot < materials.size(); ++slot) {
            const Material* material = materials[slot].get();
            if (material == nullptr) continue;
            const GlShaderTraits& traits = traitsOf(material->shader());
            // One item is refilled for each slot; the mesh, matrix, mirroring and depth set above
            // hold for all of them.
            item.traits = &traits;
            item.material = material;
            item.program = meshProgram(traits.program);
            item.mode = traits.mode(*material);
            item.queue = traits.queue(*material, item.mode);
            // Slots beyond the sub-meshes draw the last sub-mesh again.
            item.subMesh = std::min(static_cast<int>(slot), lastSubMesh);
            drawList_.add(item);
        }
    }
}

void GlSceneRenderer::collectParticles(std::uint32_t cullingMask, RenderWorld& world) {
    for (const Handle<ParticleSystem>& handle : world.particleSystems()) {
        const ParticleSystem* system = handle.get();
        if (system == nullptr || !system->isActiveAndEnabled() || system->particleCount() == 0) continue;
        const Material* material = system->rendering.material.get();
        if (material == nullptr) continue;
        const Node& node = system->node();
        if (((cullingMask >> node.layer()) & 1u) == 0) continue;
        const GlShaderTraits& traits = traitsOf(material->shader());
        GlDrawItem item;
        item.traits = &traits;
        item.material = material;
        // Particles use their own program whatever the shader maps to; the traits still supply the
        // blending and the queue.
        item.program = GlProgramKind::Particle;
        item.mode = traits.mode(*material);
        // A material without blending would show particles as solid quads that hide each other
        // through the depth buffer. This has to come before queue(), which is given the adjusted
        // mode.
        if (!item.mode.blend.on()) {
            item.mode.blend = GlBlend::alpha();
            item.mode.depthWrite = false;
        }
        item.queue = traits.queue(*material, item.mode);
        // The whole system is sorted as one item by its node's position, not particle by particle.
        item.depth = view_.depthOf(node.position());
        item.particles = system;
        drawList_.add(item);
    }
}

void GlSceneRenderer::setSceneUniforms() {
    // Uniforms belong to a program, so each one gets its own copy for every camera. The UI program
    // is skipped because it draws outside the camera passes.
    for (std::size_t k = 0; k < kGlProgramKindCount; ++k) {
        const auto kind = static_cast<GlProgramKind>(k);
        if (kind == GlProgramKind::Ui) continue;
        // glUniform calls act on the program in use, so the switch must come before the values are
        // set.
        useProgram(kind);
        const GlProgram& p = program(kind);
        glUniformMatrix4fv(p.location(GlUniform::ViewProjection), 1, GL_FALSE, &view_.viewProjection[0][0]);
        setVec3(p.location(GlUniform::CameraPosition), view_.position);
        setVec3(p.location(GlUniform::LightDirection), lighting_.lightDirection);
        setRgb(p.location(GlUniform::LightColor), lighting_.lightColor);
        setRgb(p.location(GlUniform::Ambient), lighting_.ambient);
        setRgb(p.location(GlUniform::FogColor), lighting_.fogColor);
        glUniform1f(p.location(GlUniform::FogDensity), lighting_.fogDensity);
        glUniform1i(p.location(GlUniform::HasEnv), lighting_.environment != 0 ? 1 : 0);
        glUniform1f(p.location(GlUniform::EnvMaxLod), lighting_.environmentMaxLod);
        glUniform1f(p.location(GlUniform::Time), lighting_.time);
        glUniform1i(p.location(GlUniform::HasSkyGradient), lighting_.skyGradient ? 1 : 0);
        setRgb(p.location(GlUniform::SkyTop), lighting_.skyTop);
        setRgb(p.location(GlUniform::SkyHorizon), lighting_.skyHorizon);
        setRgb(p.location(GlUniform::SkyGround), lighting_.skyGround);
    }
    glActiveTexture(GL_TEXTURE0 + gltexunit::kEnvironment);
    // A cube map is bound even when there is no environment, so the sampler is not left without a
    // texture; HasEnv tells the programs to ignore it.
    glBindTexture(GL_TEXTURE_CUBE_MAP, lighting_.environment != 0 ? lighting_.environment : textures_.blackCube());
}

// Every change of program in this class during drawing goes through here; a direct glUseProgram
// elsewhere would make currentProgram_ wrong and a needed switch could be skipped.
void GlSceneRenderer::useProgram(GlProgramKind kind) {
    const unsigned id = program(kind).id();
    if (id == currentProgram_) return;
    glUseProgram(id);
    currentProgram_ = id;
}

void GlSceneRenderer::drawItems(std::span<const GlDrawItem> items) {
    for (const GlDrawItem& item : items) drawItem(item);
}

void GlSceneRenderer::drawItem(const GlDrawItem& item) {
    GlPipelineState state;
    state.blend = item.mode.blend;
    state.depthWrite = item.mode.depthWrite;
    state.cullBack = !item.traits->twoSided && item.particles == nullptr;
    // Clockwise triangles are the front for ordinary transforms; mirrored ones arrive reversed,
    // and without the swap culling would remove their visible side.
    state.frontClockwise = !item.mirrored;
    state_.apply(state);
    useProgram(item.program);
    const GlProgram& current = program(item.program);
    // The program is compared as well as the material, since uniforms set in one program do not
    // carry over when the same material is drawn with another.
    if (item.material != boundMaterial_ || item.program != boundKind_) {
        binder_.bind(current, item.program, *item.traits, item.mode, *item.material);
        boundMaterial_ = item.material;
        boundKind_ = item.program;
    }
    // A particle item has no mesh or model matrix, so it must leave before the lines that
    // dereference them.
    if (item.particles != nullptr) {
        particles_.draw(*item.particles, view_);
        return;
    }
    glUniformMatrix4fv(current.location(GlUniform::Model), 1, GL_FALSE, &(*item.model)[0][0]);
    const glm::mat3 normals = normalMatrix(*item.model);
    glUniformMatrix3fv(current.location(GlUniform::NormalMatrix), 1, GL_FALSE, &normals[0][0]);
    item.mesh->draw(item.subMesh);
}

void GlSceneRenderer::drawSky(const Material& sky, const GlShaderTraits& traits) {
    GlPipelineState state;
    state.depthWrite = false;
    // Less-or-equal lets a sky at the far plane pass against the cleared depth of 1.0, where a
    // strict comparison would reject it. Depth writes are off so that the sky cannot hide later
    // items.
    state.depthLessEqual = true;
    state.cullBack = false;
    state_.apply(state);
    useProgram(traits.program);
    const GlProgram& current = program(traits.program);
    binder_.bind(current, traits.program, traits, traits.mode(sky), sky);
    if (traits.program == GlProgramKind::SkyboxCube)
        sky_.drawCube(current, sky, view_, textures_);
    else
        sky_.drawSixSided(current, sky, view_, textures_);
    // The sky pass binds for itself and bypasses the check in drawItem(), so the next item has to
    // bind its material again.
    boundMaterial_ = nullptr;
}

// The colours have already reached the program through setSceneUniforms(). No material or texture
// is passed on here, so the remembered material can stay as it is.
void GlSceneRenderer::drawSkyGradient() {
    GlPipelineState state;
    state.depthWrite = false;
    state.depthLessEqual = true;
    state.cullBack = false;
    state_.apply(state);
    useProgram(GlProgramKind::SkyGradient);
    sky_.drawGradient(program(GlProgramKind::SkyGradient), view_);
}

// The lines appear in every camera that gets this far, whatever its culling mask, and rely on the
// view matrix that setSceneUniforms() sent to their program.
void GlSceneRenderer::drawDebugLines(const RenderWorld& world) {
    const std::span<const DebugLine> lines = world.debugLines().lines();
    if (lines.empty()) return;
    GlPipelineState state;
    state.depthWrite = false;
    state.cullBack = false;
    state_.apply(state);
    useProgram(GlProgramKind::Lines);
    lines_.draw(lines);
}

}  // namespace rcsim::platform
