/*
 * Turns an item's parameter lines into a table of key to values, answers typed lookups on it, and
 * keeps the item's autopilot settings in the preferences. The first numeric or vector lookup
 * builds the table, and the build also derives the suitability flags and model kinds from it.
 * Autopilot start-up chooses its first-use settings by the model kind, so the parameters have to
 * be read before it. Two one-shot flags, flagsTaken and apInitFlag, guard the derivation and the
 * start-up against running twice.
 */
#include "core/GameItem.h"

#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/io/Preferences.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rcsim {

const pf::Vec3 GameItem::vErr(GameItem::P_ERR, GameItem::P_ERR, GameItem::P_ERR);

namespace {

/// Whole-number part of a parameter read with the P_ERR default.
int wholePart(float value) {
    // Truncation drops the fraction toward zero. A missing parameter comes through as -99999,
    // which matches no kind.
    return static_cast<int>(std::trunc(value));
}

struct AutoPilotLevel {
    float cyclicGyroCoef, levelCoef, stopCoef, autoHeight;
};
struct PlaneAutoPilotLevel {
    float cyclicGyroCoef, autoAileronCoef, autoElevatorCoef, planeHoverCoef, propDampingCoef;
};

// First-use settings per level 1..3.
constexpr std::array<AutoPilotLevel, 3> kHeliLevels{{{0, 100, 100, 1}, {0, 50, 50, 0}, {100, 25, 25, 0}}};
// Rows are levels 1 to 3 and columns follow the struct's field order: level 3 gives cyclicGyroCoef
// 1, planeHoverCoef 25 and propDampingCoef 25, with both auto coefficients 0.
constexpr std::array<PlaneAutoPilotLevel, 3> kPlaneLevels{{{0, 50, 100, 0, 0}, {0, 50, 50, 0, 0}, {1, 0, 0, 25, 25}}};

/// Index 0..2 of a level 1..3; nullopt for any other level (the fields then stay as they are).
std::optional<std::size_t> levelIndex(float level) {
    // Levels are floats compared exactly, so 2 gives index 1 while 2.5 gives no index.
    if (level == 1 || level == 2 || level == 3) return static_cast<std::size_t>(level) - 1;
    return std::nullopt;
}

}  // namespace

// Linear search that shares ownership of the item found. A null list gives null, null entries are
// skipped, and the first of duplicate ids wins.
std::shared_ptr<GameItem> GameItem::getItemById(const GameItemList* items, std::string_view id) {
    if (items == nullptr) return nullptr;
    for (const std::shared_ptr<GameItem>& item : *items)
        if (item && item->productIdentifier == id) return item;
    return nullptr;
}

void GameItem::loadParams() {
    // Set before the table is filled because getLandFlags below reads through getParamNum, which
    // would otherwise call loadParams again without end.
    paramsLoaded = true;
    paramsHT.clear();
    // With no lines the table stays empty but counts as loaded, and the flags are not taken. Lines
    // assigned later are only seen after another explicit loadParams call.
    if (!paramLines) return;
    for (const std::string& rawLine : *paramLines) {
        if (Context::debugFlag) pf::Log::debug("line=" + rawLine);
        std::string_view line = pf::TextTokens::trim(rawLine);
        if (line.empty()) break;
        if (line.starts_with("//")) continue;
        // For example "mass 2 // kg" becomes "mass 2 ", and dropping empty pieces in the split
        // leaves just "mass" and "2".
        if (const std::size_t remark = line.find("//"); remark != std::string_view::npos) line = line.substr(0, remark);
        std::vector<std::string> words = pf::TextTokens::splitCopies(line, " ", pf::EmptyPieces::Drop);
        if (words.size() < 2) continue;
        std::string key = std::move(words.front());
        words.erase(words.begin());
        // try_emplace leaves an existing entry alone, which is what makes the first line of a key
        // win.
        paramsHT.try_emplace(std::move(key), std::move(words));
    }
    getLandFlags();
}

