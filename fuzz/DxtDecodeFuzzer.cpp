// Block-compressed data of any length decodes or is refused, never over-read.
#include "platform/io/Log.h"
#include "platform/render/DxtDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    // The first three bytes choose format, width and height; the rest, possibly nothing, is the
    // block data.
    if (size < 3) return 0;
    const auto format = (data[0] & 1) ? pf::TextureFormat::DXT5 : pf::TextureFormat::DXT1;
    // Sides run from 1 to 64, so sizes that don't fill whole 4-pixel blocks occur too: byte 69
    // gives 6.
    const int width = data[1] % 64 + 1;
    const int height = data[2] % 64 + 1;
    std::vector<pf::Rgba8> pixels(static_cast<std::size_t>(width) * height);
    pf::DxtDecoder::decodeImage(format, width, height, {data + 3, size - 3}, pixels);
    return 0;
}
