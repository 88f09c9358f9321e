#pragma once
// The engine module for the shipped resources: typed loads by path from the
// resources folder (given at construction, e.g. AppInfo::resourcesFolder) and
// the component registry content is built with.
//
//   auto& resources = engine.addModule<Resources>(appInfo.resourcesFolder);
//   registerPlatformComponents(resources.components());
//   auto button = resources.load<Prefab>("UI/UIElements/Button");
//
// A path is relative to the root and has no extension; it goes through the
// checked join (a hostile one is refused with a log line). The requested type
// decides which extensions are tried (see AssetType.h), so "sky" may be a
// texture and a material at once. Loads are cached by file and shared until
// unloadUnused() (see AssetLibrary.h). Add the RenderWorld before loading
// materials; register every component type before loading prefabs.

#include "platform/res/AssetLibrary.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/scene/EngineModule.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace rcsim::platform {

class Resources : public EngineModule {
public:
    Resources(Engine& engine, std::filesystem::path root);
    std::string_view name() const override { return "Resources"; }

    const std::filesystem::path& root() const { return root_; }

    /// The asset, or null with a log line when the path is refused, missing for this type or the file is bad.
    template <AssetClass T>
    std::shared_ptr<T> load(std::string_view path) {
        return assets_.load<T>(path);
    }
    /// Drops loaded assets nothing else holds.
    void unloadUnused() { assets_.unloadUnused(); }

    ComponentRegistry& components() { return components_; }
    /// The loader behind load(), for readers of other content under the root (screens).
    AssetLibrary& assets() { return assets_; }

private:
    std::filesystem::path root_;
    ComponentRegistry components_;  // declared before assets_, which refers to it
    AssetLibrary assets_;
};

}  // namespace rcsim::platform
