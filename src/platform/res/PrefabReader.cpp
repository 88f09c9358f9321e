/*
 * Checks a JSON node tree and turns it into a Prefab whose types, fields and assets are already
 * looked up. Reading descends from node to components to fields and carries a JSON pointer along,
 * so that messages can name the place. Faults come in two grades: warn reports an item that is
 * then dropped, while refuse fails the whole read. Node paths are checked for form only, because
 * their targets exist no sooner than when the prefab is built.
 */
#include "platform/res/PrefabReader.h"

#include "platform/io/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/res/AssetLibrary.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/Prefab.h"
#include "platform/scene/Node.h"

#include <nlohmann/json.hpp>

#include <type_traits>

#include <optional>

namespace rcsim::platform {

namespace {

using jsonvalue::Json;
using jsonvalue::pointerTo;

// Holds the state of one read. The refused flag is not reset, so each tree needs a new Reader.
class Reader {
public:
    Reader(std::string source, AssetLibrary& assets) : source_(std::move(source)), assets_(assets) {}

    // The root is held to a stricter rule than its descendants: a value that is no object refuses
    // the prefab here, while readNode merely skips such a child. The pointer is non-empty when the
    // tree sits inside a larger document.
    std::shared_ptr<Prefab> read(const Json& tree, std::string_view pointer, std::string defaultName) {
        if (!tree.is_object()) {
            refuse(pointer, "a prefab node must be a JSON object");
            return nullptr;
        }
        std::optional<PrefabNode> root = readNode(tree, std::string(pointer), 1, std::move(defaultName));
        if (refused_ || !root) return nullptr;
        return std::make_shared<Prefab>(source_, std::move(*root));
    }

private:
    void warn(std::string_view pointer, std::string_view message) const {
        Log::warning(source_ + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message));
    }
    // Only records the failure; callers still have to return, and the children loop tests refused_
    // so that no further child is read.
    void refuse(std::string_view pointer, std::string_view message) {
        Log::error(source_ + " at " + jsonvalue::quotedPointer(pointer) + ": " + std::string(message) +
                   "; prefab refused");
        refused_ = true;
    }

    // Runs one of the jsonvalue readers, which report through a string, and turns a failure into a
    // warning at the pointer. The empty result lets callers write a value only on success, so the
    // default stays: a bad "active" leaves the node active.
    template <class ReadFn>
    std::invoke_result_t<ReadFn, const Json&, std::string&> check(ReadFn readValue, const Json& value,
                                                                  std::string_view pointer) const {
        std::string error;
        auto result = readValue(value, error);
        if (!result) warn(pointer, error);
        return result;
    }

    // Starts from the PrefabNode defaults and overwrites what the object supplies. The name passed
    // in holds unless a valid "name" key replaces it. Depth is 1 at the root and grows by one per
    // level of children, so kMaxDepth levels are accepted and the next one refuses the prefab.
    std::optional<PrefabNode> readNode(const Json& value, const std::string& pointer, int depth, std::string name) {
        if (depth > PrefabReader::kMaxDepth) {
            refuse(pointer, "nodes nested deeper than " + std::to_string(PrefabReader::kMaxDepth));
            return std::nullopt;
        }
        if (!value.is_object()) {
            warn(pointer, "expected a node object");
            return std::nullopt;
        }
        PrefabNode result;
        result.name = std::move(name);
        // Both forms are held back until all keys are read, so the choice does not hang on key
        // order. An unreadable "rotationQuat" leaves its slot empty, and a valid "rotation" then
        // still applies.
        std::optional<Quat> euler;
        std::optional<Quat> quaternion;
        for (const auto& [key, item] : value.items()) {
            const std::string at = pointerTo(pointer, key);
            if (key == "name") {
                if (auto text = check(jsonvalue::readString, item, at)) result.name = std::move(*text);
            } else if (key == "tag") {
                if (auto text = check(jsonvalue::readString, item, at)) result.tag = std::move(*text);
            } else if (key == "layer") {
                readLayer(item, at, result);
            } else if (key == "active") {
                if (auto flag = check(jsonvalue::readBool, item, at)) result.active = *flag;
            } else if (key == "position") {
                if (auto position = check(jsonvalue::readVec3, item, at)) result.position = *position;
            } else if (key == "rotation") {
                if (auto degrees = check(jsonvalue::readVec3, item, at)) euler = Quat::euler(*degrees);
            } else if (key == "rotationQuat") {
                quaternion = check(jsonvalue::readQuat, item, at);
            } else if (key == "scale") {
                if (auto scale = check(jsonvalue::readVec3, item, at)) result.scale = *scale;
            } else if (key == "mesh") {
                readMesh(item, at, result);
            } else if (key == "materials") {
                readMaterials(item, at, result);
            } else if (key == "components") {
                forEachElement(item, at, [&](const Json& entry, const std::string& entryAt) {
                    if (auto component = readComponent(entry, entryAt))
                        result.components.push_back(std::move(*component));
                });
            } else if (key == "children") {
                forEachElement(item, at, [&](const Json& entry, const std::string& entryAt) {
                    // After a refusal the remaining siblings are passed over, which avoids loading
                    // assets for a prefab that will be thrown away.
                    if (refused_) return;
                    if (auto child = readNode(entry, entryAt, depth + 1, "Node"))
                        result.children.push_back(std::move(*child));
                });
                // Leaves each level of the recursion before the remaining keys of its node are
                // read.
                if (refused_) return std::nullopt;
            } else {
                warn(at, "unknown key \"" + key + "\"");
            }
        }
        if (euler && quaternion) warn(pointer, "both \"rotation\" and \"rotationQuat\" given; \"rotationQuat\" used");
        if (quaternion)
            result.rotation = *quaternion;
        else if (euler)
            result.rotation = *euler;
        return result;
    }

