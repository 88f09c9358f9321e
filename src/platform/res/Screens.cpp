/*
 * Switches screens in two phases: load() checks that the scene file exists and stores the number,
 * and endOfFrame() does the work. There the file is found and read again, the roots that isKept()
 * rejects are destroyed, and the new roots are built. pending_ carries the request from one phase
 * to the other, while kept_ lasts across screen changes.
 */
#include "platform/res/Screens.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/PathJoin.h"
#include "platform/io/TextNumbers.h"
#include "platform/res/JsonValues.h"
#include "platform/res/Prefab.h"
#include "platform/res/PrefabReader.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace rcsim::platform {

bool Screens::load(int screen) {
    if (!sceneFile(screen)) {
        Log::error("Screens: there is no screen " + TextNumbers::format(screen) + "; screen " +
                   TextNumbers::format(current_) + " stays");
        return false;
    }
    pending_ = screen;
    return true;
}

// Stores the node itself rather than its root. The root is worked out at the next change, so a
// node moved to another tree by then keeps that tree.
bool Screens::keepAlive(Node& node) {
    auto* screens = node.engine().module<Screens>();
    if (screens == nullptr) {
        Log::error("Screens: keepAlive(\"" + node.name() + "\") without a Screens module");
        return false;
    }
    screens->kept_.push_back(node.handle());
    return true;
}

void Screens::endOfFrame() {
    if (!pending_) return;
    const int screen = *pending_;
    // Cleared before any work, so a load() called from a hook during the change is a new request,
    // handled at the end of the next frame.
    pending_.reset();
    const std::optional<std::filesystem::path> file = sceneFile(screen);
    std::optional<Scene> scene = file ? readScene(*file) : std::nullopt;
    if (!scene) {
        Log::error("Screens: screen " + TextNumbers::format(screen) + " cannot be loaded; screen " +
                   TextNumbers::format(current_) + " stays");
        return;
    }
    // isKept() dereferences each handle, so those of destroyed nodes have to go first.
    std::erase_if(kept_, [](const Handle<Node>& kept) { return !kept; });
    // Decided before anything goes: onDestroy hooks may destroy or re-parent other nodes.
    std::vector<Handle<Node>> leaving;
    for (Node* root : engine().roots())
        if (!isKept(*root)) leaving.push_back(root->handle());
    // A root that an earlier onDestroy hook already destroyed reads null here and is skipped.
    for (const Handle<Node>& root : leaving)
        if (Node* node = root.get()) engine().destroyImmediate(*node);
    {
        // One build: awake() of every root's components once all roots exist, so they find each other.
        Engine::BuildScope build(engine());
        for (const auto& root : scene->roots) root->build(engine());
    }
    current_ = screen;
    Log::info("Screens: screen " + TextNumbers::format(screen) + " \"" + scene->name + "\" loaded");
}

// Screen 3 maps to screens/3.scene under the resources root. Negative numbers, kNoScreen among
// them, have no file.
std::optional<std::filesystem::path> Screens::sceneFile(int screen) const {
    if (screen < 0) return std::nullopt;
    std::optional<std::filesystem::path> file =
        joinChecked(resources_.root(), {"screens", TextNumbers::format(screen) + ".scene"});
    if (!file || !FileIO::isFile(*file)) return std::nullopt;
    return file;
}

std::optional<Screens::Scene> Screens::readScene(const std::filesystem::path& file) const {
    const std::string source = file.string();
    const std::optional<std::string> text = FileIO::readText(file);
    if (!text) return std::nullopt;
    const std::optional<jsonvalue::Json> document = jsonvalue::parse(*text, source);
    if (!document) return std::nullopt;
    if (!document->is_object()) {
        Log::error(source + ": a scene must be a JSON object");
        return std::nullopt;
    }
    Scene scene;
    for (const auto& [key, value] : document->items()) {
        const std::string at = jsonvalue::pointerTo("", key);
        if (key == "name" && value.is_string()) {
            scene.name = value.get<std::string>();
        } else if (key == "roots" && value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                auto root =
                    PrefabReader::read(value[i], jsonvalue::pointerTo(at, i), source, "Node", resources_.assets());
                // One refused root fails the whole scene, whereas an unknown key just costs a
                // warning. Nothing has been destroyed yet, so the current screen stays intact.
                if (!root) return std::nullopt;
                scene.roots.push_back(std::move(root));
            }
        } else {
            Log::warning(source + " at " + jsonvalue::quotedPointer(at) + ": unknown key or wrong type");
        }
    }
    return scene;
}

bool Screens::isKept(Node& root) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [&root](const Handle<Node>& kept) { return &kept->root() == &root; });
}

}  // namespace rcsim::platform
