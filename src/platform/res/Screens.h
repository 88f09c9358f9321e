#pragma once
// The engine module that switches screens (the engine's scenes). Screen n is
// the scene file resources/screens/<n>.scene (n >= 0, in decimal), a JSON
// object:
//   {"name": "Start", "roots": [ ...prefab node trees, see PrefabReader.h... ]}
// whose resource paths resolve from the resources root.
//
// load(n) takes effect at the end of the frame (endOfFrame, after the
// deferred destroys): the scene file is read first — when it cannot be read
// the current screen stays — then every root node not kept alive is destroyed
// at once (handles to it read null) and the new screen's roots are built in
// order, keeping their names, in one build: awake() of their components runs
// once every root exists (see Engine::BuildScope). Add it after the modules whose components the
// screens use.

#include "platform/scene/EngineModule.h"
#include "platform/scene/Handle.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Prefab;
class Resources;

class Screens : public EngineModule {
public:
    static constexpr int kNoScreen = -1;

    Screens(Engine& engine, Resources& resources) : EngineModule(engine), resources_(resources) {}
    std::string_view name() const override { return "Screens"; }

    /// Asks for screen n at the end of this frame (a later call in the same frame wins). False with an error
    /// line, and nothing changes, when n has no scene file.
    bool load(int screen);
    /// The screen loaded last, kNoScreen before the first.
    int current() const { return current_; }

    /// Keeps the tree node belongs to (its root with everything below) through screen changes, like the
    /// engine's "don't destroy on load". False with a log line when the engine has no Screens module.
    static bool keepAlive(Node& node);

    void endOfFrame() override;

private:
    struct Scene {
        std::string name;
        std::vector<std::shared_ptr<Prefab>> roots;
    };

    std::optional<std::filesystem::path> sceneFile(int screen) const;
    std::optional<Scene> readScene(const std::filesystem::path& file) const;
    bool isKept(Node& root) const;

    Resources& resources_;
    int current_ = kNoScreen;
    std::optional<int> pending_;
    std::vector<Handle<Node>> kept_;
};

}  // namespace rcsim::platform
