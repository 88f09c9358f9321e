// Game-pad calibration record and its "GamePadData" text.

#include "radio/ControlerData.h"

#include "core/Context.h"
#include "core/TextUtil.h"
#include "platform/io/Log.h"

#include <charconv>
#include <cstddef>
#include <vector>

namespace rcsim {

namespace {

constexpr int kAxisCount = 20;   // named pad axes "X1".."X20"
constexpr int kPerEntry = 5;     // numbers stored per entry
constexpr int kSignificant = 7;  // digits of the general number format

/// General number format: integers without a point, otherwise at most seven significant digits,
/// exponent form ("1E-05") for very small or large values.
std::string generalNumber(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificant);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

/// Pieces between single blanks, empty pieces kept (two blanks give an empty piece).
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

/// A pad axis index 0..19 filling the whole token.
std::optional<int> parseAxisIndex(std::string_view token) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || ptr != token.data() + token.size() || value < 0 || value >= kAxisCount)
        return std::nullopt;
    return value;
}

std::string axisName(int index) {
    return "X" + TextUtil::numberText(static_cast<long long>(index) + 1);
}

}  // namespace

void ControlerData::initCtlChans() {
    for (int i = 0; i < ind; ++i) {
        const auto e = static_cast<std::size_t>(i);
        ctlChanInd[e] = i;
        ctlChanDir[e] = 1;
        ctlChanPosCoef[e] = 1;
        ctlChanNegCoef[e] = 1;
        ctlChanCenter[e] = 0;
        ctlChanName[e] = "*" + axisName(i);
    }
}

std::string ControlerData::toString() const {
    std::string text;
    for (std::size_t e = 0; e < ind; ++e) {
        text += ' ' + TextUtil::numberText(static_cast<long long>(ctlChanInd[e]));
        for (const float value : {ctlChanDir[e], ctlChanPosCoef[e], ctlChanNegCoef[e], ctlChanCenter[e]})
            text += ' ' + generalNumber(value);
    }
    debug();
    return text;
}

void ControlerData::fromString(const std::optional<std::string_view>& s) {
    if (!s) return;
    const std::vector<std::string_view> tokens = splitAtBlanks(TextUtil::trim(*s));
    if (tokens.size() == static_cast<std::size_t>(ind * kPerEntry)) {
        bool complete = true;
        for (std::size_t e = 0; e < ind && complete; ++e) {
            const std::size_t first = e * kPerEntry;
            const std::optional<int> index = parseAxisIndex(tokens[first]);
            if (!index) {
                pf::Log::warning("ControlerData.fromString: bad axis index '" + std::string(tokens[first]) + "'");
                complete = false;
                break;
            }
            ctlChanInd[e] = *index;
            float* const fields[] = {&ctlChanDir[e], &ctlChanPosCoef[e], &ctlChanNegCoef[e], &ctlChanCenter[e]};
            for (std::size_t k = 0; k < 4; ++k) {
                const std::string_view token = tokens[first + 1 + k];
                const std::optional<float> value = TextUtil::parseFloat(token);
                if (!value) {
                    pf::Log::warning("ControlerData.fromString: bad number '" + std::string(token) + "'");
                    complete = false;
                    break;
                }
                *fields[k] = *value;
            }
        }
        if (complete)
            for (std::size_t e = 0; e < ind; ++e) ctlChanName[e] = axisName(ctlChanInd[e]);
    }
    debug();
}

void ControlerData::debug() const {
    if (!Context::debugFlag) return;
    for (std::size_t e = 0; e < ind; ++e)
        pf::Log::debug("ControlerData[" + TextUtil::numberText(static_cast<long long>(e)) +
                       "]= " + TextUtil::numberText(static_cast<long long>(ctlChanInd[e])) + ' ' +
                       generalNumber(ctlChanDir[e]) + ' ' + generalNumber(ctlChanPosCoef[e]) + ' ' +
                       generalNumber(ctlChanNegCoef[e]) + ' ' + generalNumber(ctlChanCenter[e]) + ' ' + ctlChanName[e]);
}

}  // namespace rcsim