    // Hands each element to visit with a pointer that ends in its index, such as "/children/2" for
    // the third child. A value that is no array gives a warning and visits nothing.
    template <class Visit>
    void forEachElement(const Json& array, const std::string& pointer, Visit visit) const {
        if (!array.is_array()) {
            warn(pointer, "expected an array");
            return;
        }
        for (std::size_t i = 0; i < array.size(); ++i) visit(array[i], pointerTo(pointer, i));
    }

    void readLayer(const Json& item, const std::string& at, PrefabNode& result) const {
        const std::optional<int> layer = check(jsonvalue::readInt, item, at);
        if (!layer) return;
        // An out-of-range layer is dropped, not clamped: -1 gives a warning and the node stays on
        // layer 0.
        if (*layer < 0 || *layer >= Node::kLayerCount)
            warn(at, "layer " + std::to_string(*layer) + " is outside 0..31");
        else
            result.layer = *layer;
    }

    void readMesh(const Json& item, const std::string& at, PrefabNode& result) const {
        const std::optional<std::string> path = check(jsonvalue::readString, item, at);
        if (!path) return;
        // Loading while reading means a missing mesh is reported here and not at each build. The
        // pointer then stays null, and the builder attaches no MeshFilter for this key.
        result.mesh = assets_.load<Mesh>(*path);
        if (!result.mesh) warn(at, "cannot load mesh \"" + *path + "\"");
    }

    void readMaterials(const Json& item, const std::string& at, PrefabNode& result) const {
        const std::optional<std::vector<std::string>> paths = check(jsonvalue::readStringList, item, at);
        // Returning before the emplace keeps materials unset, so a malformed list adds no
        // renderer, whereas an empty list does.
        if (!paths) return;
        // A slot that cannot be loaded stays empty, so the others keep their sub-meshes.
        auto& slots = result.materials.emplace();
        for (std::size_t i = 0; i < paths->size(); ++i) {
            slots.push_back(assets_.load<Material>((*paths)[i]));
            if (!slots.back()) warn(pointerTo(at, i), "cannot load material \"" + (*paths)[i] + "\"");
        }
    }

    // Needs a known type first, since fields can only be checked against it. Without one the
    // component is dropped; with one it is kept even when some or all of its fields fail.
    std::optional<PrefabComponent> readComponent(const Json& entry, const std::string& pointer) const {
        if (!entry.is_object()) {
            warn(pointer, "expected a component object {\"type\": ..., \"fields\": {...}}");
            return std::nullopt;
        }
        // Looked up directly instead of in the loop below, because "fields" may come before
        // "type".
        const auto typeEntry = entry.find("type");
        if (typeEntry == entry.end()) {
            warn(pointer, "component without \"type\"");
            return std::nullopt;
        }
        const std::optional<std::string> typeName =
            check(jsonvalue::readString, *typeEntry, pointerTo(pointer, "type"));
        if (!typeName) return std::nullopt;
        const ComponentType* type = assets_.components().find(*typeName);
        if (type == nullptr) {
            warn(pointerTo(pointer, "type"), "unknown component type \"" + *typeName + "\"");
            return std::nullopt;
        }
        // Stores the pointer the registry returned, as readFields does for fields, so the
        // registry's entries must outlive the prefab.
        PrefabComponent result{type, {}};
        for (const auto& [key, item] : entry.items()) {
            const std::string at = pointerTo(pointer, key);
            if (key == "fields") {
                readFields(item, at, *type, result);
            } else if (key != "type") {
                warn(at, "unknown key \"" + key + "\"");
            }
        }
        return result;
    }

    void readFields(const Json& fields, const std::string& pointer, const ComponentType& type,
                    PrefabComponent& result) const {
        if (!fields.is_object()) {
            warn(pointer, "expected an object of field values");
            return;
        }
        for (const auto& [name, item] : fields.items()) {
            const std::string at = pointerTo(pointer, name);
            const ComponentField* field = type.findField(name);
            if (field == nullptr) {
                warn(at, "unknown field \"" + name + "\" of " + type.name());
                continue;
            }
            std::string error;
            // Only values that parsed are stored, so the builder can apply them without seeing the
            // JSON. A failure costs this field alone and is logged as "Light.shadows: " followed
            // by the reason.
            if (std::optional<FieldValue> value = fieldValue(item, *field, at, error))
                result.fields.emplace_back(field, std::move(*value));
            else
                warn(at, type.name() + "." + name + ": " + error);
        }
    }

