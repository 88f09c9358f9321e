// A preferences file of any content loads (or is set aside) and saves again. Inputs go up to
// 128 KiB (fuzz/preferences.options), enough for nesting tens of thousands deep.
#include "FuzzScratch.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const auto file = rcsim::fuzz::writeScratch("prefs.json", data, size);
    pf::Preferences prefs(file);
    prefs.setInt("fuzz", 1);
    prefs.save();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(rcsim::fuzz::scratchFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
