/*
 * Sorts the lines of a tile text into sub-tile names, gate names and a scale. parse drops blank
 * lines and comments and passes each other trimmed line to readLine, which chooses by prefix and
 * leaves the three scale numbers to readScale.
 */
#include "play/TileText.h"

#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"

#include <string_view>

namespace rcsim {

namespace {

constexpr std::string_view kLGate = "LGate=";
constexpr std::string_view kRGate = "RGate=";
constexpr std::string_view kScale = "scale ";

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string restAfter(std::string_view line, std::string_view key) {
    // The caller must have matched key first, since substr throws when line is shorter than key.
    return std::string(pf::TextTokens::trim(line.substr(key.size())));
}

}  // namespace

TileText TileText::parse(const std::vector<std::string>& lines) {
    TileText text;
    bool inBlock = false;
    for (const std::string& raw : lines) {
        const std::string_view line = pf::TextTokens::trim(raw);
        if (line.empty()) continue;
        if (inBlock) {
            inBlock = !startsWith(line, "*/");
            continue;
        }
        if (startsWith(line, "/*")) {
            inBlock = true;
            continue;
        }
        if (startsWith(line, "//") || startsWith(line, "*/")) continue;
        text.readLine(line);
    }
    return text;
}

void TileText::readLine(std::string_view line) {
    if (startsWith(line, kLGate)) {
        lGateName = restAfter(line, kLGate);
    } else if (startsWith(line, kRGate)) {
        rGateName = restAfter(line, kRGate);
    } else if (startsWith(line, kScale)) {
        readScale(pf::TextTokens::trim(line.substr(kScale.size())));
    } else {
        names.emplace_back(line);
    }
}

void TileText::readScale(std::string_view rest) {
    const std::vector<std::string_view> parts = pf::TextTokens::split(rest, " ", pf::EmptyPieces::Keep);
    // Empty pieces are kept, so "1  2 3" with a double blank splits into four parts and is
    // ignored.
    if (parts.size() != 3) return;
    pf::Vec3 value;
    float* axes[] = {&value.x, &value.y, &value.z};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<float> number = pf::TextNumbers::parseFloat(parts[i], pf::Trim::Exact);
        // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
        if (!number || !(*number > 0 && *number <= kMaxScale)) {
            scale = defaultScale();
            return;
        }
        *axes[i] = *number;
    }
    scale = value;
}

}  // namespace rcsim
