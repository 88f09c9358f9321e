#pragma once
// A value for a component field as content gives it (prefabs, scenes), already
// checked against the field's kind.

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"
#include "platform/scene/Handle.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace rcsim::platform {

class Component;
class Node;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Quat,
    StringList,
    Resource,  ///< a resource path, loaded as the field's asset type; held as std::shared_ptr<void>
    Enum,      ///< a name, held as the enumerator's int value
    NodeRef,   ///< a node named by its path from the prefab root; read as NodePath, set as Handle<Node>
    /// The component of the field's type on a node named as for NodeRef; read as NodePath, set as Handle<Component>
    ComponentRef,
};

/// A reference field's value as content gives it, resolved when the prefab is built.
struct NodePath {
    std::string path;     ///< "Body/Wing": child names from the prefab root down; "" is the root itself
    std::string pointer;  ///< where content gave it (JSON pointer), for the error of a path that does not resolve
};

/// Alternatives by kind: Bool bool, Int and Enum int, Float float, String std::string, Vec2..Quat the math
/// type, StringList std::vector<std::string>, Resource std::shared_ptr<void>, NodeRef and ComponentRef NodePath as
/// read and Handle<Node> / Handle<Component> once resolved.
using FieldValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Color, Quat, std::vector<std::string>,
                                std::shared_ptr<void>, NodePath, Handle<Node>, Handle<Component>>;

}  // namespace rcsim::platform
