#pragma once
// A value for a component field as content gives it (prefabs, scenes), already
// checked against the field's kind.

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace rcsim::platform {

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
};

/// Alternatives by kind: Bool bool, Int and Enum int, Float float, String std::string, Vec2..Quat the math
/// type, StringList std::vector<std::string>, Resource std::shared_ptr<void>.
using FieldValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Color, Quat, std::vector<std::string>,
                                std::shared_ptr<void>>;

}  // namespace rcsim::platform
