// WAV bytes of any content decode or are refused before any large allocation.
#include "platform/audio/WavReader.h"
#include "platform/io/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    (void)pf::WavReader::read({data, size}, "fuzz");
    return 0;
}
