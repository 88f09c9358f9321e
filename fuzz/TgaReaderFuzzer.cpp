// TGA bytes of any content give a texture of the declared size or the reader's error.
#include "modelfiles/MyTextureLoader.h"

#include <cstdlib>
#include <span>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto texture = rcsim::MyTextureLoader::LoadTGA(std::span<const std::uint8_t>(data, size));
        if (texture == nullptr ||
            texture->getPixels32().size() != static_cast<std::size_t>(texture->width()) * texture->height()) {
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
