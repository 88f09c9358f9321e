// The model's colliders: collision meshes paired with body nodes by name key,
// as convex mesh colliders on the body nodes (mode 0) or as primitive shapes
// on the collision nodes moved under their body nodes (modes 1-4); the layer
// walk and the model's extent.

#include "model/ModelControl.h"

#include "modelfiles/CreateCollider.h"

#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

#include <array>
#include <cmath>
#include <exception>

namespace rcsim {

namespace {

// Turns the nodes under "Colliders" into a lookup table keyed by makeName, then walks the "body"
// tree and looks up each node's key in that table. createColliders picks the path: colMeshes holds
// shared meshes for mode 0, colObjects holds node handles for the other modes. The table must be
// filled before the walk, and "Colliders" is removed or thinned out only after it, because the
// walk still draws on what was collected there. The layer and extent functions at the end are
// separate recursions over whichever tree they are given.
constexpr std::array<std::string_view, 4> kGearNames = {"maingear1", "maingear2", "tailgear", "nosegear"};
constexpr float kFlatPatchCos = 0.99984770f;  // cos 1°
// Four vertices or fewer qualify whatever their normals; from 5 to 25 the normals decide.
constexpr int kTinyMeshVertices = 5;          // fewer: always doubled
constexpr int kFlatPatchVertices = 25;        // at most: doubled when flat

bool isOldGearName(std::string_view name) {
    for (std::string_view gear : kGearNames)
        if (name == gear) return true;
    return false;
}

// Matches the marker anywhere in the name, not only at its end. Both walks pass through such nodes
// to their children without giving them a collider.
bool isRigging(std::string_view name) {
    return name.find("_mov") != std::string_view::npos || name.find("_rot") != std::string_view::npos;
}

/// Gear in the primitive modes: the old gear names and any wheel.
bool isGearNode(std::string_view name) {
    return isOldGearName(name) || name.find("wheel") != std::string_view::npos ||
           name.find("Wheel") != std::string_view::npos;
}

// Returns a snapshot, so a caller can move or destroy nodes while looping without disturbing its
// own iteration.
std::vector<pf::Node*> childrenOf(const pf::Node& node) {
    std::vector<pf::Node*> children;
    children.reserve(node.childCount());
    for (std::size_t i = 0; i < node.childCount(); ++i) children.push_back(node.child(i));
    return children;
}

std::shared_ptr<pf::Mesh> meshOf(const pf::Node& node) {
    const auto* filter = node.getComponent<pf::MeshFilter>();
    return filter != nullptr ? filter->sharedMesh() : nullptr;
}

/// The ".propdisk" key of a "-propdisk" key: prop1-propdisk -> prop1.propdisk; none for other keys.
std::optional<std::string> propDiskKey(const std::string& key) {
    // The search starts at index 1, so a key needs at least one character before the dash. For
    // prop1-propdisk it finds 5 and keeps "prop1"; whatever follows "-propdisk" is dropped.
    const std::size_t at = key.find("-propdisk", 1);
    if (at == std::string::npos) return std::nullopt;
    return key.substr(0, at) + ".propdisk";
}

/// Tiny meshes and small flat patches get a second, turned-over collider so both faces collide.
bool needsTurnedCopy(const pf::Mesh& mesh) {
    if (mesh.vertexCount() < kTinyMeshVertices) return true;
    if (mesh.vertexCount() > kFlatPatchVertices) return false;
    const std::vector<pf::Vec3>& normals = mesh.normals();
    if (normals.empty()) return false;
    // Each normal is compared with the first one, not with its neighbours, so two normals may lie
    // almost 2° apart and the patch still counts as flat.
    const pf::Vec3 first = normals.front().normalized();
    for (const pf::Vec3& normal : normals)
        if (pf::Vec3::dot(first, normal.normalized()) < kFlatPatchCos) return false;
    return true;
}

/// Normals negated and every triangle's first and third index exchanged.
std::shared_ptr<pf::Mesh> turnedOver(const pf::Mesh& mesh) {
    // Works on a copy because the source mesh is shared. A triangle 0,1,2 becomes 2,1,0, which
    // reverses its winding to agree with the negated normals.
    auto copy = std::make_shared<pf::Mesh>(mesh);
    std::vector<pf::Vec3> normals = mesh.normals();
    for (pf::Vec3& normal : normals) normal = -normal;
    copy->setNormals(std::move(normals));
    for (int sub = 0; sub < copy->subMeshCount(); ++sub) {
        std::vector<std::uint32_t> indices = copy->triangles(sub);
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i], indices[i + 2]);
        copy->setTriangles(std::move(indices), sub);
    }
    return copy;
}

void addMeshCollider(pf::Node& node, std::shared_ptr<const pf::CollisionMesh> mesh) {
    node.addComponent<pf::MeshCollider>().setMesh(std::move(mesh));
}

}  // namespace

