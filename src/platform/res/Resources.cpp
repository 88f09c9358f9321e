/*
 * Wires up the module; FolderSource is given root_, because the root parameter has already been
 * moved from.
 */
#include "platform/res/Resources.h"

#include "platform/res/FolderSource.h"

namespace rcsim::platform {

Resources::Resources(Engine& engine, std::filesystem::path root)
    : EngineModule(engine),
      root_(std::move(root)),
      assets_(std::make_unique<FolderSource>(root_), engine, components_) {}

}  // namespace rcsim::platform
