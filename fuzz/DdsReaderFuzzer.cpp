// DDS bytes of any content give a texture (the placeholder for a bad file) whose pixels decode.
#include "modelfiles/MyTextureLoader.h"

#include "platform/io/Log.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const auto texture = rcsim::MyTextureLoader::LoadDDSManual(std::span<const std::uint8_t>(data, size), "fuzz.dds");
    if (texture == nullptr) std::abort();
    if (texture->width() <= 64 && texture->height() <= 64) (void)texture->getPixels32();
    return 0;
}
