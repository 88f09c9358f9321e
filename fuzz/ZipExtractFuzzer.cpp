// An archive of any content extracts only below its target.
#include "FuzzScratch.h"
#include "platform/io/Log.h"
#include "platform/io/ZipExtractor.h"

#include <cstdlib>

// Extracts the input into target/inner with a limit of 1 MiB per entry, then walks the scratch
// folder and aborts on a path it does not expect.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    namespace fs = std::filesystem;
    const fs::path scratch = rcsim::fuzz::scratchFolder();
    const fs::path zip = rcsim::fuzz::writeScratch("input.zip", data, size);
    // Two levels below scratch, so an entry that climbs one or two folders still lands where the
    // walk below sees it.
    const fs::path target = scratch / "target" / "inner";
    fs::create_directories(target);

    pf::ZipExtractOptions options;
    options.maxEntryBytes = 1 << 20;
    pf::ZipExtractor::extractAll(zip, target, options);

    // Only input.zip and target/inner/... may exist.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(scratch, ignored)) {
        const fs::path relative = entry.path().lexically_relative(scratch);
        const std::string text = relative.generic_string();
        if (text != "input.zip" && text != "target" && text.rfind("target/inner", 0) != 0) std::abort();
    }
    // Removed so that files from this input are not counted against the next.
    fs::remove_all(scratch / "target", ignored);
    return 0;
}
