/*
 * Turns a parsed AC3D object tree into scene nodes with meshes, materials and textures, then rigs
 * the result. The build walks the tree recursively from the world's kids: each object fetches its
 * texture, has its triangle corners merged into mesh vertices, and gets one sub-mesh and one
 * material slot per shape node. It reads adjustedVerts and shapeNodes, so adjustVertices() and
 * organizeSurfaces() must have run on the tree beforehand. Textures and textured materials are
 * cached in the model and stay there for later builds.
 */
#include "modelfiles/AC3DModel.h"

#include "modelfiles/BuildGuard.h"
#include "modelfiles/PivotRigging.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <stdexcept>

namespace rcsim {

namespace {

constexpr int kTextureSide = 1024;  ///< pixels of the texture a failed decode leaves

/// Blending of a translucent material.
void makeTransparent(pf::Material& material) {
    // These settings belong together and are applied as a set. Of the three alpha keywords only
    // the premultiply one ends up enabled, and the material no longer writes depth.
    material.setFloat("_Mode", 3.0f);
    material.setOverrideTag("RenderType", "Transparent");
    material.setInt("_SrcBlend", 1);
    material.setInt("_DstBlend", 10);
    material.setInt("_ZWrite", 0);
    material.disableKeyword("_ALPHATEST_ON");
    material.disableKeyword("_ALPHABLEND_ON");
    material.enableKeyword("_ALPHAPREMULTIPLY_ON");
    material.setRenderQueue(pf::renderqueue::kTransparent);
}

}  // namespace

/// One object's mesh vertices and the mesh vertex of each triangle corner.
struct AC3DModel::MeshData {
    std::vector<pf::Vec3> vertices;
    // Parallel to vertices: uv[i] belongs to vertices[i]. Both may be longer than the object's own
    // vertex list, because a vertex is repeated for each different coordinate.
    std::vector<pf::Vec2> uv;
    std::vector<std::uint32_t> triangles;  ///< 3 per surface, in surface order
};

pf::Node& AC3DModel::createGameObject(pf::Engine& engine) {
    // Cleared before the checks, so a build that throws leaves no rotation nodes of an earlier
    // build in ht. Both checks come before the first node is created.
    ht.clear();
    auto* world = engine.module<pf::RenderWorld>();
    if (world == nullptr) throw std::runtime_error(modelName + ": the AC3D builder needs the engine's RenderWorld");
    if (worldObject == nullptr) throw std::runtime_error(modelName + ": AC3D model without a world object");
    organizeMaterials();

    pf::Node& root = engine.createNode(modelName);
    // Covers everything from here to release(), so that an unreadable texture or a bad vertex
    // index deep in the recursion does not leave a half-built tree in the engine. Steps that can
    // throw belong before release().
    BuildGuard guard(engine, root);
    for (const auto& kid : worldObject->kids) createFlatGameObject(*kid, root, world->shaders());

    // Rigging works on the finished tree, so it has to follow the creation of all object nodes.
    PivotRigging rigging("AC3DModel");
    rigging.rig(root);
    ht = std::move(rigging.ht);
    guard.release();
    return root;
}

void AC3DModel::organizeMaterials() {
    // The table points into materials and owns nothing, so that vector must not change while the
    // table is in use. With a duplicate index the first entry is kept.
    for (const AC3DMaterial& material : materials) matHT.try_emplace(material.index, &material);
}

AC3DModel::MeshData AC3DModel::organizeUV(const AC3DObject& object) const {
    // Either the model-wide flag or the object's name selects merging by index, which gives at
    // most one mesh vertex per AC3D vertex.
    const bool byIndexOnly = noUV_ || object.name.find("XYZObject") != std::string::npos;
    const std::size_t vertexCount = object.adjustedVerts.size();
    MeshData data;
    data.triangles.resize(object.surfaces.size() * 3);

    // Per AC3D vertex a chain of the mesh vertices made from it (one per distinct texture coordinate).
    constexpr std::uint32_t kNone = 0xffffffffu;
    // first[v] is the newest mesh vertex made from v and next[m] the one made before it. Example:
    // vertex 5 is used with (0,0), (1,0) and (0,0) again. The first use makes mesh vertex 0, the
    // second makes 1 with next[1] = 0 and first[5] = 1, and the third walks from 1 to 0 and reuses
    // it.
    std::vector<std::uint32_t> first(vertexCount, kNone);
    std::vector<std::uint32_t> next;
    data.vertices.reserve(vertexCount);
    data.uv.reserve(vertexCount);
    next.reserve(vertexCount);
    for (std::size_t s = 0; s < object.surfaces.size(); ++s) {
        const AC3DSurface& surface = object.surfaces[s];
        for (int corner = 0; corner < 3; ++corner) {
            const int vertex = surface.surfVerts[corner];
            const pf::Vec2 uv = surface.textCoords[corner];
            // Tested before the index reaches first or adjustedVerts. With 8 vertices, 0 to 7
            // pass, while -1 and 8 end the build.
            if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertexCount) {
                throw std::runtime_error(modelName + ": object '" + object.name + "': vertex " +
                                         pf::TextNumbers::format(vertex) + " outside its " +
                                         pf::TextNumbers::format(vertexCount) + " vertices");
            }
            std::uint32_t mesh = first[static_cast<std::size_t>(vertex)];
            if (byIndexOnly) {
                if (mesh != kNone) data.uv[mesh] = uv;  // the last corner's coordinates win
            } else {
                while (mesh != kNone && !(data.uv[mesh].x == uv.x && data.uv[mesh].y == uv.y)) mesh = next[mesh];
            }
            if (mesh == kNone) {
                mesh = static_cast<std::uint32_t>(data.vertices.size());
                data.vertices.push_back(object.adjustedVerts[static_cast<std::size_t>(vertex)]);
                data.uv.push_back(uv);
                // The old head must be stored before first is overwritten, or the rest of the
                // chain is lost.
                next.push_back(first[static_cast<std::size_t>(vertex)]);
                first[static_cast<std::size_t>(vertex)] = mesh;
            }
            // Each corner has a fixed place, so surface 2, corner 1 is entry 7. The sub-mesh code
            // relies on this to find a surface's corners.
            data.triangles[s * 3 + static_cast<std::size_t>(corner)] = mesh;
        }
    }
    return data;
}