    // Moves a typed result into the FieldValue variant, where T decides the alternative; an empty
    // optional stays empty.
    template <class T>
    static std::optional<FieldValue> wrap(std::optional<T> value) {
        if (!value) return std::nullopt;
        return FieldValue(std::move(*value));
    }

    // The field's registered kind, not the shape of the JSON, selects the parser: the same four
    // numbers go to readVec4 or to readQuat depending on the field.
    std::optional<FieldValue> fieldValue(const Json& item, const ComponentField& field, const std::string& at,
                                         std::string& error) const {
        switch (field.kind) {
            case FieldKind::Bool:
                return wrap(jsonvalue::readBool(item, error));
            case FieldKind::Int:
                return wrap(jsonvalue::readInt(item, error));
            case FieldKind::Float:
                return wrap(jsonvalue::readFloat(item, error));
            case FieldKind::String:
                return wrap(jsonvalue::readString(item, error));
            case FieldKind::Vec2:
                return wrap(jsonvalue::readVec2(item, error));
            case FieldKind::Vec3:
                return wrap(jsonvalue::readVec3(item, error));
            case FieldKind::Vec4:
                return wrap(jsonvalue::readVec4(item, error));
            case FieldKind::Color:
                return wrap(jsonvalue::readColor(item, error));
            case FieldKind::Quat:
                return wrap(jsonvalue::readQuat(item, error));
            case FieldKind::StringList:
                return wrap(jsonvalue::readStringList(item, error));
            case FieldKind::Resource:
                return resource(item, field, error);
            case FieldKind::Enum:
                return enumerator(item, field, error);
            case FieldKind::NodeRef:
            case FieldKind::ComponentRef:
                return nodePath(item, at, error);
        }
        error = "unsupported field kind";
        return std::nullopt;
    }

    // Loads by the asset type registered for the field, so content gives only a path. The stored
    // shared_ptr is untyped; field.assetType is what tells which type it holds.
    std::optional<FieldValue> resource(const Json& item, const ComponentField& field, std::string& error) const {
        const std::optional<std::string> path = jsonvalue::readString(item, error);
        if (!path) {
            error = "expected a resource path";
            return std::nullopt;
        }
        std::shared_ptr<void> asset = assets_.load(field.assetType, *path);
        if (!asset) {
            error = "cannot load " + std::string(assetTypeName(field.assetType)) + " \"" + *path + "\"";
            return std::nullopt;
        }
        return FieldValue(std::move(asset));
    }

    // The pointer is stored with the path because the lookup happens at build time, when a log
    // line still has to name the place in the JSON.
    static std::optional<FieldValue> nodePath(const Json& item, const std::string& at, std::string& error) {
        std::optional<std::string> path = jsonvalue::readString(item, error);
        if (path && !wellFormedPath(*path)) path.reset();
        if (!path) {
            error = "expected a node path from the prefab root (\"Body/Wing\", or \"\" for the root)";
            return std::nullopt;
        }
        return FieldValue(NodePath{std::move(*path), at});
    }

    /// Empty (the root), or names joined by '/' with no empty name.
    static bool wellFormedPath(std::string_view path) {
        if (path.empty()) return true;
        // "Body/Wing" passes; "/Body", "Body/" and "Body//Wing" each contain an empty name and
        // fail.
        return path.front() != '/' && path.back() != '/' && path.find("//") == std::string_view::npos;
    }

    // Compares whole names, case included. On a mismatch the message is built from the registered
    // names and so stays in step with them: for "Local" and "World" it reads: expected one of
    // "Local", "World".
    static std::optional<FieldValue> enumerator(const Json& item, const ComponentField& field, std::string& error) {
        if (item.is_string())
            for (const auto& [name, value] : field.enumValues)
                if (item.get<std::string>() == name) return FieldValue(value);
        error = "expected one of";
        for (std::size_t i = 0; i < field.enumValues.size(); ++i)
            error += (i == 0 ? " \"" : ", \"") + field.enumValues[i].first + "\"";
        return std::nullopt;
    }

    std::string source_;
    AssetLibrary& assets_;
    bool refused_ = false;
};

}  // namespace

// Each call gets its own temporary Reader, so no refusal carries over from one tree to the next.
std::shared_ptr<Prefab> PrefabReader::read(const jsonvalue::Json& tree, std::string_view pointer, std::string source,
                                           std::string defaultName, AssetLibrary& assets) {
    return Reader(std::move(source), assets).read(tree, pointer, std::move(defaultName));
}

}  // namespace rcsim::platform
