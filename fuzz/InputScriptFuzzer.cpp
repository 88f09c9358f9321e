// Input-script text of any content parses into events or reported errors.
#include "platform/input/ScriptedInput.h"
#include "platform/io/Log.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    (void)pf::ScriptedInput::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
