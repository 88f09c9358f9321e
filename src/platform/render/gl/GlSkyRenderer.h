#pragma once
// Draws a sky-box material around the camera at the far plane, after the
// opaque draws so covered sky costs nothing. "Skybox/Cubemap" samples its
// cube map ("_Tex") with the view direction; "Skybox/6 Sided" puts its six
// textures on the inside of a cube, each seen upright from inside: front +z,
// back −z, left +x, right −x, up +y (its top towards −z), down −y (its top
// towards +z). "_Rotation" turns the sky about the world up axis (degrees),
// "_Tint" (0.5 grey neutral) and "_Exposure" scale its colour. The sky dome's
// gradient is drawn on the same cube, coloured by view direction.

#include "platform/render/gl/GlProgram.h"

namespace rcsim::platform {

class GlTextureCache;
class Material;
struct GlCameraView;

class GlSkyRenderer {
public:
    void create();
    void release();

    /// The program is in use, the material bound to it and the depth state set.
    void drawCube(const GlProgram& program, const Material& material, const GlCameraView& view,
                  GlTextureCache& textures);
    void drawSixSided(const GlProgram& program, const Material& material, const GlCameraView& view,
                      GlTextureCache& textures);
    /// The SkyGradient program is in use with the gradient's colours set.
    void drawGradient(const GlProgram& program, const GlCameraView& view);

private:
    /// The camera's rotation and projection, turned about the world up axis by degrees.
    static void setSkyMatrix(const GlProgram& program, float degrees, const GlCameraView& view);

    unsigned cubeArray_ = 0;
    unsigned cubeBuffer_ = 0;
    unsigned facesArray_ = 0;
    unsigned facesBuffer_ = 0;
    unsigned clampSampler_ = 0;  ///< the six face textures never wrap, whatever their own mode
};

}  // namespace rcsim::platform