void ModelControl::createColliders(int colMode) {
    if (colMode == 0) {
        // The table is a member because the recursive walk reads it at every level.
        colMeshes = collectColliderMeshes();
        createMeshColliders();
    } else {
        colObjects = collectColliders();
        createPrimColliders(colMode);
    }
}

// --- mode 0: convex mesh colliders on the body nodes ------------------------------------------------

std::unordered_map<std::string, std::shared_ptr<pf::Mesh>> ModelControl::collectColliderMeshes() {
    std::unordered_map<std::string, std::shared_ptr<pf::Mesh>> table;
    if (const pf::Node* colliders = ownChild("Colliders")) {
        for (pf::Node* child : childrenOf(*colliders)) collectColliderMeshes(table, *child);
    }
    return table;
}

void ModelControl::collectColliderMeshes(std::unordered_map<std::string, std::shared_ptr<pf::Mesh>>& table,
                                         const pf::Node& node) {
    // A rigging node's own mesh is left out, but its children are still visited, and its name can
    // become the prefix of their keys.
    if (!isRigging(node.name())) {
        if (auto mesh = meshOf(node)) table.emplace(makeUniqueName(table, makeName(node)), std::move(mesh));
    }
    for (pf::Node* child : childrenOf(node)) collectColliderMeshes(table, *child);
}

void ModelControl::createMeshColliders() {
    if (pf::Node* bodyNode = ownChild("body")) createMeshColliders(*bodyNode);
    // The table shares ownership of the meshes, so they outlive the nodes destroyed here. This
    // runs even when there is no "body".
    if (pf::Node* colliders = ownChild("Colliders")) engine().destroyImmediate(*colliders);
}

void ModelControl::createMeshColliders(pf::Node& node) {
    for (pf::Node* child : childrenOf(node)) {
        const std::string& name = child->name();
        if (isRigging(name)) {
            createMeshColliders(*child);
            continue;
        }
        // The continue skips the whole subtree, unlike the rigging case above, which goes on into
        // the children.
        if (isOldGearName(name) || name.starts_with("COORD_")) continue;
        const std::string key = makeName(*child);
        // Two checks: the key must be present and the stored pointer must not be null. Otherwise
        // the propeller disc key is tried.
        if (const auto mesh = getObjectForName(&colMeshes, key); mesh && *mesh) {
            addMeshCollider(*child, pf::CollisionMesh::fromMesh(**mesh));
            if (needsTurnedCopy(**mesh)) addMeshCollider(*child, pf::CollisionMesh::fromMesh(*turnedOver(**mesh)));
        } else if (const auto diskKey = propDiskKey(key)) {
            if (const auto disk = getObjectForName(&colMeshes, *diskKey); disk && *disk) {
                // The disc's vertices are world points; the collider wants them in the child's frame. The
                // shared mesh is left alone (the body may use it too).
                auto local = std::make_shared<pf::CollisionMesh>(*pf::CollisionMesh::fromMesh(**disk));
                for (pf::Vec3& vertex : local->vertices) vertex = child->inverseTransformPoint(vertex);
                addMeshCollider(*child, std::move(local));
            }
        }
        createMeshColliders(*child);
    }
}

// --- modes 1-4: primitive colliders on the collision nodes ------------------------------------------

std::unordered_map<std::string, pf::Handle<pf::Node>> ModelControl::collectColliders() {
    std::unordered_map<std::string, pf::Handle<pf::Node>> table;
    if (pf::Node* colliders = ownChild("Colliders")) collectColliders(table, *colliders);
    return table;
}

void ModelControl::collectColliders(std::unordered_map<std::string, pf::Handle<pf::Node>>& table, pf::Node& node) {
    // Children are entered before their parent, so when names clash the deeper node reaches
    // makeUniqueName first. The "Colliders" node itself ends up in the table too.
    for (pf::Node* child : childrenOf(node)) collectColliders(table, *child);
    table.emplace(makeUniqueName(table, makeName(node)), node.handle());
}

void ModelControl::createPrimColliders(int colMode) {
    if (pf::Node* bodyNode = ownChild("body")) createPrimColliders(colMode, *bodyNode);
    cleanupColliders();
}

void ModelControl::createPrimColliders(int colMode, pf::Node& node) {
    walkPrimColliders(colMode, childrenOf(node));
}

void ModelControl::walkPrimColliders(int colMode, const std::vector<pf::Node*>& children) {
    CreateCollider cc;
    for (pf::Node* child : children) {
        // The children as they are now: a collision node moved under the child is not walked again.
        const std::vector<pf::Node*> own = childrenOf(*child);
        const std::string& name = child->name();
        if (isRigging(name)) {
            walkPrimColliders(colMode, own);
            continue;
        }
        const bool gear = isGearNode(name);
        // Gear without a "#" on itself or an ancestor is passed over together with everything
        // below it.
        if (gear && !topIsMarked(*child)) continue;
        const std::string key = makeName(*child);
        if (const auto found = getObjectForName(&colObjects, key); found && *found) {
            // Gear passes false here, so its collision node gets colliders but stays where it is
            // under "Colliders".
            attachCollisionNode(colMode, cc, *child, **found, !gear);
        } else if (const auto diskKey = propDiskKey(key)) {
            if (const auto disk = getObjectForName(&colObjects, *diskKey); disk && *disk)
                attachCollisionNode(colMode, cc, *child, **disk, true);
        }
        walkPrimColliders(colMode, own);
    }
}

