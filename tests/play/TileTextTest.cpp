/*
 * Table test for TileText::parse, which turns the lines of a tile text into tile names, two
 * optional gate names and an optional scale. Each row pairs input lines with the complete expected
 * result, so a line that should have no effect is checked against the other fields as well. The
 * optional fields tell a key that was left unset from one that was read and fell back to a
 * default.
 */
#include "play/TileText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

TEST(TileText, ReadsNamesGatesAndScale) {
    // A row that leaves out the optional fields expects parse to leave them unset. Their order
    // matters, since the table fills them by position.
    struct Row {
        const char* what;
        Lines lines;
        Lines names;
        std::optional<std::string> lGate = std::nullopt;
        std::optional<std::string> rGate = std::nullopt;
        std::optional<pf::Vec3> scale = std::nullopt;
    };
    // Two kinds of bad scale are kept apart. With a part count other than three the scale stays
    // unset, as with "scale 1  1 1", where the double blank yields the four parts 1, empty, 1 and
    // 1. With three parts of which one is unusable, the result is (2, 2, 2).
    const std::vector<Row> rows = {
        {"names in order, trimmed, empty lines skipped",
         {"  LR-Hor1 ", "", "\t", "RU-SECorner1 0.5", "LR-CustomLevel2"},
         {"LR-Hor1", "RU-SECorner1 0.5", "LR-CustomLevel2"}},
        {"comment lines", {"// LR-Hor1", "LR-Hor2", "  // x"}, {"LR-Hor2"}},
        {"a block and its two lines are skipped, the rest of the opening line too",
         {"/* LR-A", "LR-B", "/* still inside", "*/ LR-C", "LR-D"},
         {"LR-D"}},
        {"a block that never ends hides the rest", {"LR-A", "/*", "LR-B"}, {"LR-A"}},
        {"gate names, the rest of the line trimmed",
         {"LGate=  LR-GateA ", "RGate=LR-GateB", "LR-Hor1"},
         {"LR-Hor1"},
         "LR-GateA",
         "LR-GateB"},
        {"later keys overwrite earlier ones",
         {"RGate=LR-One", "scale 1 1 1", "RGate=LR-Two", "scale 3 4 5"},
         {},
         std::nullopt,
         "LR-Two",
         pf::Vec3(3, 4, 5)},
        {"scale of three parts", {"scale 1 0.5 2"}, {}, std::nullopt, std::nullopt, pf::Vec3(1, 0.5f, 2)},
        {"a part that does not parse gives the default",
         {"scale 1 x 2"},
         {},
         std::nullopt,
         std::nullopt,
         pf::Vec3(2, 2, 2)},
        {"two blanks make an empty part: another count changes nothing", {"scale 1  1 1"}, {}},
        {"two parts change nothing", {"scale 1 1"}, {}},
        {"four parts change nothing", {"scale 1 1 1 1"}, {}},
        {"a scale that is not positive or too large gives the default",
         {"scale 1 0 1"},
         {},
         std::nullopt,
         std::nullopt,
         pf::Vec3(2, 2, 2)},
        {"infinite or huge numbers do not parse",
         {"scale 1e30 1 1"},
         {},
         std::nullopt,
         std::nullopt,
         pf::Vec3(2, 2, 2)},
        {"\"scale\" without a blank is a tile name", {"scale"}, {"scale"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const TileText text = TileText::parse(row.lines);
        EXPECT_EQ(text.names, row.names);
        EXPECT_EQ(text.lGateName, row.lGate);
        EXPECT_EQ(text.rGateName, row.rGate);
        // This has to be an ASSERT, because the block below dereferences text.scale, which is
        // undefined for an empty optional. A mismatch ends the whole test, so later rows are not
        // run.
        ASSERT_EQ(text.scale.has_value(), row.scale.has_value());
        if (row.scale) {
            EXPECT_FLOAT_EQ(text.scale->x, row.scale->x);
            EXPECT_FLOAT_EQ(text.scale->y, row.scale->y);
            EXPECT_FLOAT_EQ(text.scale->z, row.scale->z);
        }
    }
}

}  // namespace
}  // namespace rcsim
