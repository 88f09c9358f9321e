// An OBJ file and its MTL library of any content (the input holds both, split at the first line
// "#MTL") give a rigged tree or the reader's error, leaving no node behind.
#include "FuzzScratch.h"

#include "modelfiles/MyObjLoader.h"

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

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n#MTL\n");
    const std::string_view obj = input.substr(0, split);
    const std::string_view mtl = split == std::string_view::npos ? std::string_view() : input.substr(split + 6);
    rcsim::fuzz::writeScratch("model.mtl", reinterpret_cast<const std::uint8_t*>(mtl.data()), mtl.size());
    const auto file =
        rcsim::fuzz::writeScratch("model.obj", reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size());
    rcsim::MyObjLoader loader;
    try {
        engine.destroyImmediate(loader.organizeModel(loader.LoadObjFile1(engine, file)));
    } catch (const std::runtime_error&) {
    }
    if (!engine.roots().empty()) std::abort();
    return 0;
}
