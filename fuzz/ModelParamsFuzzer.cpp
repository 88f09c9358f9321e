// Parameter-file text of any content parses, and every getter on every section answers.
#include "modelfiles/ModelParams.h"

#include "platform/io/Log.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Splits the input at '\n', loads the lines, then walks types, names, records and keys, so that
// each lookup uses what the one before it listed. It aborts when loading does not return 0 or when
// a listed type or name cannot be looked up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (pf::Log::setStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets empty text give one empty line, and "a\n" give "a" and "".
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    rcsim::ModelParams params;
    if (params.loadParams(lines) != 0.0f) std::abort();
    for (const std::string& type : params.getComponentTypes()) {
        const auto names = params.getComponentNames(type);
        if (!names) std::abort();
        for (const std::string& name : *names) {
            const rcsim::ParamsRecord* record = params.getComponentPR(type, name);
            if (record == nullptr) std::abort();
            for (const auto& [key, values] : record->ht) {
                // One index below and one above the valid range are asked too; the cast keeps the
                // comparison signed, since -1 would turn into a huge unsigned number.
                for (int i = -1; i <= static_cast<int>(values.size()); ++i) {
                    (void)record->getParamNum(key, i);
                    (void)record->getParamVect(rcsim::ParamsRecord::vErr, key, i);
                    (void)record->getParamVal(key, i);
                    (void)params.getParamNum(type, name, key, i);
                }
            }
        }
    }
    return 0;
}
