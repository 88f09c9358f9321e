/*
 * Copies the shared mesh only on the first mesh() call; ownsMesh_ records whether mesh_ is already
 * the private copy.
 */
#include "platform/render/MeshFilter.h"

namespace rcsim::platform {

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownsMesh_ = false;
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!ownsMesh_) {
        mesh_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
        ownsMesh_ = true;
    }
    return mesh_;
}

}  // namespace rcsim::platform
