/*
 * Builds a vertex array whose attributes read one vertex buffer and whose indices come from
 * another. After create() an owner only has to fill the two buffers and bind the vertex array to
 * draw.
 */
#include "platform/render/gl/GlIndexedVertexArray.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace rcsim::platform {

void GlIndexedVertexArray::create(std::size_t stride, std::span<const GlVertexAttribute> attributes) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    for (const GlVertexAttribute& attribute : attributes) {
        glEnableVertexAttribArray(attribute.location);
        glVertexAttribPointer(attribute.location, attribute.components, attribute.type,
                              attribute.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.offset)));
    }
    // The index buffer binding is part of the vertex array's state, so it is made before the array
    // is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBindVertexArray(0);
}

void GlIndexedVertexArray::release() {
    // The three objects are made together, so one check covers them all.
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
    }
    vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
}

}  // namespace rcsim::platform