void ModelControl::attachCollisionNode(int colMode, CreateCollider& cc, pf::Node& bodyChild, pf::Node& colNode,
                                       bool moveUnder) {
    // Must come before the move below: mode 2 chooses its shape by the name of the parent the node
    // has now. It also runs while the mesh filter is still attached.
    addColliders(colMode, cc, colNode);
    if (auto* renderer = colNode.getComponent<pf::MeshRenderer>()) engine().destroy(*renderer);
    if (auto* filter = colNode.getComponent<pf::MeshFilter>()) engine().destroy(*filter);
    if (moveUnder) colNode.setParent(&bodyChild, true);
}

void ModelControl::addColliders(int colMode, CreateCollider& cc, pf::Node& t) {
    cc.cleanMesh(t);
    const int count = cc.getVertCount(t);
    constexpr int kBoxCorners = 8;
    switch (colMode) {
        case 1:
            cc.createBoxCollider(t);
            break;
        case 2:
            // In mode 2 a node without a parent gets no collider. A parent whose name has a
            // rotation marker means a plain box; otherwise mode 3's rule applies.
            if (t.parent() == nullptr) break;
            if (rotPosition(t.parent()->name())) {
                cc.createBoxCollider(t);
                break;
            }
            [[fallthrough]];
        case 3:
            // The count is tested first, so createColFromBox is tried only with 8 vertices or
            // fewer. With 9 the box is made directly; with 8 it is made only if the attempt
            // returns -1.
            if (count > kBoxCorners || cc.createColFromBox(t) == -1) cc.createBoxCollider(t);
            break;
        case 4:
            // Same test as mode 3, but the fallback is createColFromBlob instead of a box.
            if (count > kBoxCorners || cc.createColFromBox(t) == -1) cc.createColFromBlob(t);
            break;
        default:
            break;
    }
}

// Has to follow the walk, since collision nodes not yet moved under the body would be destroyed
// here. Children starting with "#" survive, and one of them is enough to keep "Colliders" itself.
void ModelControl::cleanupColliders() {
    pf::Node* colliders = ownChild("Colliders");
    if (colliders == nullptr) return;
    bool marked = false;
    for (pf::Node* child : childrenOf(*colliders)) {
        if (child->name().starts_with("#")) {
            marked = true;
            continue;
        }
        engine().destroyImmediate(*child);
    }
    if (!marked) engine().destroyImmediate(*colliders);
}

// --- names and trees --------------------------------------------------------------------------------

bool ModelControl::topIsMarked(const pf::Node& node) {
    for (const pf::Node* at = &node; at != nullptr; at = at->parent())
        if (at->name().starts_with("#")) return true;
    return false;
}

std::string ModelControl::makeName(const pf::Node& node) {
    if (const pf::Node* parent = node.parent()) {
        // The parent's name is cut at the position found and joined with a dash: if that is 5 for
        // prop1_rot, a child propdisk gets prop1-propdisk. Body and collision nodes must both be
        // named through here for their keys to meet.
        if (const auto at = rotPosition(parent->name())) return parent->name().substr(0, *at) + "-" + node.name();
    }
    return node.name();
}

void ModelControl::setColLayer(pf::Node& node, int layer) {
    node.setLayer(layer);
    for (std::size_t i = 0; i < node.childCount(); ++i) setColLayer(*node.child(i), layer);
}

void ModelControl::getModelBounds(const pf::Node& node) {
    if (node.name() == "Smoke1") return;
    try {
        // Only a node without a parent resets the extent; a call on any other node widens what min
        // and max already hold.
        if (node.parent() == nullptr) {
            min = pf::Vec3();
            max = pf::Vec3();
        }
        // The extent only grows from its starting point, which therefore stays inside it: starting
        // at 0, a box from 2 to 5 on one axis gives 0 to 5.
        const auto grow = [this](const pf::Bounds& box) {
            min = pf::Vec3::min(min, box.min());
            max = pf::Vec3::max(max, box.max());
        };
        if (const auto* renderer = node.getComponent<pf::MeshRenderer>()) grow(renderer->worldBounds());
        if (const auto* collider = node.getComponent<pf::Collider>()) grow(collider->bounds());
        for (std::size_t i = 0; i < node.childCount(); ++i) getModelBounds(*node.child(i));
    } catch (const std::exception&) {
        // A node that cannot be measured is left out with its subtree.
    }
}

}  // namespace rcsim
