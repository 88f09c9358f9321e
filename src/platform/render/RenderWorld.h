#pragma once
// The render module of an engine: the shader registry, the render settings,
// the debug lines and the cameras, mesh renderers, particle systems, lights
// and sky domes that exist, which the backend draws from. Add it before
// creating render components: they register in awake() and leave in
// onDestroy(). Listed components may be disabled; the backend checks
// isActiveAndEnabled(). The debug lines are emptied at the end of each frame.

#include "platform/render/DebugLines.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Handle.h"

#include <span>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class SkyDome;

class RenderWorld : public EngineModule {
public:
    explicit RenderWorld(Engine& engine) : EngineModule(engine) {}
    std::string_view name() const override { return "RenderWorld"; }

    ShaderRegistry& shaders() { return shaders_; }
    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    DebugLines& debugLines() { return debugLines_; }
    const DebugLines& debugLines() const { return debugLines_; }

    /// Cameras in draw order, lowest depth first (sorted on each call; equal depths keep their order).
    /// Views stay valid until the next add or remove.
    std::span<const Handle<Camera>> camerasByDepth();
    std::span<const Handle<MeshRenderer>> renderers() const { return renderers_; }
    std::span<const Handle<Light>> lights() const { return lights_; }
    std::span<const Handle<ParticleSystem>> particleSystems() const { return particleSystems_; }
    /// The first sky dome that is active and enabled, or null: the sky and sun of the frame.
    SkyDome* activeSkyDome() const;

    void addCamera(Camera& camera);
    void removeCamera(Camera& camera);
    void addRenderer(MeshRenderer& renderer);
    void removeRenderer(MeshRenderer& renderer);
    void addLight(Light& light);
    void removeLight(Light& light);
    void addParticleSystem(ParticleSystem& system);
    void removeParticleSystem(ParticleSystem& system);
    void addSkyDome(SkyDome& dome);
    void removeSkyDome(SkyDome& dome);

    void endOfFrame() override { debugLines_.clear(); }

private:
    ShaderRegistry shaders_;
    RenderSettings settings_;
    DebugLines debugLines_;
    std::vector<Handle<Camera>> cameras_;
    std::vector<Handle<MeshRenderer>> renderers_;
    std::vector<Handle<Light>> lights_;
    std::vector<Handle<ParticleSystem>> particleSystems_;
    std::vector<Handle<SkyDome>> skyDomes_;
};

}  // namespace rcsim::platform
