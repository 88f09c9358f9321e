/*
 * Binds content field names to the setters and public members of the platform's components. Each
 * helper chains field and enumField calls on the entry that add returns, and the public function
 * at the end runs the helpers on the caller's registry. No component is created here: the
 * callables run later, when a field value is applied. The strings are what content files use, so
 * renaming one breaks existing content.
 */
#include "platform/res/PlatformComponents.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Rect.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ReflectiveWater.h"
#include "platform/render/SkyDome.h"
#include "platform/render/WaterEffect.h"
#include "platform/res/ComponentRegistry.h"

namespace rcsim::platform {

namespace {

// No value kind is spelled out for a field, so it has to come from the callable's parameter;
// changing a setter's signature therefore changes what content must supply.
void registerCamera(ComponentRegistry& registry) {
    // "rect" travels as a Vec4 and is repacked into a Rect: [0.5, 0, 0.5, 1] gives x 0.5, y 0,
    // width 0.5 and height 1, the right half of the screen.
    registry.add<Camera>("Camera")
        .field("fieldOfView", &Camera::setFieldOfView)
        .field("nearClipPlane", &Camera::setNearClipPlane)
        .field("farClipPlane", &Camera::setFarClipPlane)
        .field("orthographic", &Camera::setOrthographic)
        .field("orthographicSize", &Camera::setOrthographicSize)
        .field("depth", &Camera::setDepth)
        .field("rect", [](Camera& camera, const Vec4& rect) { camera.setRect(Rect(rect.x, rect.y, rect.z, rect.w)); })
        .enumField("clearFlags", &Camera::setClearFlags,
                   {{"Skybox", CameraClearFlags::Skybox},
                    {"SolidColor", CameraClearFlags::SolidColor},
                    {"Depth", CameraClearFlags::Depth},
                    {"Nothing", CameraClearFlags::Nothing}})
        .field("backgroundColor", &Camera::setBackgroundColor);
}

void registerLight(ComponentRegistry& registry) {
    // enumField takes the accepted names with their values; a LightType added later stays out of
    // reach of content until it is listed here.
    registry.add<Light>("Light")
        .enumField("type", &Light::setType,
                   {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}})
        .field("color", &Light::setColor)
        .field("intensity", &Light::setIntensity)
        .field("range", &Light::setRange)
        .field("spotAngle", &Light::setSpotAngle)
        .field("shadows", &Light::setShadows);
}

void registerMeshComponents(ComponentRegistry& registry) {
    // The limit matters beyond listed components: a prefab's "mesh" and "materials" keys also
    // attach these two types, and the builder looks for an existing one before adding.
    registry.add<MeshFilter>("MeshFilter").unique().field("mesh", &MeshFilter::setSharedMesh);
    registry.add<MeshRenderer>("MeshRenderer")
        .unique()
        .field("material", &MeshRenderer::setSharedMaterial)
        .field("castShadows", &MeshRenderer::setCastShadows)
        .field("receiveShadows", &MeshRenderer::setReceiveShadows);
}

void registerSkyAndWater(ComponentRegistry& registry) {
    registry.add<SkyDome>("SkyDome")
        .unique()
        .field("topColor", &SkyDome::setTopColor)
        .field("horizonColor", &SkyDome::setHorizonColor)
        .field("groundColor", &SkyDome::setGroundColor)
        .field("sunColor", &SkyDome::setSunColor)
        .field("sunIntensity", &SkyDome::setSunIntensity)
        .field("sunElevation", &SkyDome::setSunElevation)
        .field("sunAzimuth", &SkyDome::setSunAzimuth);
    // The content name "material" differs from the setter's name; the lambda maps one to the other
    // and moves the shared_ptr on.
    registry.add<WaterEffect>("WaterEffect")
        .unique()
        .field("material", [](WaterEffect& effect, std::shared_ptr<Material> material) {
            effect.setWaterMaterial(std::move(material));
        });
    registry.add<ReflectiveWater>("ReflectiveWater")
        .unique()
        .field("material", [](ReflectiveWater& water, std::shared_ptr<Material> material) {
            water.setSharedMaterial(std::move(material));
        });
}

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::setClip)
        .field("loop", &AudioSource::setLoop)
        .field("playOnAwake", &AudioSource::setPlayOnAwake)
        .field("mute", &AudioSource::setMute)
        .field("volume", &AudioSource::setVolume)
        .field("pitch", &AudioSource::setPitch)
        .field("spatialBlend", &AudioSource::setSpatialBlend)
        .field("dopplerLevel", &AudioSource::setDopplerLevel)
        .field("priority", &AudioSource::setPriority)
        .field("minDistance", &AudioSource::setMinDistance)
        .field("maxDistance", &AudioSource::setMaxDistance);
    registry.add<AudioListener>("AudioListener").unique();
}

