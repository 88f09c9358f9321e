#pragma once
// The parsed parameter files of one model ("params.txt" and the template and
// overlay layered under it): section type -> section name -> ParamsRecord.
//
// File format, one line at a time (tokens are separated by blanks only; a tab
// is part of a token; keys and section words are case-sensitive):
//   - an empty line, or one whose first non-blank characters are "//", is
//     ignored; elsewhere "//" starts a comment that runs to the line end;
//   - "#begin KEY" opens the section KEY (also while another is open); "params"
//     is the main section (type and name "params"), any other KEY is split at
//     its first "." into type and name ("liftsurface.Wing.L" -> "liftsurface",
//     "Wing.L"); a KEY without "." or starting with "." is a bad section, logged
//     as "bad begin statement:" + its first key line, and its lines are dropped;
//   - "#end WORD" (any word) closes the section;
//   - "key value ..." stores key -> values in the open section, replacing an
//     earlier line of that key; lines outside a section and lines of fewer than
//     two tokens are ignored.
// A section opened again, in the same or a later file, accumulates its keys.
// The numbered keys "breakPart", "renderPart", "material" and "stdshader" get a
// running number appended (breakPart0, breakPart1, ...), counted per section and
// per parse call, so each section's own sequence has no gap and a later layer's
// lines replace the first ones of an earlier layer. A key written with its
// number (breakPart3) is stored as written.
//
// Types and names are listed in file order (first appearance).

#include "modelfiles/ParamsRecord.h"
#include "platform/scene/NodeTable.h"

#include "platform/math/Vec3.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rcsim::platform {
class Resources;
}

namespace rcsim {

class ModelParams {
public:
    static constexpr float P_ERR = ParamsRecord::P_ERR;
    static inline const pf::Vec3 vErr = ParamsRecord::vErr;

    std::string appDataPath;   ///< folder holding the model folders (stored only)
    std::string modelDirName;  ///< the model's folder name (stored only)
    pf::NodeTable bHT;         ///< "_rot" nodes of the "body" tree
    pf::NodeTable cHT;         ///< "_rot" nodes of the collider tree
    pf::NodeTable fHT;         ///< "_rot" nodes of the "fmodel" tree

    void setPaths(std::string p1, std::string p2);

    /// Parses the lines into the table; 0 on success (also for no lines), -1 after an unexpected failure
    /// ("loadParams: e=" + message logged; sections parsed so far stay).
    float loadParams(std::span<const std::string> plines);

    std::vector<std::string> getComponentTypes() const;
    /// Section names of one type, none when the type is absent.
    std::optional<std::vector<std::string>> getComponentNames(std::string_view compType) const;
    /// The record of a section (main section: "params", "params"), null when absent. Owned by this object.
    ParamsRecord* getComponentPR(std::string_view compType, std::string_view compName) const;
    ParamsRecord::Table* getComponentHT(std::string_view compType, std::string_view compName) const;

    /// Value ind of the key; an ind beyond the last value reads the last one. P_ERR when the section, the
    /// key or the value is missing, ind is negative or the value does not parse.
    float getParamNum(std::string_view compType, std::string_view compName, std::string_view key, int ind = 0) const;
    /// Triple min(ind, count / 3 - 1); vErr on any failure, an absent section included.
    pf::Vec3 getParamVect(std::string_view compType, std::string_view compName, std::string_view key,
                          int ind = 0) const;
    /// Value ind, clamped to the last value; none when the section or key is absent or ind is negative.
    std::optional<std::string> getParamVal(std::string_view compType, std::string_view compName, std::string_view key,
                                           int ind = 0) const;

    /// Binds every record to the nodes named section name + "_rot" in bHT, cHT and fHT (null where absent).
    void loadGONodes();

    /// Lines of the shipped text resource at respath (no extension); none when missing or empty.
    static std::optional<std::vector<std::string>> readResourceText(pf::Resources& resources, std::string_view respath);

private:
    struct Section {
        std::string name;
        std::unique_ptr<ParamsRecord> record;
    };
    struct TypeTable {
        std::string type;
        std::vector<Section> sections;
        std::unordered_map<std::string, std::size_t, ParamsRecord::KeyHash, std::equal_to<>> byName;
    };

    const ParamsRecord::Table::mapped_type* findValues(std::string_view compType, std::string_view compName,
                                                       std::string_view key) const;
    ParamsRecord& findOrCreate(std::string_view compType, std::string_view compName);
    void parseLines(std::span<const std::string> plines);

    std::vector<std::unique_ptr<TypeTable>> types_;
    std::unordered_map<std::string, std::size_t, ParamsRecord::KeyHash, std::equal_to<>> typeIndex_;
};

}  // namespace rcsim
