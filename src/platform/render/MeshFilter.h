#pragma once
// Gives its node a mesh: a shared one (an asset several nodes use) or the
// filter's own copy, made on the first call of mesh() so that changing it
// leaves the shared mesh alone.

#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <memory>

namespace rcsim::platform {

class MeshFilter : public Cloneable<MeshFilter> {
public:
    MeshFilter() = default;
    /// A clone shares the original's mesh but does not own it: its mesh() makes its own copy.
    MeshFilter(const MeshFilter& other) : Cloneable(other), mesh_(other.mesh_) {}

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    /// Uses this mesh as it is (no copy); the filter no longer owns a private one.
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    /// The filter's own mesh: on first use a copy of the shared mesh (or a new empty one), which then is
    /// also what sharedMesh() returns.
    const std::shared_ptr<Mesh>& mesh();

private:
    std::shared_ptr<Mesh> mesh_;
    bool ownsMesh_ = false;
};

}  // namespace rcsim::platform
