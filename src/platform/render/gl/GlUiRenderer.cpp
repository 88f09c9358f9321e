/*
 * Sends the whole draw list to GL afresh on each draw() and issues one indexed draw per usable
 * batch. create() sets up the vertex layout and has to run before draw(). The uniforms go to the
 * program currently in use, so that must be the one passed in.
 */
#include "platform/render/gl/GlUiRenderer.h"

#include "platform/math/Mat4.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlTextureCache.h"

#include <epoxy/gl.h>

#include <glm/ext/matrix_clip_space.hpp>

#include <cstddef>
#include <cstdint>

namespace rcsim::platform {

void GlUiRenderer::create() {
    // Offsets follow UiVertex by themselves, but a change to a field's type or component count
    // must be repeated here.
    const GlVertexAttribute attributes[] = {
        {0, 2, GL_FLOAT, false, offsetof(UiVertex, position)},
        {2, 2, GL_FLOAT, false, offsetof(UiVertex, uv)},
        {3, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, color)},
    };
    buffers_.create(sizeof(UiVertex), attributes);
}

void GlUiRenderer::release() {
    buffers_.release();
}

void GlUiRenderer::draw(const GlProgram& program, const UiDrawList& list, GlTextureCache& textures) {
    if (list.empty() || list.screenWidth() <= 0 || list.screenHeight() <= 0) return;
    // Puts the origin at the bottom left with y upwards: on an 800x600 screen (0, 0) maps to (-1,
    // -1) and (400, 300) to (0, 0).
    const Mat4 projection = glm::ortho(0.0f, static_cast<float>(list.screenWidth()), 0.0f,
                                       static_cast<float>(list.screenHeight()), -1.0f, 1.0f);
    glUniformMatrix4fv(program.location(GlUniform::ViewProjection), 1, GL_FALSE, &projection[0][0]);
    glUniform4f(program.location(GlUniform::Color), 1.0f, 1.0f, 1.0f, 1.0f);

    glBindVertexArray(buffers_.vertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, buffers_.vertexBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size_bytes()), list.vertices().data(),
                 GL_STREAM_DRAW);
    // The index buffer binding belongs to the vertex array bound above, so it needs no bind of its
    // own.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices().size_bytes()), list.indices().data(),
                 GL_STREAM_DRAW);
    for (const UiBatch& batch : list.batches()) {
        // Skips a batch that would read past the indices: start 90 with count 12 needs 102, too
        // many for a list of 100.
        if (batch.indexCount == 0 || batch.firstIndex + std::size_t{batch.indexCount} > list.indices().size()) continue;
        const unsigned texture = textures.texture(batch.texture, textures.white());
        // Selected after the lookup, which may upload and leave the upload unit active.
        glActiveTexture(GL_TEXTURE0 + gltexunit::kMain);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The offset is in bytes at 4 per index, so firstIndex 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.firstIndex) * 4u));
    }
    glBindVertexArray(0);
}

}  // namespace rcsim::platform
