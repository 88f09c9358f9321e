// AC3D text of any content is read into a model or refused; a model is built into a tree or the build
// raises its error, leaving no node behind.
#include "modelfiles/AC3DLoader.h"

#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    static pf::Engine engine;
    static const bool render = (engine.addModule<pf::RenderWorld>(), true);
    (void)render;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rcsim::AC3DLoader loader;
    const auto model = loader.loadText(text, "/nonexistent-rcsim-fuzz/body.ac");
    if (model == nullptr) return 0;
    try {
        engine.destroyImmediate(model->createGameObject(engine));
    } catch (const std::runtime_error&) {
    }
    if (!engine.roots().empty()) std::abort();
    return 0;
}
