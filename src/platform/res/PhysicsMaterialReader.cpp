/*
 * Turns a parsed JSON object into surface data by starting from the struct's defaults and
 * overwriting one field per usable key. A document that is no object is the one fatal case; a bad
 * key costs only that key. Problem texts are collected per key and logged in one place, except
 * that clamping logs by itself because it still yields a value.
 */
#include "platform/res/PhysicsMaterialReader.h"

#include "platform/io/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>
#include <utility>

namespace rcsim::platform {

namespace {

using jsonvalue::Json;

// One table serves both combine keys. Matching is exact and case-sensitive, so "average" is
// rejected; a name added here must also go into the message in readCombine.
constexpr std::array<std::pair<std::string_view, PhysicsMaterialCombine>, 4> kCombineNames{{
    {"Average", PhysicsMaterialCombine::Average},
    {"Minimum", PhysicsMaterialCombine::Minimum},
    {"Maximum", PhysicsMaterialCombine::Maximum},
    {"Multiply", PhysicsMaterialCombine::Multiply},
}};

std::optional<PhysicsMaterialCombine> readCombine(const Json& value, std::string& error) {
    if (value.is_string())
        for (const auto& [name, combine] : kCombineNames)
            if (value.get<std::string>() == name) return combine;
    error = "expected \"Average\", \"Minimum\", \"Maximum\" or \"Multiply\"";
    return std::nullopt;
}

void warn(std::string_view source, std::string_view key, std::string_view message) {
    // The material is taken as the root of its document, so the pointer is just the key, as in
    // "/bounciness".
    Log::warning(std::string(source) + " at " + jsonvalue::quotedPointer(jsonvalue::pointerTo("", key)) + ": " +
                 std::string(message));
}

/// value clamped into [low, high], with a log line when it was outside.
float clamped(float value, float low, float high, std::string_view source, std::string_view key) {
    const float result = std::clamp(value, low, high);
    if (result != value) warn(source, key, "out of range, clamped");
    return result;
}

}  // namespace

std::shared_ptr<PhysicsMaterialData> PhysicsMaterialReader::read(const Json& document, std::string_view source,
                                                                 std::string name) {
    if (!document.is_object()) {
        Log::error(std::string(source) + ": a physics material must be a JSON object");
        return nullptr;
    }
    auto data = std::make_shared<PhysicsMaterialData>();
    data->name = std::move(name);
    for (const auto& [key, value] : document.items()) {
        // Fresh for each key, so an earlier fault is not reported again; text left here after the
        // branches is what triggers the warning below.
        std::string error;
        if (key == "dynamicFriction" || key == "staticFriction" || key == "bounciness") {
            if (const std::optional<float> number = jsonvalue::readFloat(value, error)) {
                float& target = key == "dynamicFriction"  ? data->dynamicFriction
                                : key == "staticFriction" ? data->staticFriction
                                                          : data->bounciness;
                // Friction has no practical upper limit, while bounciness stops at 1: 1.5 stays
                // 1.5 as friction but becomes 1 as bounciness, with a warning.
                target = clamped(*number, 0.0f, key == "bounciness" ? 1.0f : FLT_MAX, source, key);
            }
        } else if (key == "frictionCombine" || key == "bounceCombine") {
            if (const std::optional<PhysicsMaterialCombine> combine = readCombine(value, error))
                (key == "frictionCombine" ? data->frictionCombine : data->bounceCombine) = *combine;
        } else {
            error = "unknown key \"" + key + "\"";
        }
        if (!error.empty()) warn(source, key, error);
    }
    return data;
}

}  // namespace rcsim::platform
