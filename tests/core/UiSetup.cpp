/*
 * Prepares an engine and a resources folder for tests that load UI templates. The Resources module
 * must already be in the engine, because component types are registered with it and templates can
 * be read only after that.
 */
#include "core/UiSetup.h"

#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace rcsim::test {

fs::path shippedResources() {
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    if (source == nullptr) throw std::runtime_error("RCSIM_SOURCE_DIR is not set");
    return fs::path(source) / "resources";
}

void enableUi(pf::Engine& engine) {
    engine.addModule<pf::UiSystem>();
    auto* resources = engine.module<pf::Resources>();
    if (resources == nullptr) throw std::runtime_error("enableUi needs a Resources module");
    pf::registerPlatformComponents(resources->components());
    pf::registerUiComponents(resources->components());
}

void copyUiTemplates(const fs::path& root) {
    // Only the parent is made here, as the recursive copy creates UIElements itself. The root
    // should be fresh: a file that already exists makes the copy throw.
    fs::create_directories(root / "UI");
    fs::copy(shippedResources() / "UI" / "UIElements", root / "UI" / "UIElements", fs::copy_options::recursive);
}

}  // namespace rcsim::test
