#pragma once
// A shader record: the name content uses, its default render queue, tags and
// the properties (with defaults) a material of it starts with. The GL
// backend maps each name to one of our GLSL programs.

#include "platform/math/Color.h"
#include "platform/render/PropertyId.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

/// Conventional render queues; lower queues draw first.
namespace renderqueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
inline constexpr int kMax = 5000;
}  // namespace renderqueue

enum class PropertyType { Color, Float, Int, Texture, Cubemap };

struct ShaderProperty {
    std::string name;
    PropertyId id;
    PropertyType type = PropertyType::Float;
    Color color;          ///< default of a Color property
    float number = 0.0f;  ///< default of a Float or Int property (textures default to none)
};

struct Shader {
    std::string name;
    int renderQueue = renderqueue::kGeometry;
    std::vector<std::pair<std::string, std::string>> tags;  ///< e.g. {"RenderType", "Opaque"}
    std::vector<ShaderProperty> properties;

    /// The tag's value, empty when absent.
    std::string_view tag(std::string_view key) const {
        for (const auto& [tagKey, value] : tags) {
            if (tagKey == key) return value;
        }
        return {};
    }
};

}  // namespace rcsim::platform