// The pointer refers into paramsHT and is invalid once loadParams clears the table. This lookup
// never builds the table, so callers that need it built do that first.
const std::vector<std::string>* GameItem::findValues(std::string_view key) const {
    const auto found = paramsHT.find(std::string(key));
    if (found == paramsHT.end() || found->second.empty()) return nullptr;
    return &found->second;
}

float GameItem::getParamNum(std::string_view key) {
    return getParamNum(P_ERR, key, 0);
}

float GameItem::getParamNum(std::string_view key, int index) {
    return getParamNum(P_ERR, key, index);
}

float GameItem::getParamNum(float def, std::string_view key, int index) {
    if (!paramsLoaded) loadParams();
    const std::vector<std::string>* values = findValues(key);
    if (values == nullptr) return def;
    // A negative index becomes 0 and one past the end becomes the last: with three values, index 5
    // reads value 2. The subtraction cannot wrap because findValues never returns an empty list.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), values->size() - 1);
    return pf::TextNumbers::parseFloat((*values)[at], pf::Trim::Exact).value_or(def);
}

pf::Vec3 GameItem::getParamVect(const pf::Vec3& def, std::string_view key, int index) {
    if (!paramsLoaded) loadParams();
    const std::vector<std::string>* values = findValues(key);
    if (values == nullptr || values->size() < 3) return def;
    // Only whole triples count. Seven values give 7 / 3 - 1 = 1 as the last triple, so index 4
    // reads values 3 to 5 and the seventh is ignored. The size check above keeps the subtraction
    // from going below zero.
    const std::size_t triple =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), values->size() / 3 - 1);
    std::array<float, 3> xyz{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<float> value = pf::TextNumbers::parseFloat((*values)[triple * 3 + i], pf::Trim::Exact);
        // One bad component rejects the whole vector, so a result never mixes parsed numbers with
        // the default.
        if (!value) return def;
        xyz[i] = *value;
    }
    return pf::Vec3(xyz[0], xyz[1], xyz[2]);
}

// Being const, it cannot trigger loadParams, so it finds nothing until the table has been built.
std::optional<std::string> GameItem::getParamVal(std::string_view key, int index) const {
    const std::vector<std::string>* values = findValues(key);
    if (values == nullptr) return std::nullopt;
    return (*values)[std::min<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), values->size() - 1)];
}

std::string GameItem::getParamVal(std::string_view def, std::string_view key, int index) const {
    return getParamVal(key, index).value_or(std::string(def));
}

void GameItem::getLandFlags() {
    if (flagsTaken == 1) return;
    // Set before the first read: when this is called on an unloaded item, getParamNum runs
    // loadParams, which calls back here and must return at once.
    flagsTaken = 1;
    landCarFlag = getParamNum("landCarFlag", 0);
    landBoatFlag = getParamNum("landBoatFlag", 0);
    landPlaneFlag = getParamNum("landPlaneFlag", 0);
    landHeliFlag = getParamNum("landHeliFlag", 0);
    // This applies only when all four were given as 0. A missing flag reads as P_ERR, which is not
    // 0, and stays that way.
    if (landCarFlag == 0 && landBoatFlag == 0 && landPlaneFlag == 0 && landHeliFlag == 0)
        landCarFlag = landBoatFlag = landPlaneFlag = landHeliFlag = 1;
    mType = wholePart(getParamNum("conentType", 0));
    landObjectInd = wholePart(getParamNum("landObjectInd", 0));
    modelType = wholePart(getParamNum("modelType", 0));
    // Kinds 0 to 3 override "conentType", so modelType 1 gives mType 2. Any other value, 4
    // included, leaves the "conentType" result in place.
    if (modelType >= 0 && modelType <= 3) mType = modelType + 1;
    modelSubType = wholePart(getParamNum("modelSubType", 0));
}