// A refused name or an unreadable file throws, but undecodable data only logs a warning and yields
// a blank texture. That substitute is cached too, so the file is not decoded again for the same
// key.
std::shared_ptr<pf::Texture2D> AC3DModel::textureFor(const AC3DObject& object, const std::string& key) {
    if (const auto it = texHT.find(key); it != texHT.end()) return it->second;
    std::string error;
    const auto file = pf::joinChecked(object.texturePath, object.textureName, &error);
    if (!file) throw std::runtime_error(modelName + ": texture name refused: " + error);
    const auto bytes = pf::FileIO::readBytes(*file);
    if (!bytes) throw std::runtime_error(modelName + ": cannot read texture " + file->string());
    auto texture = pf::ImageCodec::decode(*bytes, object.textureName);
    if (texture == nullptr) {
        pf::Log::warning(modelName + ": texture " + file->string() + " does not decode");
        texture = pf::Texture2D::create(kTextureSide, kTextureSide);
        texture->setName(object.textureName);
    }
    texHT.emplace(key, texture);
    return texture;
}

std::shared_ptr<pf::Material> AC3DModel::newMaterial(const AC3DMaterial& source, pf::ShaderRegistry& shaders) const {
    auto material = std::make_shared<pf::Material>(shaders.findOrDefault(kShaderName), source.name);
    const float t = source.translucency;
    if (t != 0.0f) makeTransparent(*material);
    // Of the file's material only the name and translucency are used here, and its colours are
    // not. A translucency of 0.25 gives white with alpha 0.75.
    material->setColor("_Color", pf::Color(1.0f, 1.0f, 1.0f, 1.0f - t));
    const float specular = t != 0.0f ? 0.1f : 0.2f;
    material->setColor("_SpecColor", pf::Color(specular, specular, specular, 1.0f));
    material->setColor("_EmissionColor", pf::Color(0.0f, 0.0f, 0.0f, 1.0f));
    material->setFloat("_Glossiness", 0.5f);
    return material;
}

