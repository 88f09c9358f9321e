#pragma once
// One read AC3D file (filled by AC3DLoader) and its builder into a rigged node
// tree. createGameObject() makes a root node named modelName and, under it,
// one node per AC3D object below the world object, each object's node under
// its AC3D parent's node (the world's kids directly under the root). Every
// node sits at the identity pose with its vertices in the root's frame; each
// has a mesh (one vertex per distinct vertex and texture coordinate pair, one
// sub-mesh per material index, in order of first use) and a renderer with one
// material per sub-mesh. The tree is then rigged by its pivot markers
// (PivotRigging), whose rotation nodes end up in ht.
//
// Materials use the shader "Custom/Standard2SidedSpec": "_Color" (1, 1, 1,
// 1 - trans), "_SpecColor" 0.2 grey (0.1 when translucent), "_EmissionColor"
// black, "_Glossiness" 0.5; a translucent material gets the transparent
// blending set-up and render queue 3000. Triangles whose material index is
// not in the table take the previous sub-mesh's material (the default one for
// the first). Textures (PNG or JPG, named relative to the file's folder) and
// textured materials are shared within the file.

#include "modelfiles/AC3DHeader.h"
#include "modelfiles/AC3DMaterial.h"
#include "modelfiles/AC3DObject.h"
#include "platform/scene/NodeTable.h"

#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Node.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rcsim::platform {
class Engine;
class ShaderRegistry;
}  // namespace rcsim::platform

namespace rcsim {

class AC3DModel {
public:
    static constexpr int SHAD_STD_SPEC = 2;  ///< the material set-up in use
    static constexpr const char* kShaderName = "Custom/Standard2SidedSpec";

    explicit AC3DModel(std::string texturePath) : texturePath(std::move(texturePath)) {}

    std::optional<AC3DHeader> header;         ///< none for an empty file
    std::unique_ptr<AC3DObject> worldObject;  ///< none for an empty file
    std::vector<AC3DMaterial> materials;      ///< file order
    std::string texturePath;                  ///< folder of the ".ac" file
    std::string modelName = "model";          ///< name of the root node
    pf::NodeTable ht;                         ///< rotation nodes of the last createGameObject

    void addMaterial(AC3DMaterial material) { materials.push_back(std::move(material)); }
    /// When set, mesh vertices are merged by vertex index alone in every object.
    void noUV(bool flag) { noUV_ = flag; }

    /// Builds and rigs the tree in engine (which needs a RenderWorld). Throws std::runtime_error, leaving no
    /// node behind, when there is no world object, a texture cannot be read or a triangle names a vertex
    /// outside its object.
    pf::Node& createGameObject(pf::Engine& engine);

private:
    struct MeshData;

    void organizeMaterials();
    pf::Node& createFlatGameObject(const AC3DObject& object, pf::Node& parent, pf::ShaderRegistry& shaders);
    MeshData organizeUV(const AC3DObject& object) const;
    std::shared_ptr<pf::Texture2D> textureFor(const AC3DObject& object, const std::string& key);
    std::shared_ptr<pf::Material> newMaterial(const AC3DMaterial& material, pf::ShaderRegistry& shaders) const;

    bool noUV_ = false;
    std::unordered_map<std::string, std::shared_ptr<pf::Texture2D>> texHT;        ///< "file://" + folder + "/" + name
    std::unordered_map<int, const AC3DMaterial*> matHT;                           ///< by material index
    std::map<std::pair<std::string, int>, std::shared_ptr<pf::Material>> matHT1;  ///< texture key, index
};

}  // namespace rcsim
