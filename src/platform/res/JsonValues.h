#pragma once
// Reading content JSON (prefabs, materials, manifests, scenes) without letting
// an exception out: parsing with a nesting limit, typed value readers that
// report a mismatch as text, and JSON pointer building for error lines.

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform::jsonvalue {

using Json = nlohmann::json;

/// Deepest nesting of arrays and objects accepted; deeper documents are refused while parsing.
inline constexpr int kMaxNesting = 256;

/// The document, or nullopt with an error line naming source for malformed or too deeply nested text.
std::optional<Json> parse(std::string_view text, std::string_view source);
std::optional<Json> parse(std::span<const std::uint8_t> bytes, std::string_view source);

// Each reader returns nullopt and sets error (what was expected) when the value does not fit.
std::optional<bool> readBool(const Json& value, std::string& error);
/// A JSON integer within the range of int.
std::optional<int> readInt(const Json& value, std::string& error);
/// Any JSON number within the range of float.
std::optional<float> readFloat(const Json& value, std::string& error);
std::optional<std::string> readString(const Json& value, std::string& error);
std::optional<std::vector<std::string>> readStringList(const Json& value, std::string& error);
/// Arrays of exactly 2, 3 or 4 numbers.
std::optional<Vec2> readVec2(const Json& value, std::string& error);
std::optional<Vec3> readVec3(const Json& value, std::string& error);
std::optional<Vec4> readVec4(const Json& value, std::string& error);
/// [r, g, b] or [r, g, b, a]; alpha defaults to 1.
std::optional<Color> readColor(const Json& value, std::string& error);
/// [x, y, z, w], normalised; a zero quaternion is refused.
std::optional<Quat> readQuat(const Json& value, std::string& error);

/// pointer + "/" + token with '~' and '/' escaped as JSON pointers require.
std::string pointerTo(std::string_view pointer, std::string_view token);
std::string pointerTo(std::string_view pointer, std::size_t index);
/// The pointer quoted for a log line ("" for the whole document).
std::string quotedPointer(std::string_view pointer);

}  // namespace rcsim::platform::jsonvalue