pf::Node& AC3DModel::createFlatGameObject(const AC3DObject& object, pf::Node& parent, pf::ShaderRegistry& shaders) {
    pf::Engine& engine = parent.engine();
    pf::Node& node = engine.createNode(object.name, &parent);
    auto& filter = node.addComponent<pf::MeshFilter>();
    auto& renderer = node.addComponent<pf::MeshRenderer>();

    const bool textured = !object.textureName.empty();
    const std::string textureKey =
        textured ? "file://" + object.texturePath + "/" + object.textureName : std::string("notexture");
    const std::shared_ptr<pf::Texture2D> texture = textured ? textureFor(object, textureKey) : nullptr;

    MeshData data = organizeUV(object);
    pf::Mesh& mesh = *filter.mesh();
    mesh.setName(object.name);
    mesh.setVertices(std::move(data.vertices));
    mesh.setUv(std::move(data.uv));

    const std::size_t shapeCount = object.shapeNodes.size();
    // An object without shape nodes still gets one slot and one sub-mesh. Slot 0 starts with the
    // default material and keeps it if the first shape's material is unknown.
    std::vector<std::shared_ptr<pf::Material>> slots(std::max<std::size_t>(shapeCount, 1));
    slots[0] = std::make_shared<pf::Material>(shaders.findOrDefault(kShaderName));
    mesh.setSubMeshCount(static_cast<int>(slots.size()));
    for (std::size_t s = 0; s < shapeCount; ++s) {
        const AC3DShapeNode& shape = object.shapeNodes[s];
        const auto found = matHT.find(shape.materialIndex);
        if (found == matHT.end()) {
            // With shapes of material unknown, 3, unknown, the slots become default, 3 and 3.
            if (s > 0) slots[s] = slots[s - 1];
        } else if (textured) {
            // The lookup inserts an empty entry when the pair is new, and the reference lets it be
            // filled in place. The texture is part of the key because it is set on the material
            // itself.
            auto& cached = matHT1[{textureKey, shape.materialIndex}];
            if (cached == nullptr) {
                cached = newMaterial(*found->second, shaders);
                cached->setMainTexture(texture);
            }
            slots[s] = cached;
        } else {
            slots[s] = newMaterial(*found->second, shaders);  // untextured materials are never shared
        }
        // organizeSurfaces() lists surfaces in ascending order, so a single shape holding all of
        // them matches the triangle buffer exactly. The buffer can be moved because no other shape
        // will read it.
        if (shapeCount == 1 && shape.surfaces.size() == object.surfaces.size()) {  // every surface, in order
            mesh.setTriangles(std::move(data.triangles), 0);
            continue;
        }
        std::vector<std::uint32_t> indices;
        indices.reserve(shape.surfaces.size() * 3);
        for (const std::uint32_t surface : shape.surfaces) {
            for (int corner = 0; corner < 3; ++corner) indices.push_back(data.triangles[surface * 3 + corner]);
        }
        mesh.setTriangles(std::move(indices), static_cast<int>(s));
    }
    renderer.setSharedMaterials(std::move(slots));
    // Normals and bounds depend on the geometry, so they are computed after the last sub-mesh is
    // filled.
    mesh.recalculateNormals();
    mesh.recalculateBounds();

    for (const auto& kid : object.kids) createFlatGameObject(*kid, node, shaders);
    return node;
}

}  // namespace rcsim
