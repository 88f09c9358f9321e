/*
 * Keeps GPU copies of meshes and draws their sub-meshes from them. A mesh is first passed to
 * prepare(), which finds or creates its cache entry and uploads when the stored revision no longer
 * matches. Upload records an index range per sub-mesh, and GlMesh::draw later turns such a range
 * into one indexed draw. The sweep and full clear both hand entries to the same release function,
 * so GL names are deleted in one place, and that needs a current context.
 */
#include "platform/render/gl/GlMeshCache.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace rcsim::platform {

namespace {

// Channels go to GL with stride 0, meaning tightly packed, so padding in these types would shift
// every element after the first.
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec2) == 2 * sizeof(float) &&
                  sizeof(Color) == 4 * sizeof(float),
              "vertex channels are uploaded as packed floats");

template <class T>
GLsizeiptr bytesOf(const std::vector<T>& channel) {
    return static_cast<GLsizeiptr>(channel.size() * sizeof(T));
}

/// Appends one channel to the bound vertex buffer at offset and points attribute location at it.
template <class T>
void channel(GLuint location, GLint components, const std::vector<T>& data, GLintptr& offset) {
    // The vertex array remembers enabled attributes, so a mesh that lost a channel since its last
    // upload must switch it off here. The offset stays put, because an empty channel takes no
    // space.
    if (data.empty()) {
        glDisableVertexAttribArray(location);
        return;
    }
    glBufferSubData(GL_ARRAY_BUFFER, offset, bytesOf(data), data.data());
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    offset += bytesOf(data);
}

}  // namespace

// Leaves its vertex array bound; an empty range returns before touching GL.
void GlMesh::draw(int subMesh) const {
    const Range& range = subMeshes[static_cast<std::size_t>(subMesh)];
    if (range.indexCount == 0) return;
    glBindVertexArray(vertexArray);
    // With an index buffer bound the pointer argument is a byte offset: firstIndex 36 becomes 144
    // at four bytes an index.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(range.firstIndex) * 4u));
}

const GlMesh* GlMeshCache::prepare(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertexCount() == 0) return nullptr;
    bool created = false;
    GlMesh& entry = meshes_.find(mesh, created);
    if (created || !entry.uploadedOnce || entry.revision != mesh->revision()) upload(*mesh, entry);
    return &entry;
}

void GlMeshCache::upload(const Mesh& mesh, GlMesh& entry) {
    if (entry.vertexArray == 0) {
        glGenVertexArrays(1, &entry.vertexArray);
        glGenBuffers(1, &entry.vertexBuffer);
        glGenBuffers(1, &entry.indexBuffer);
    }
    // Meshes that change after their first upload are likely to change again.
    const GLenum usage = entry.uploadedOnce ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Bound before the buffers, since it records the attribute pointers and the index buffer
    // binding made below.
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 bytesOf(mesh.vertices()) + bytesOf(mesh.normals()) + bytesOf(mesh.uv()) + bytesOf(mesh.colors()),
                 nullptr, usage);
    // With 100 vertices and every channel present, the channels start at bytes 0, 1200, 2400 and
    // 3200.
    GLintptr offset = 0;
    channel(0, 3, mesh.vertices(), offset);
    channel(1, 3, mesh.normals(), offset);
    channel(2, 2, mesh.uv(), offset);
    channel(3, 4, mesh.colors(), offset);

    std::size_t indexTotal = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) indexTotal += mesh.triangles(s).size();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexTotal * sizeof(std::uint32_t)), nullptr, usage);
    entry.subMeshes.resize(static_cast<std::size_t>(mesh.subMeshCount()));
    // Counted in indices, not bytes: sub-meshes of 36 and 12 indices get the ranges {0, 36} and
    // {36, 12}.
    std::uint32_t first = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<std::uint32_t>& indices = mesh.triangles(s);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first) * 4, bytesOf(indices), indices.data());
        entry.subMeshes[static_cast<std::size_t>(s)] = {first, static_cast<std::uint32_t>(indices.size())};
        first += static_cast<std::uint32_t>(indices.size());
    }
    // Unbound so that a later index buffer binding elsewhere can't replace the one stored in this
    // vertex array.
    glBindVertexArray(0);
    entry.revision = mesh.revision();
    entry.uploadedOnce = true;
}

void GlMeshCache::release(GlMesh& entry) {
    if (entry.vertexArray != 0) {
        glDeleteVertexArrays(1, &entry.vertexArray);
        glDeleteBuffers(1, &entry.vertexBuffer);
        glDeleteBuffers(1, &entry.indexBuffer);
    }
    // Resetting the whole entry zeroes the names and clears uploadedOnce, so a reused entry would
    // generate new objects and upload again.
    entry = GlMesh{};
}

void GlMeshCache::sweep() {
    meshes_.sweep(release);
}

void GlMeshCache::releaseAll() {
    meshes_.clear(release);
}

}  // namespace rcsim::platform
