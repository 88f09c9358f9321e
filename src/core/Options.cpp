// Context: the options file "options.txt" of the common content folder.
//
// Format: one option per line, a keyword and one or more values separated by
// spaces (leading and trailing blanks ignored, runs of spaces count as one);
// empty lines are dropped. Readers other than the context (the advertisement
// scheduler, the review prompt) look their keyword up in optionLines; the
// context keeps the keyword and values of every line that has both in
// optionValues.
//
// Read once at start-up with blocking requests: the server copy; when that
// fails, the server again through the cache of the edition (apath/appID), which
// keeps a copy of what arrives and otherwise gives its last copy; when both
// fail the readers use their built-in defaults.

#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/io/TextTokens.h"

#include <exception>

namespace rcsim {

void Context::getOptions() {
    try {
        std::optional<TextLines> lines = readWebFileLines(webAddress + "/options.txt");
        if (!lines) {
            pf::Log::info("Unable to get options from the web, will try the local file");
            lines = getFile(apath, webAddress, appID, "", "", "options.txt", true);
        }
        if (!lines) {
            pf::Log::info("Unable to get options from the local file, will use default coded options");
            return;
        }
        std::erase_if(*lines, [](const std::string& line) { return pf::TextTokens::trim(line).empty(); });
        optionLines = std::move(lines);
        optionValues.clear();
        for (const std::string& line : *optionLines) {
            std::optional<std::vector<std::string>> words = geTwoEntries(line);
            if (!words) continue;
            std::string keyword = std::move(words->front());
            words->erase(words->begin());
            optionValues.try_emplace(std::move(keyword), std::move(*words));
        }
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("getOptions: ") + failure.what());
    }
}

}  // namespace rcsim
