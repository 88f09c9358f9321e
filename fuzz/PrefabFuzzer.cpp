// A prefab file of any content builds a node tree or is refused.
#include "FuzzScratch.h"
#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

// Writes the input as fuzz.prefab, loads it by name through resources rooted at the scratch
// folder, and runs two frames on the instantiated tree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    rcsim::fuzz::writeScratch("fuzz.prefab", data, size);
    // The engine is local, unlike the log switch above, so its nodes and modules do not carry over
    // to the next input.
    pf::Engine engine;
    engine.addModule<pf::RenderWorld>();
    auto& resources = engine.addModule<pf::Resources>(rcsim::fuzz::scratchFolder());
    pf::registerPlatformComponents(resources.components());
    if (const auto prefab = resources.load<pf::Prefab>("fuzz")) {
        prefab->instantiate(engine, nullptr);
        engine.runFrames(2);
    }
    return 0;
}
