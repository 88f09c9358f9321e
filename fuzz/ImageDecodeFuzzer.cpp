// PNG/JPG bytes of any content decode or are refused, within the size cap.
#include "platform/io/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture2D.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    constexpr int maxSide = 1024;
    const auto texture = pf::ImageCodec::decode({data, size}, "fuzz", maxSide);
    if (texture && (texture->width() > maxSide || texture->height() > maxSide)) std::abort();
    if (texture) (void)pf::ImageCodec::encodePng(*texture);
    return 0;
}
