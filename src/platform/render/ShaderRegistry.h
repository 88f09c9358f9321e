#pragma once
// The shaders content may name, each with its render queue, tags and
// property defaults. Owned by RenderWorld; lookups by name are for loading
// content, not for per-frame code (keep the returned pointer).

#include "platform/render/Shader.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace rcsim::platform {

class ShaderRegistry {
public:
    static constexpr std::string_view kDefaultShader = "Standard";

    /// Filled with the built-in shaders.
    ShaderRegistry();

    /// Null for an unknown name.
    std::shared_ptr<const Shader> find(std::string_view name) const;
    /// The named shader, or "Standard" for an unknown name (logged once per name).
    std::shared_ptr<const Shader> findOrDefault(std::string_view name);
    const std::shared_ptr<const Shader>& standard() const { return standard_; }
    std::size_t size() const { return shaders_.size(); }

private:
    void add(Shader shader);

    std::map<std::string, std::shared_ptr<const Shader>, std::less<>> shaders_;
    std::shared_ptr<const Shader> standard_;
    std::set<std::string, std::less<>> reportedUnknown_;
};

}  // namespace rcsim::platform
