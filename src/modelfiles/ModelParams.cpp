/*
 * Parses sections of blank-separated key lines into records and answers lookups on them by
 * component type, name, key and value index. Types and sections sit in vectors in order of first
 * appearance, with maps from name to position beside them for searching. Loading again adds to the
 * existing records, and a repeated key replaces its old values. loadGONodes visits the records
 * present at that moment, so it belongs after loading.
 */
#include "modelfiles/ModelParams.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/res/Resources.h"
#include "platform/res/TextAsset.h"

#include <algorithm>
#include <array>
#include <exception>

namespace rcsim {

namespace {

// The position in this array is also the slot in a record's counters.
constexpr std::array<std::string_view, 4> kNumberedKeys = {"breakPart", "renderPart", "material", "stdshader"};

int numberedKeyIndex(std::string_view key) {
    for (std::size_t i = 0; i < kNumberedKeys.size(); ++i) {
        if (key == kNumberedKeys[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void ModelParams::setPaths(std::string p1, std::string p2) {
    appDataPath = std::move(p1);
    modelDirName = std::move(p2);
}

// Gives 0 on success and -1 when parsing throws; records filled before the exception stay in
// place.
float ModelParams::loadParams(std::span<const std::string> plines) {
    try {
        parseLines(plines);
    } catch (const std::exception& e) {
        pf::Log::error(std::string("loadParams: e=") + e.what());
        return -1.0f;
    }
    return 0.0f;
}

void ModelParams::parseLines(std::span<const std::string> plines) {
    // Running numbers of the numbered keys, per section, for this call only.
    std::unordered_map<const ParamsRecord*, std::array<int, kNumberedKeys.size()>> counters;
    std::vector<std::string_view> tokens;
    // A view into the caller's strings, which outlive this call; no copy is needed across lines.
    std::string_view sectionKey;
    bool sectionOpen = false;
    ParamsRecord* record = nullptr;  // resolved at the section's first key line

    for (const std::string& raw : plines) {
        std::string_view line = pf::TextTokens::trim(raw);
        if (line.empty()) continue;
        // The marker cuts the line wherever it stands, even inside a word: "key a//b" keeps the
        // value "a".
        const std::size_t comment = line.find("//");
        if (comment == 0) continue;
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        pf::TextTokens::split(line, " ", pf::EmptyPieces::Drop, tokens);  // blanks only, not tabs
        // A key without a value is skipped. The section markers need a second word too, since this
        // test comes before theirs.
        if (tokens.size() < 2) continue;

        if (tokens[0] == "#begin") {
            sectionKey = tokens[1];
            sectionOpen = true;
            // The record is looked up later, so a section without key lines creates none. A new
            // "#begin" also ends a section that is still open.
            record = nullptr;
            continue;
        }
        if (tokens[0] == "#end") {
            sectionOpen = false;
            record = nullptr;
            continue;
        }
        if (!sectionOpen) continue;

        if (record == nullptr) {
            if (sectionKey == "params") {
                record = &findOrCreate("params", "params");
            } else {
                // The split is at the first dot: "wing.left.tip" gives type "wing" and name
                // "left.tip". A key with no dot or a leading dot drops the lines up to the next
                // "#begin".
                const std::size_t dot = sectionKey.find('.');
                if (dot == std::string_view::npos || dot == 0) {
                    pf::Log::warning("bad begin statement:" + std::string(line));
                    sectionOpen = false;
                    continue;
                }
                record = &findOrCreate(sectionKey.substr(0, dot), sectionKey.substr(dot + 1));
            }
        }

        std::string key(tokens[0]);
        if (const int numbered = numberedKeyIndex(key); numbered >= 0) {
            // Two "material" lines in one record become "material0" and "material1". Reopening the
            // section within the same call continues the count, while a later call starts at 0
            // again and replaces those entries.
            auto& count = counters.try_emplace(record, std::array<int, kNumberedKeys.size()>{}).first->second;
            key += pf::TextNumbers::format(count[static_cast<std::size_t>(numbered)]++);
        }
        std::vector<std::string> values(tokens.begin() + 1, tokens.end());
        record->ht.insert_or_assign(std::move(key), std::move(values));
    }
}

// The returned reference stays valid while further sections are added, because records are held by
// pointer and growing the vector moves the pointers alone.
ParamsRecord& ModelParams::findOrCreate(std::string_view compType, std::string_view compName) {
    auto typeIt = typeIndex_.find(compType);
    if (typeIt == typeIndex_.end()) {
        auto table = std::make_unique<TypeTable>();
        table->type = std::string(compType);
        // The size is read before the push, so it is the position the new table is about to take;
        // swapping the two steps would store an index one too high.
        typeIt = typeIndex_.emplace(table->type, types_.size()).first;
        types_.push_back(std::move(table));
    }
    TypeTable& table = *types_[typeIt->second];
    auto nameIt = table.byName.find(compName);
    if (nameIt == table.byName.end()) {
        nameIt = table.byName.emplace(std::string(compName), table.sections.size()).first;
        table.sections.push_back({std::string(compName), std::make_unique<ParamsRecord>()});
    }
    return *table.sections[nameIt->second].record;
}

std::vector<std::string> ModelParams::getComponentTypes() const {
    std::vector<std::string> result;
    result.reserve(types_.size());
    for (const auto& table : types_) result.push_back(table->type);
    return result;
}

// An unknown type gives nullopt, not an empty list.
std::optional<std::vector<std::string>> ModelParams::getComponentNames(std::string_view compType) const {
    const auto it = typeIndex_.find(compType);
    if (it == typeIndex_.end()) return std::nullopt;
    std::vector<std::string> names;
    for (const Section& section : types_[it->second]->sections) names.push_back(section.name);
    return names;
}

// Looks up without creating, unlike findOrCreate, and hands out a record that can be changed even
// though the method is const.
ParamsRecord* ModelParams::getComponentPR(std::string_view compType, std::string_view compName) const {
    const auto typeIt = typeIndex_.find(compType);
    if (typeIt == typeIndex_.end()) return nullptr;
    const TypeTable& table = *types_[typeIt->second];
    const auto nameIt = table.byName.find(compName);
    return nameIt == table.byName.end() ? nullptr : table.sections[nameIt->second].record.get();
}

ParamsRecord::Table* ModelParams::getComponentHT(std::string_view compType, std::string_view compName) const {
    ParamsRecord* record = getComponentPR(compType, compName);
    return record == nullptr ? nullptr : &record->ht;
}

const ParamsRecord::Table::mapped_type* ModelParams::findValues(std::string_view compType, std::string_view compName,
                                                                std::string_view key) const {
    const ParamsRecord* record = getComponentPR(compType, compName);
    return record == nullptr ? nullptr : record->values(key);
}

// An index past the end takes the last value: with "1 2 3", index 5 reads "3". A missing key, a
// negative index and text that is not a number give the same P_ERR, so the caller cannot tell them
// apart.
float ModelParams::getParamNum(std::string_view compType, std::string_view compName, std::string_view key,
                               int ind) const {
    const auto* values = findValues(compType, compName, key);
    if (values == nullptr || values->empty() || ind < 0) return P_ERR;
    const std::size_t index = std::min(static_cast<std::size_t>(ind), values->size() - 1);
    return pf::TextNumbers::parseFloat((*values)[index], pf::Trim::WhiteSpace).value_or(P_ERR);
}

pf::Vec3 ModelParams::getParamVect(std::string_view compType, std::string_view compName, std::string_view key,
                                   int ind) const {
    const ParamsRecord* record = getComponentPR(compType, compName);
    return record == nullptr ? vErr : record->getParamVect(vErr, key, ind);
}

// Clamps the index as getParamNum does, but returns the text unparsed.
std::optional<std::string> ModelParams::getParamVal(std::string_view compType, std::string_view compName,
                                                    std::string_view key, int ind) const {
    const auto* values = findValues(compType, compName, key);
    if (values == nullptr || values->empty() || ind < 0) return std::nullopt;
    return (*values)[std::min(static_cast<std::size_t>(ind), values->size() - 1)];
}

// A section named "wing" asks the three tables for "wing_rot". The type plays no part, so sections
// of the same name under different types look up the same entries.
void ModelParams::loadGONodes() {
    for (const auto& table : types_) {
        for (const Section& section : table->sections) {
            const std::string rotName = section.name + "_rot";
            section.record->bObj = bHT.handle(rotName);
            section.record->cObj = cHT.handle(rotName);
            section.record->fObj = fHT.handle(rotName);
        }
    }
}

// A resource that does not load and one without lines both give nullopt.
std::optional<std::vector<std::string>> ModelParams::readResourceText(pf::Resources& resources,
                                                                      std::string_view respath) {
    const auto text = resources.load<pf::TextAsset>(respath);
    if (text == nullptr || text->lines().empty()) return std::nullopt;
    return text->lines();
}

}  // namespace rcsim
