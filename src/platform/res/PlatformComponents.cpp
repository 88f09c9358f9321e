#include "platform/res/PlatformComponents.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Rect.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/ComponentRegistry.h"

namespace rcsim::platform {

namespace {

void registerCamera(ComponentRegistry& registry) {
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
    registry.add<MeshFilter>("MeshFilter").unique().field("mesh", &MeshFilter::setSharedMesh);
    registry.add<MeshRenderer>("MeshRenderer")
        .unique()
        .field("material", &MeshRenderer::setSharedMaterial)
        .field("castShadows", &MeshRenderer::setCastShadows)
        .field("receiveShadows", &MeshRenderer::setReceiveShadows);
}

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::setClip)
        .field("loop", &AudioSource::setLoop)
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

}  // namespace

void registerPlatformComponents(ComponentRegistry& registry) {
    registerCamera(registry);
    registerLight(registry);
    registerMeshComponents(registry);
    registerAudioComponents(registry);
}

}  // namespace rcsim::platform