// Turns a [min, max] pair into a range: [2, 5] gives ParticleRange(2, 5). The order is passed
// through unchanged, so min has to come first in content.
ParticleRange rangeOf(const Vec2& minMax) { return ParticleRange(minMax.x, minMax.y); }

// The settings sit in public module structs such as main, emission and shape, so lambdas write the
// members directly instead of calling setters. These lambdas check nothing: a value is stored as
// read.
void registerParticleSystem(ComponentRegistry& registry) {
    using P = ParticleSystem;
    registry.add<P>("ParticleSystem")
        .field("duration", [](P& p, float v) { p.main.duration = v; })
        .field("looping", [](P& p, bool v) { p.main.looping = v; })
        .field("playOnAwake", [](P& p, bool v) { p.main.playOnAwake = v; })
        .field("startLifetime", [](P& p, const Vec2& v) { p.main.startLifetime = rangeOf(v); })
        .field("startSpeed", [](P& p, const Vec2& v) { p.main.startSpeed = rangeOf(v); })
        .field("startSize", [](P& p, const Vec2& v) { p.main.startSize = rangeOf(v); })
        .field("startColor", [](P& p, const Color& v) { p.main.startColor = v; })
        .field("maxParticles", [](P& p, int v) { p.main.maxParticles = v; })
        .enumField("simulationSpace", [](P& p, ParticleSimulationSpace v) { p.main.simulationSpace = v; },
                   {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}})
        .field("rateOverTime", [](P& p, float v) { p.emission.rateOverTime = v; })
        .field("coneAngle", [](P& p, float v) { p.shape.angle = v; })
        .field("coneRadius", [](P& p, float v) { p.shape.radius = v; })
        .field("forceOverLifetime", [](P& p, const Vec3& v) {
            // Naming the field in content is what switches the module on; a force of [0, 0, 0]
            // still enables it.
            p.forceOverLifetime.enabled = true;
            p.forceOverLifetime.force = v;
        })
        .field("sizeOverLifetime", [](P& p, const Vec4& keys) {
            p.sizeOverLifetime.enabled = true;
            // Two pairs of time and value: [0, 1, 1, 0.25] runs from 1 at time 0 to 0.25 at time
            // 1.
            p.sizeOverLifetime.size = ParticleCurve{keys.x, keys.y, keys.z, keys.w};
        })
        .field("colorOverLifetime", [](P& p, const Vec4& startEndAlpha) {
            p.colorOverLifetime.enabled = true;
            // Both colour keys are white, so the gradient varies in alpha alone. With x = 1 and y
            // = 0 the alpha keys are 1 at time 0 and 0 at time 1.
            p.colorOverLifetime.color.setKeys({{Color::white(), 0.0f}, {Color::white(), 1.0f}},
                                              {{startEndAlpha.x, 0.0f}, {startEndAlpha.y, 1.0f}});
        })
        .field("rotationOverLifetime", [](P& p, const Vec2& v) {
            p.rotationOverLifetime.enabled = true;
            p.rotationOverLifetime.angularVelocity = rangeOf(v);
        })
        .field("material", [](P& p, std::shared_ptr<Material> v) { p.rendering.material = std::move(v); })
        .field("minParticleSize", [](P& p, float v) { p.rendering.minParticleSize = v; })
        .field("maxParticleSize", [](P& p, float v) { p.rendering.maxParticleSize = v; });
}

}  // namespace

// Call this before reading prefabs that use these types, because the prefab reader looks each type
// up by name and drops a component whose type it does not find. The helpers register different
// types, so their order does not matter.
void registerPlatformComponents(ComponentRegistry& registry) {
    registerCamera(registry);
    registerLight(registry);
    registerMeshComponents(registry);
    registerSkyAndWater(registry);
    registerAudioComponents(registry);
    registerParticleSystem(registry);
}

}  // namespace rcsim::platform
