#pragma once
// A composite tile text: the lines of a course level or gate text, which list
// sub-tiles in course order and may name the level's gate tiles and the scale
// of its sub-tiles. Each line is trimmed; empty lines are skipped.
//
//   // a comment line
//   /* begins a comment block (the rest of that line is ignored too)
//   */ ends it; the two lines and every line between are skipped
//   LGate=NAME         the entry gate tile of this level (NAME trimmed)
//   RGate=NAME         its exit gate tile
//   scale X Y Z        the scale of the sub-tiles; three parts split at single
//                      blanks, else the line changes nothing; a part that does not
//                      parse (or lies outside 0 < s <= kMaxScale) gives (2, 2, 2)
//   any other line     a sub-tile name, "CODE-FILE" optionally followed by a blank
//                      and a height step in metres (see TileObject)
// Later keys overwrite earlier ones. Parsing needs no engine.

#include "platform/math/Vec3.h"

#include <optional>
#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class TileText {
public:
    static constexpr float kMaxScale = 1000;  ///< largest scale factor a text may give
    static pf::Vec3 defaultScale() { return {2, 2, 2}; }

    std::vector<std::string> names;        ///< sub-tile names in course order
    std::optional<std::string> lGateName;  ///< set by an "LGate=" line
    std::optional<std::string> rGateName;  ///< set by an "RGate=" line
    std::optional<pf::Vec3> scale;         ///< set by a "scale" line with three parts

    static TileText parse(const std::vector<std::string>& lines);

private:
    void readLine(std::string_view line);
    void readScale(std::string_view rest);
};

}  // namespace rcsim
