/*
 * Builds one cube whose faces serve every kind of sky, and draws it with the camera's position
 * removed. create() fills a single vertex buffer and describes it through two vertex arrays, one
 * with UVs for the six-sided sky and one with positions only for the cube map and the gradient.
 * Each draw call first uploads the sky matrix and then issues triangles. create() must run before
 * drawing, and both it and release() need the GL context current.
 */
#include "platform/render/gl/GlSkyRenderer.h"

#include "platform/math/Quat.h"
#include "platform/render/Material.h"
#include "platform/render/gl/GlCameraView.h"
#include "platform/render/gl/GlTextureCache.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace rcsim::platform {

namespace {

constexpr PropertyId kRotation = PropertyId::of("_Rotation");
constexpr PropertyId kCubeTexture = PropertyId::of("_Tex");

// The three vectors are perpendicular unit axes, so a corner is the centre plus or minus right and
// up.
struct Face {
    PropertyId texture;
    Vec3 centre;  ///< direction to the face
    Vec3 right;   ///< texture u, seen from inside
    Vec3 up;      ///< texture v, seen from inside
};

// Used by both create() and drawSixSided(), which keeps the vertex ranges and the textures in the
// same order.
std::array<Face, 6> faces() {
    return {{
        {PropertyId::of("_FrontTex"), {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {PropertyId::of("_BackTex"), {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {PropertyId::of("_LeftTex"), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {PropertyId::of("_RightTex"), {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {PropertyId::of("_UpTex"), {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {PropertyId::of("_DownTex"), {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    }};
}

// The buffer is read with this struct's size as stride and the offset of uv, so its layout and the
// attribute pointers change together.
struct FaceVertex {
    Vec3 position;
    Vec2 uv;
};

constexpr int kVerticesPerFace = 6;

}  // namespace

// Overwrites the stored object names, so call release() before calling it again.
void GlSkyRenderer::create() {
    // Cube: the six faces' corners as triangles (no culling, so winding does not matter).
    std::array<FaceVertex, 6 * kVerticesPerFace> vertices{};
    const std::array<Face, 6> all = faces();
    for (std::size_t f = 0; f < all.size(); ++f) {
        const Face& face = all[f];
        const std::array<Vec2, kVerticesPerFace> corners = {{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}};
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const Vec2& uv = corners[c];
            // Maps UV 0..1 to -1..1 along the face's axes. On the front face, (0, 0) gives (-1,
            // -1, 1) and (1, 1) gives (1, 1, 1).
            vertices[f * kVerticesPerFace + c] = {
                face.centre + face.right * (uv.x * 2.0f - 1.0f) + face.up * (uv.y * 2.0f - 1.0f), uv};
        }
    }
    glGenVertexArrays(1, &facesArray_);
    glGenBuffers(1, &facesBuffer_);
    glBindVertexArray(facesArray_);
    // glVertexAttribPointer records the buffer bound at that moment, so this binding must come
    // first.
    glBindBuffer(GL_ARRAY_BUFFER, facesBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FaceVertex), nullptr);
    // Attribute 2 is aUv in the sky's vertex shader; location 1, the normal, is not used.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FaceVertex),
                          reinterpret_cast<const void*>(offsetof(FaceVertex, uv)));
    // The cube-map sky uses the same corners, positions only.
    glGenVertexArrays(1, &cubeArray_);
    glBindVertexArray(cubeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, facesBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FaceVertex), nullptr);
    glBindVertexArray(0);

    glGenSamplers(1, &clampSampler_);
    // Repeating would blend edge texels with those of the opposite edge and show seams along the
    // cube.
    glSamplerParameteri(clampSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(clampSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void GlSkyRenderer::release() {
    if (cubeArray_ != 0) glDeleteVertexArrays(1, &cubeArray_);
    if (facesArray_ != 0) glDeleteVertexArrays(1, &facesArray_);
    if (facesBuffer_ != 0) glDeleteBuffers(1, &facesBuffer_);
    if (clampSampler_ != 0) glDeleteSamplers(1, &clampSampler_);
    // Zeroing the names makes a second release() do nothing.
    cubeArray_ = facesArray_ = facesBuffer_ = clampSampler_ = 0;
}

void GlSkyRenderer::setSkyMatrix(const GlProgram& program, float degrees, const GlCameraView& view) {
    Mat4 rotationOnly = view.view;
    // Drops the camera's translation, keeping the viewer at the cube's centre. Otherwise the sky
    // would shift as the camera moves.
    rotationOnly.setColumn(3, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const Mat4 turn = Mat4::trs(Vec3::zero(), Quat::angleAxis(degrees, Vec3::up()), Vec3::one());
    // The rightmost matrix acts first: the sky turns about the world's up axis, then the camera's
    // rotation applies, then the projection.
    const Mat4 sky = view.projection * rotationOnly * turn;
    // glUniform calls write to the program in use, so it must be the one passed in.
    glUniformMatrix4fv(program.location(GlUniform::SkyMatrix), 1, GL_FALSE, &sky[0][0]);
}

void GlSkyRenderer::drawCube(const GlProgram& program, const Material& material, const GlCameraView& view,
                             GlTextureCache& textures) {
    setSkyMatrix(program, material.getFloat(kRotation), view);
    const unsigned cube = textures.cubemap(material.getCubemap(kCubeTexture), textures.blackCube());
    glActiveTexture(GL_TEXTURE0 + gltexunit::kSky);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glBindVertexArray(cubeArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6 * kVerticesPerFace);
    glBindVertexArray(0);
}

void GlSkyRenderer::drawSixSided(const GlProgram& program, const Material& material, const GlCameraView& view,
                                 GlTextureCache& textures) {
    setSkyMatrix(program, material.getFloat(kRotation), view);
    // A bound sampler object overrides the texture's own wrap and filter settings on this unit.
    glBindSampler(gltexunit::kMain, clampSampler_);
    glBindVertexArray(facesArray_);
    const std::array<Face, 6> all = faces();
    for (std::size_t f = 0; f < all.size(); ++f) {
        const auto texture = material.getTexture(all[f].texture);
        if (!texture) continue;  // that side shows the camera's background
        const unsigned name = textures.texture(texture, textures.white());
        glActiveTexture(GL_TEXTURE0 + gltexunit::kMain);
        glBindTexture(GL_TEXTURE_2D, name);
        // Faces are drawn one at a time because each needs its own texture; face 2 starts at
        // vertex 12.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(f) * kVerticesPerFace, kVerticesPerFace);
    }
    glBindVertexArray(0);
    // Left bound, the sampler would force clamping on later draws that use this unit.
    glBindSampler(gltexunit::kMain, 0);
}

void GlSkyRenderer::drawGradient(const GlProgram& program, const GlCameraView& view) {
    // The gradient depends only on height, so turning it about the up axis would change nothing.
    setSkyMatrix(program, 0.0f, view);
    glBindVertexArray(cubeArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6 * kVerticesPerFace);
    glBindVertexArray(0);
}

}  // namespace rcsim::platform
