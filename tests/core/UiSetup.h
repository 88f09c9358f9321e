#pragma once
// UI for the system tests: an engine gets a UiSystem (no input) and the
// platform and UI component types registered with its Resources module, so
// the element templates load as they do in the app.

#include <filesystem>

namespace rcsim::platform {
class Engine;
}
namespace pf = rcsim::platform;

namespace rcsim::test {

/// The app's shipped resources (RCSIM_SOURCE_DIR/resources).
std::filesystem::path shippedResources();
/// Adds the UiSystem module and registers the component types with the engine's Resources module.
void enableUi(pf::Engine& engine);
/// Copies the shipped element templates into root/UI/UIElements, for tests that add or remove some.
void copyUiTemplates(const std::filesystem::path& root);

}  // namespace rcsim::test
