// Game-pad calibration record and its "GamePadData" text.

#include "radio/ControlerData.h"

#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"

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
    std::string text = pf::TextNumbers::formatSignificant(value, kSignificant);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

/// A pad axis index 0..19 filling the whole token.
std::optional<int> parseAxisIndex(std::string_view token) {
    const std::optional<int> value = pf::TextNumbers::parseInt(token, pf::Trim::Exact);
    if (!value || *value < 0 || *value >= kAxisCount) return std::nullopt;
    return value;
}

std::string axisName(int index) {
    return "X" + pf::TextNumbers::format(static_cast<long long>(index) + 1);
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
        text += ' ' + pf::TextNumbers::format(ctlChanInd[e]);
        for (const float value : {ctlChanDir[e], ctlChanPosCoef[e], ctlChanNegCoef[e], ctlChanCenter[e]})
            text += ' ' + generalNumber(value);
    }
    debug();
    return text;
}

void ControlerData::fromString(const std::optional<std::string_view>& s) {
    if (!s) return;
    // Single blanks: two in a row give an empty piece, which spoils the count.
    const std::vector<std::string_view> tokens =
        pf::TextTokens::split(pf::TextTokens::trim(*s), " ", pf::EmptyPieces::Keep);
    if (tokens.size() == static_cast<std::size_t>(ind * kPerEntry)) {
        // Read into a copy: a text with one bad token changes nothing.
        ControlerData read = *this;
        if (read.readEntries(tokens)) *this = std::move(read);
    }
    debug();
}

bool ControlerData::readEntries(const std::vector<std::string_view>& tokens) {
    for (std::size_t e = 0; e < ind; ++e) {
        const std::size_t first = e * kPerEntry;
        const std::optional<int> index = parseAxisIndex(tokens[first]);
        if (!index) {
            pf::Log::warning("ControlerData.fromString: bad axis index '" + std::string(tokens[first]) +
                             "'; the calibration is kept as it was");
            return false;
        }
        ctlChanInd[e] = *index;
        float* const fields[] = {&ctlChanDir[e], &ctlChanPosCoef[e], &ctlChanNegCoef[e], &ctlChanCenter[e]};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string_view token = tokens[first + 1 + k];
            const std::optional<float> value = pf::TextNumbers::parseFloat(token, pf::Trim::Exact);
            if (!value) {
                pf::Log::warning("ControlerData.fromString: bad number '" + std::string(token) +
                                 "'; the calibration is kept as it was");
                return false;
            }
            *fields[k] = *value;
        }
    }
    for (std::size_t e = 0; e < ind; ++e) ctlChanName[e] = axisName(ctlChanInd[e]);
    return true;
}

void ControlerData::debug() const {
    if (!Context::debugFlag) return;
    for (std::size_t e = 0; e < ind; ++e)
        pf::Log::debug("ControlerData[" + pf::TextNumbers::format(e) + "]= " + pf::TextNumbers::format(ctlChanInd[e]) +
                       ' ' + generalNumber(ctlChanDir[e]) + ' ' + generalNumber(ctlChanPosCoef[e]) + ' ' +
                       generalNumber(ctlChanNegCoef[e]) + ' ' + generalNumber(ctlChanCenter[e]) + ' ' + ctlChanName[e]);
}

}  // namespace rcsim
