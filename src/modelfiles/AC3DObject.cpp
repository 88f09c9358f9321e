#include "modelfiles/AC3DObject.h"

#include <unordered_map>

namespace rcsim {

namespace {

/// Mirror of z, the reader's right- to left-handed conversion.
pf::Mat4 mirrorZ() {
    pf::Mat4 m;
    m[2][2] = -1.0f;
    return m;
}

}  // namespace

void AC3DObject::buildAdjustedTransformMatrix() {
    const auto& r = rotation;
    // Column-major: column c holds the c-th value of each row.
    adjustedTransformMatrix =
        pf::Mat4(pf::Vec4(r[0], r[3], r[6], 0.0f), pf::Vec4(r[1], r[4], r[7], 0.0f), pf::Vec4(r[2], r[5], r[8], 0.0f),
                 pf::Vec4(location.x, location.y, location.z, 1.0f));
}

void AC3DObject::addSurface(AC3DSurface surface) {
    surface.parentObject = this;
    surfaces.push_back(surface);
}

void AC3DObject::addObject(std::unique_ptr<AC3DObject> kid) {
    kids.push_back(std::move(kid));
}

void AC3DObject::setParent(AC3DObject* parent) {
    parentObject = parent;
    for (const auto& kid : kids) kid->setParent(this);
}

void AC3DObject::adjustVertices() {
    adjustVertices(nullptr);
}

void AC3DObject::adjustVertices(const pf::Mat4* parentFrame) {
    if (parentObject == nullptr) {
        adjustedTransformMatrix = pf::Mat4::identity();
        adjustedVerts.clear();
        for (const auto& kid : kids) kid->adjustVertices(nullptr);
        return;
    }
    // Each stored matrix is mirror · M; the composed frame is mirror · Mparent · M = parent · mirror · own.
    const pf::Mat4 frame =
        parentFrame == nullptr ? adjustedTransformMatrix : pf::Mat4(*parentFrame * mirrorZ() * adjustedTransformMatrix);
    adjustedVerts.resize(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) adjustedVerts[i] = frame.transformPoint(verts[i]);
    for (const auto& kid : kids) kid->adjustVertices(&frame);
}

void AC3DObject::organizeSurfaces() {
    shapeNodes.clear();
    // Two passes over the surfaces, one to size the shape nodes' lists and one to fill them. Runs of one
    // material are the rule, so a surface's shape node is looked up only where the material changes.
    std::unordered_map<int, std::uint32_t> byMaterial;
    const auto shapeFor = [&](const AC3DSurface& surface) {
        const auto [it, added] = byMaterial.try_emplace(surface.material, static_cast<std::uint32_t>(shapeNodes.size()));
        if (added) {
            AC3DShapeNode& node = shapeNodes.emplace_back();
            node.isTwoSided = surface.twoSided;
            node.isLine = surface.line();
            node.materialIndex = surface.material;
            node.textureName = textureName;
        }
        return it->second;
    };
    std::vector<std::size_t> counts;
    std::uint32_t shape = 0;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        if (i == 0 || surfaces[i].material != surfaces[i - 1].material) {
            shape = shapeFor(surfaces[i]);
            counts.resize(shapeNodes.size(), 0);
        }
        ++counts[shape];
    }
    for (std::size_t s = 0; s < shapeNodes.size(); ++s) shapeNodes[s].surfaces.reserve(counts[s]);
    for (std::uint32_t i = 0; i < surfaces.size(); ++i) {
        if (i == 0 || surfaces[i].material != surfaces[i - 1].material) shape = byMaterial[surfaces[i].material];
        shapeNodes[shape].surfaces.push_back(i);
    }
    for (const auto& kid : kids) kid->organizeSurfaces();
}

}  // namespace rcsim