void GameItem::initAutoPilotValues() {
    if (apInitFlag) return;
    // Set before the preferences check, so a call made without preferences is not retried later.
    apInitFlag = true;
    Context* ctx = Context::getContext();
    if (ctx == nullptr || !ctx->hasPreferences()) {
        pf::Log::warning("initAutoPilotValues: no preferences for " + productIdentifier);
        return;
    }
    const std::string stored = ctx->preferences().getString("AutoPilot" + productIdentifier, "");
    if (!stored.empty()) {
        // Stored text takes precedence over the defaults and is not written back, even when its
        // word count makes the loader ignore it.
        loadAutoPilotValues(stored);
        return;
    }
    // modelType must already have been taken from the parameters. For kinds other than 0 and 1 the
    // fields are stored as they stand.
    if (modelType == 0) {
        autoPilotOn = defaultHeliAutoPilotOn;
        apLevel = defaultHeliApLevel;
        // With default level 1 a heli gets row 0: levelCoef 100, stopCoef 100 and autoHeight 1. A
        // level outside the table keeps the coefficients but still sets apLevel.
        if (const std::optional<std::size_t> level = levelIndex(apLevel)) {
            const AutoPilotLevel& values = kHeliLevels[*level];
            cyclicGyroCoef = values.cyclicGyroCoef;
            levelCoef = values.levelCoef;
            stopCoef = values.stopCoef;
            autoHeight = values.autoHeight;
        }
    } else if (modelType == 1) {
        autoPilotOn = defaultPlaneAutoPilotOn;
        apLevel = defaultPlaneApLevel;
        if (const std::optional<std::size_t> level = levelIndex(apLevel)) {
            const PlaneAutoPilotLevel& values = kPlaneLevels[*level];
            cyclicGyroCoef = values.cyclicGyroCoef;
            autoAileronCoef = values.autoAileronCoef;
            autoElevatorCoef = values.autoElevatorCoef;
            planeHoverCoef = values.planeHoverCoef;
            propDampingCoef = values.propDampingCoef;
        }
    }
    saveAutoPilotValues();
}

void GameItem::loadAutoPilotValues(std::string_view line) {
    const std::vector<std::string> words = pf::TextTokens::splitCopies(line, " ", pf::EmptyPieces::Drop);
    if (words.size() != 10) return;
    // This order is the stored format and must match the array in autoPilotText. Changing one
    // alone would put saved numbers into the wrong settings.
    float* fields[10] = {&autoPilotOn, &cyclicGyroCoef,  &apLevel,          &levelCoef,      &stopCoef,
                         &autoHeight,  &autoAileronCoef, &autoElevatorCoef, &planeHoverCoef, &propDampingCoef};
    // A word that does not parse sets its field to 0 instead of keeping the previous value.
    for (std::size_t i = 0; i < 10; ++i)
        *fields[i] = pf::TextNumbers::parseFloat(words[i], pf::Trim::Exact).value_or(0.0f);
}

std::string GameItem::autoPilotText() const {
    const float values[10] = {autoPilotOn, cyclicGyroCoef,  apLevel,          levelCoef,      stopCoef,
                              autoHeight,  autoAileronCoef, autoElevatorCoef, planeHoverCoef, propDampingCoef};
    std::string text;
    for (float value : values) {
        // Separators go only between numbers, so the loader's split gets back exactly ten words.
        if (!text.empty()) text.push_back(' ');
        text += pf::TextNumbers::format(value);
    }
    return text;
}

// The key includes productIdentifier, so the id must be set before saving and stay the same for
// the settings to be found again.
void GameItem::saveAutoPilotValues() const {
    Context* ctx = Context::getContext();
    if (ctx == nullptr || !ctx->hasPreferences()) {
        pf::Log::warning("saveAutoPilotValues: no preferences for " + productIdentifier);
        return;
    }
    ctx->preferences().setString("AutoPilot" + productIdentifier, autoPilotText());
    ctx->preferences().save();
}

}  // namespace rcsim
