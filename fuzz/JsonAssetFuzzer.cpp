// JSON asset files of any content (prefabs, materials, physics materials, cube
// maps) load or are refused; a loaded prefab builds and runs. The first byte
// picks the kind, the rest is the file.
#include "FuzzScratch.h"
#include "platform/io/Log.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PhysicsMaterialData.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <array>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    if (size == 0) return 0;
    static constexpr std::array<const char*, 4> kExtensions{".prefab", ".mat", ".physmat", ".cubemap"};
    const int kind = data[0] % static_cast<int>(kExtensions.size());
    rcsim::fuzz::writeScratch(std::string("fuzz") + kExtensions[kind], data + 1, size - 1);

    pf::Engine engine;
    engine.addModule<pf::RenderWorld>();
    auto& resources = engine.addModule<pf::Resources>(rcsim::fuzz::scratchFolder());
    pf::registerPlatformComponents(resources.components());
    switch (kind) {
        case 0:
            if (const auto prefab = resources.load<pf::Prefab>("fuzz")) {
                prefab->instantiate(engine, nullptr);
                engine.runFrames(2);
            }
            break;
        case 1: (void)resources.load<pf::Material>("fuzz"); break;
        case 2: (void)resources.load<pf::PhysicsMaterialData>("fuzz"); break;
        default: (void)resources.load<pf::Cubemap>("fuzz"); break;
    }
    std::error_code ignored;
    std::filesystem::remove(rcsim::fuzz::scratchFolder() / (std::string("fuzz") + kExtensions[kind]), ignored);
    return 0;
}
