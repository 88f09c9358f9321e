#pragma once
// A vertex array with one interleaved vertex buffer and one index buffer, for
// the renderers that stream their own geometry each frame. create() makes the
// three objects and records the attribute layout; the buffers' storage is the
// owner's to fill.

#include <cstddef>
#include <span>

namespace rcsim::platform {

struct GlVertexAttribute {
    unsigned location;   ///< shader attribute location
    int components;      ///< values per vertex (1–4)
    unsigned type;       ///< GL component type (GL_FLOAT, GL_UNSIGNED_BYTE, ...)
    bool normalized;     ///< integer values mapped to [0, 1]
    std::size_t offset;  ///< bytes from the start of a vertex
};

class GlIndexedVertexArray {
public:
    /// Makes the objects and binds the attributes, stride bytes a vertex, to the vertex buffer.
    void create(std::size_t stride, std::span<const GlVertexAttribute> attributes);
    void release();

    unsigned vertexArray() const { return vertexArray_; }
    unsigned vertexBuffer() const { return vertexBuffer_; }
    unsigned indexBuffer() const { return indexBuffer_; }

private:
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
};

}  // namespace rcsim::platform
