// The wind file readers: the text rules, scripts, definitions and curves read
// back as written, and every malformed file refused with a log line, never a
// crash.

#include "aero/WindReader.h"

#include "support/TempDir.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Numbers = std::vector<float>;
using Lines = std::vector<std::string>;

// Radians per degree. The files write >rotation in degrees while windRotVec is checked in radians,
// so 10 in a file is compared as 10 * kDeg, about 0.1745.
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

/// A resources root with a "wind" folder the tests write files into.
class WindFiles {
public:
    // The name is relative to the wind folder and needs its ending spelled out: .sc for a script,
    // .df for a definition, none for a curve. The refusal tests count on a second write of the
    // same name replacing the first.
    void write(const std::string& name, const std::string& text) const { dir_.write("wind/" + name, text); }
    WindReader reader() const { return WindReader(dir_.path()); }
    /// A script of one display name and description listing the given source lines.
    void script(const std::string& name, const std::string& sources) const {
        // The sources must end in a line break, because "<windef" is appended directly. Without it
        // the last source and the end mark would run together into one line.
        write(name + ".sc",
              ">script\n>name Test Wind\n>desc\nfirst line\nsecond line\n<desc\n>windef\n" + sources + "<windef\n");
    }
    /// A definition with one gust curve "Flat" and the given extra lines.
    void definition(const std::string& name, const std::string& extra = "") const {
        // The extra text lands after the closed gust block, so it holds whole further blocks.
        // "Flat 0 1 10" reads as speed 0, amplitude 1 and period 10, and the tests call flat() to
        // supply that curve.
        write(name + ".df", ">rotation 10 20 30\n>position 1 2 3\n>windGen 4\nFlat 0 1 10\n<windGen\n" + extra);
    }
    // A curve file gives its type on the first line. Type 0 is a table, with the positions on the
    // second line and the values on the third; this one is 1 over its whole period.
    void flat() const { write("Flat", "0\n0 1\n1 1\n"); }

private:
    test::TempDir dir_;
};

// A piece that is no usable number turns into 0 and keeps its place, so the numbers after it do
// not move up; just the empty pieces vanish. A comma is never a decimal point here: "1,5" is the
// two numbers 1 and 5.
TEST(WindReader, NumbersAreSplitAtBlanksAndCommasAndReadWithoutLocale) {
    struct Row {
        const char* text;
        Numbers expected;
    } rows[] = {
        {"2 1,5 10 0 0", {2, 1, 5, 10, 0, 0}},  // commas and blanks both separate
        {"  2.5f ", {2.5f}},                    // a trailing f is dropped
        {"abc", {0}},                           // not a number: 0
        {"nan inf 1e40 -1e40", {0, 0, 0, 0}},   // nothing non-finite gets in
        {"1,,\t-3", {1, -3}},                   // empty pieces are dropped
        {"7 // 8", {7}},                        // a comment cuts the rest
        {"", {}},
        {"// 1 2", {}},
        {" , ,", {}},
    };
    // Exact comparison works because every expected value has an exact float form. A NaN that got
    // through would fail too, since it equals nothing.
    for (const Row& row : rows) EXPECT_EQ(WindReader::loadNumbers(row.text), row.expected) << row.text;
}

TEST(WindReader, KeywordHelpers) {
    EXPECT_EQ(WindReader::getCmd("Gust1 2 3"), "Gust1");
    EXPECT_EQ(WindReader::getCmd("Gust1"), "Gust1");
    EXPECT_EQ(WindReader::getNumParams(">windGen", ">windGen 3 4"), (Numbers{3, 4}));
    EXPECT_EQ(WindReader::getNumParams(">windGen", ">windGen"), Numbers{});      // no blank, no numbers
    EXPECT_EQ(WindReader::getNumParams(">windGen", ">windVer 3"), Numbers{});    // another keyword
    EXPECT_EQ(WindReader::getNumParams(">windGen", ">windGen2 5"), Numbers{5});  // the keyword only starts it

    // The marks are doubled on purpose. ">a" stands at index 1 and 3 and "<a" at 6 and 7, so the
    // checks below can tell whether a helper takes the first or the last match. The padding around
    // "My Wind" shows that getParams trims its result.
    const Lines lines{">name  My Wind ", ">a 1", "x", ">a 2", "y", "z", "<a", "<a"};
    EXPECT_EQ(WindReader::getParams(">name", lines), "My Wind");
    EXPECT_EQ(WindReader::getNumParams(">a", lines), Numbers{1});                 // the first line with the key
    EXPECT_EQ(WindReader::getLines(">a", "<a", lines), (Lines{"y", "z", "<a"}));  // from the last to the last
    EXPECT_EQ(WindReader::getLines(">a", ">name", lines), Lines{});               // the end before the start
    EXPECT_EQ(WindReader::getLines(">b", "<a", lines), Lines{});

    // The result has the requested length: missing numbers are filled with 0 and surplus ones cut
    // off. A count of 0 is the special case, giving 100 numbers instead of none.
    EXPECT_EQ(WindReader::expandNumbers(3, {1}), (Numbers{1, 0, 0}));
    EXPECT_EQ(WindReader::expandNumbers(2, {1, 2, 3}), (Numbers{1, 2}));
    EXPECT_EQ(WindReader::expandNumbers(0, {}).size(), 100u);
}

TEST(WindReader, CommentsGoButEmptyLinesStay) {
    WindFiles files;
    files.write("text", "  // dropped\n  a  \n\nb // cut\n//\nc//d\n");
    // "b " keeps its blank because a line is trimmed before its comment is cut, not after. Lines
    // holding nothing but a comment disappear, while an empty line stays and counts in the script
    // layout, where one before >name gets the script refused.
    EXPECT_EQ(files.reader().readWindData("text"), (Lines{"a", "", "b ", "c"}));
    files.write("only-comments", "// one\n   // two\n");
    EXPECT_EQ(files.reader().readWindData("only-comments"), Lines{});
    // A missing file and a file of comments both come back as an empty list, so a caller cannot
    // tell them apart by the result. The "missing script" row further down relies on this.
    EXPECT_EQ(files.reader().readWindData("missing"), Lines{});
}

TEST(WindReader, ScriptReadsBackAsWritten) {
    WindFiles files;
    files.flat();
    files.write("Peak", "0\n0 0.3 1\n0 1 0\n");
    // Type 1 is a compound. Its base lines carry amplitude, period, start level and end level but
    // no speed, which is why wb[1].speed is expected to be 0 below.
    files.write("Chain", "1\nFlat 2 10 0 0\nPeak 1 20 0 0\n");
    files.script("Test", "Source\n\n");
    // Every block appears once with values that differ where possible, so a number read into the
    // wrong field shows up. The curve lines give speed, amplitude, period, start level, end level,
    // distance and noRepeat in that order; Chain uses all seven, Flat just the first three.
    files.write("Source.df",
                "// a source\n>rotation 10 20 30\n>position 1 2 3\n>windGen 4\nFlat 0 1 10\nPeak 2 1,5 10 0 0\n"
                "<windGen\n>windMask\nPeak 0 1 50\nFlat 0 1 50\n<windMask\n>windDist 0.5\nChain 1 1 -1 0 0 7 1\n"
                "<windDist\n>windVer 30 2\nPeak 1 1 10\n<windVer\n>windHor 15 3\nFlat 0 1 10\n<windHor\n");
    WindReader reader = files.reader();
    const auto script = reader.loadScript("Test");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->name, "Test Wind");
    EXPECT_EQ(script->description, (Lines{"first line", "second line"}));
    ASSERT_EQ(script->winDef.size(), 1u);
    const WindDef& def = script->winDef[0];
    EXPECT_EQ(def.name, "Source");
    EXPECT_NEAR(def.windRotVec.x, 10 * kDeg, 1e-6f);
    EXPECT_NEAR(def.windRotVec.y, 20 * kDeg, 1e-6f);
    EXPECT_NEAR(def.windRotVec.z, -30 * kDeg, 1e-6f);  // z is turned the other way
    EXPECT_EQ(def.windPos, pf::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(def.winGenSpeed, 4);
    ASSERT_EQ(def.winGen.size(), 2u);
    // The line "Peak 2 1,5 10 0 0" holds six numbers, not five. The comma splits 1 from 5, so the
    // amplitude is 1, the period 5 and the start level 10.
    const WindCurve& gust = def.winGen[1];
    EXPECT_EQ(gust.name, "Peak");
    EXPECT_EQ(gust.type, WindCurve::BASE_CURVE);
    EXPECT_FLOAT_EQ(gust.speed, 2);
    EXPECT_FLOAT_EQ(gust.amplitude, 1);
    EXPECT_FLOAT_EQ(gust.duration, 5);
    EXPECT_FLOAT_EQ(gust.startLevel, 10);
    EXPECT_FLOAT_EQ(gust.endLevel, 0);
    EXPECT_EQ(gust.ind1, (Numbers{0, 0.3f, 1}));
    EXPECT_EQ(gust.dat1, (Numbers{0, 1, 0}));
    ASSERT_EQ(def.winMask.size(), 2u);
    EXPECT_FLOAT_EQ(def.winDistScale, 0.5f);
    ASSERT_EQ(def.winDist.size(), 1u);
    const WindCurve& chain = def.winDist[0];
    EXPECT_EQ(chain.type, WindCurve::COMPOUND_CURVE);
    // The periods of the two bases add up to 10 + 20 = 30. The -1 on the Chain line then takes
    // this sum as the period of the whole chain.
    EXPECT_FLOAT_EQ(chain.compoundDuration, 30);
    EXPECT_FLOAT_EQ(chain.duration, 30);  // -1: the sum of the bases
    EXPECT_FLOAT_EQ(chain.distance, 7);
    EXPECT_FLOAT_EQ(chain.noRepeat, 1);
    ASSERT_EQ(chain.wb.size(), 2u);
    EXPECT_FLOAT_EQ(chain.wb[0].amplitude, 2);
    EXPECT_FLOAT_EQ(chain.wb[1].duration, 20);
    EXPECT_FLOAT_EQ(chain.wb[1].speed, 0);
    EXPECT_FLOAT_EQ(def.winVerDeg, 30);
    EXPECT_FLOAT_EQ(def.winVerClip, 2);
    EXPECT_EQ(def.winVer.size(), 1u);
    EXPECT_FLOAT_EQ(def.winHorDeg, 15);
    EXPECT_FLOAT_EQ(def.winHorClip, 3);
    EXPECT_EQ(def.winHor.size(), 1u);
    EXPECT_FALSE(reader.failed());

    EXPECT_EQ(reader.getScriptName("Test"), "Test Wind");
    EXPECT_EQ(reader.getScriptDesc("Test"), (Lines{"first line", "second line"}));
}

TEST(WindReader, ScriptLineOverridesSpeedAndRotation) {
    WindFiles files;
    files.flat();
    files.definition("Source");
    // The numbers after a source name replace speed, x turn and y turn, in that order, and
    // whatever is not given stays as in the definition. "2,5" is again two numbers: speed 2 and an
    // x turn of 5 degrees, with the y turn left at 20.
    files.script("Test", "Source 3.5 0 90\nSource 2,5\n");
    const auto script = files.reader().loadScript("Test");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->winDef.size(), 2u);
    const WindDef& turned = script->winDef[0];
    EXPECT_FLOAT_EQ(turned.winGenSpeed, 3.5f);
    EXPECT_NEAR(turned.windRotVec.x, 0, 1e-6f);
    EXPECT_NEAR(turned.windRotVec.y, 90 * kDeg, 1e-6f);
    EXPECT_NEAR(turned.windRotVec.z, -30 * kDeg, 1e-6f);  // the file's z
    const WindDef& spun = script->winDef[1];
    EXPECT_FLOAT_EQ(spun.winGenSpeed, 2);
    EXPECT_NEAR(spun.windRotVec.x, 5 * kDeg, 1e-6f);
    EXPECT_NEAR(spun.windRotVec.y, 20 * kDeg, 1e-6f);
}

// These faults cost one definition and not the script: a missing file, a bend with one number
// where two are needed, and a gust block without curves. Good stands last to show that reading
// goes on after each of them.
TEST(WindReader, DefinitionsThatCannotBeReadAreLeftOut) {
    WindFiles files;
    files.flat();
    files.definition("Good");
    files.definition("OneClip", ">windVer 30\nFlat 0 1 10\n<windVer\n");  // a bend without its clip
    files.write("NoGust.df", ">rotation 0 0 0\n>position 0 0 0\n>windGen 4\n<windGen\n");
    files.script("Test", "Missing\nOneClip\nNoGust\nGood\n");
    const auto script = files.reader().loadScript("Test");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->winDef.size(), 1u);
    EXPECT_EQ(script->winDef[0].name, "Good");

    files.script("NoneReadable", "Missing\nOneClip\n");
    const auto texts = files.reader().loadScript("NoneReadable");
    ASSERT_NE(texts, nullptr);  // the weather page still shows its name and description
    EXPECT_EQ(texts->name, "Test Wind");
    EXPECT_EQ(texts->description.size(), 2u);
    EXPECT_TRUE(texts->winDef.empty());
}

// A curve that cannot be read is dropped from its block and the rest moves up. Flat is the sixth
// line but ends at index 0, and the index of a mask decides its axis.
TEST(WindReader, CurvesThatCannotBeReadAreLeftOut) {
    WindFiles files;
    files.flat();
    files.write("Short", "0\n0 1\n1 2 3\n");    // more values than positions
    files.write("Open", "0\n0 0.5\n1 1\n");     // the last position is not 1
    files.write("Kind", "2\n0 1\n1 1\n");       // an unknown type
    files.write("Empty", "1\nnothing here\n");  // a compound without bases
    files.definition("Source",
                     ">windMask\nShort 0 1 1\nOpen 0 1 1\nKind 0 1 1\nEmpty 0 1 1\nMissing 0 1 1\n"
                     "Flat 0 1 1\n<windMask\n");
    files.script("Test", "Source\n");
    const auto script = files.reader().loadScript("Test");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->winDef.size(), 1u);
    ASSERT_EQ(script->winDef[0].winMask.size(), 1u);
    EXPECT_EQ(script->winDef[0].winMask[0].name, "Flat");
}

// The line has to bring its own line break, or the copies would join into a single long line.
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

/// A table of `points` positions from 0 to 1 and as many values.
std::string bigTable(int points) {
    std::string positions, values;
    for (int i = 0; i < points; ++i) {
        // The last position is written as exactly 1, since i / points would stop at 0.9998 for
        // 5000 points. A table not ending at 1 is merely left out, so the script would still load
        // and the size limit would go untested.
        positions += (i == points - 1 ? std::string("1") : std::to_string(static_cast<double>(i) / points)) + " ";
        values += "1 ";
    }
    return "0\n" + positions + "\n" + values + "\n";
}

/// Gust names C1, C1 names C2 ... and C<depth> is a table.
std::vector<std::pair<std::string, std::string>> chainOf(int depth) {
    // Gust itself counts as a level, so the chain is depth + 1 curves long: chainOf(7) gives eight
    // and chainOf(10) eleven. With a depth of 1 the loop adds nothing and Gust names the table
    // directly.
    std::vector<std::pair<std::string, std::string>> files{{"Gust", "1\nC1 1 1 0 0\n"}};
    for (int i = 1; i < depth; ++i)
        files.emplace_back("C" + std::to_string(i), "1\nC" + std::to_string(i + 1) + " 1 1 0 0\n");
    files.emplace_back("C" + std::to_string(depth), "0\n0 1\n1 1\n");
    return files;
}

// The gust block is left open at the end. Whatever is appended must supply the curve lines and the
// closing <windGen.
const std::string kSourceHead = ">rotation 0 0 0\n>position 0 0 0\n>windGen 1\n";

// Unlike the faults above, which drop one curve or definition, each of these makes loadScript
// return null for the whole script. The log text is checked as well, so a row cannot pass by
// failing for a different reason.
TEST(WindReader, MalformedFilesRefuseTheWholeScript) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* what;
        Files files;  ///< written over a good script: Test.sc lists Source, whose gusts are Flat and Gust
        const char* logged;
    } rows[] = {
        {"missing script", {{"Test.sc", "// nothing but a comment\n"}}, "no wind script Test.sc"},
        {"garbage script", {{"Test.sc", "\x01\x02 garbage\n>>>\n\xff\xfe\n"}}, "layout"},
        {"empty line before >name",
         {{"Test.sc", ">script\n\n>name X\n>desc\nd\n<desc\n>windef\nSource\n<windef\n"}},
         "layout"},
        {"no line between >windef and <windef",
         {{"Test.sc", ">script\n>name X\n>desc\nd\n<desc\n>windef\n<windef\n"}},
         "layout"},
        {"no rotation", {{"Source.df", ">position 0 0 0\n>windGen 1\nFlat 0 1 1\n<windGen\n"}}, "no >rotation"},
        {"no position", {{"Source.df", ">rotation 0 0 0\n>windGen 1\nFlat 0 1 1\n<windGen\n"}}, "no >position"},
        {"gust without speed",
         {{"Source.df", ">rotation\n>position\n>windGen\nFlat 0 1 1\n<windGen\n"}},
         "no >windGen speed"},
        {"bend without numbers",
         {{"Source.df", kSourceHead + "Flat 0 1 1\n<windGen\n>windHor\nFlat 0 1 1\n<windHor\n"}},
         "no >windHor"},
        {"distance without scale",
         {{"Source.df", kSourceHead + "Flat 0 1 1\n<windGen\n>windDist\nFlat 0 1 1\n<windDist\n"}},
         "no >windDist"},
        {"table of two lines", {{"Gust", "0\n0 1\n"}}, "a table curve needs"},
        {"base line of separators only", {{"Gust", "1\nFlat , ,\n"}}, "a base line without numbers"},
        {"compound naming itself", {{"Gust", "1\nFlat 1 1 0 0\nGust 1 1 0 0\n"}}, "names itself"},
        {"compounds naming each other",
         {{"Gust", "1\nOther 1 1 0 0\n"}, {"Other", "1\nGust 1 1 0 0\n"}},
         "names itself"},
        {"chain too deep", chainOf(10), "nested deeper"},
        {"duration 0", {{"Source.df", kSourceHead + "Flat 0 1 0\n<windGen\n"}}, "duration"},
        {"negative duration", {{"Source.df", kSourceHead + "Flat 0 1 -2\n<windGen\n"}}, "duration"},
        {"compound of no length", {{"Gust", "1\nFlat 1 0 0 0\n"}}, "duration"},
        {"huge table", {{"Gust", bigTable(5000)}}, "table points"},
        {"too many sources",
         {{"Test.sc", ">script\n>name X\n>desc\nd\n<desc\n>windef\n" + repeated("Source\n", 33) + "<windef\n"}},
         "sources"},
        {"too many curves in a block",
         {{"Source.df", kSourceHead + repeated("Flat 0 1 1\n", 33) + "<windGen\n"}},
         "curve block"},
        {"too many bases", {{"Gust", "1\n" + repeated("Flat 1 1 0 0\n", 65)}}, "base curves"},
        {"huge file",
         {{"Gust", "0\n0 1\n1 1\n" + repeated("// padding padding padding padding\n", 8000)}},
         "larger than"},
    };
    for (const Row& row : rows) {
        WindFiles files;
        files.flat();
        files.write("Gust", "0\n0 0.5 1\n0 1 0\n");
        files.write("Source.df", kSourceHead + "Flat 0 1 1\nGust 1 1 10\n<windGen\n");
        files.script("Test", "Source\n");
        // The unchanged files must load first. This proves that the null result further down comes
        // from the files of the row and not from a mistake in the common setup.
        ASSERT_NE(files.reader().loadScript("Test"), nullptr) << "the good script behind " << row.what;
        for (const auto& [name, text] : row.files) files.write(name, text);
        // The capture starts after the good load and just before the bad one, so the expected text
        // has to come from the refusal itself.
        pf::LogCapture log;
        EXPECT_EQ(files.reader().loadScript("Test"), nullptr) << row.what;
        EXPECT_TRUE(log.contains(row.logged)) << row.what;
    }
}

// This is the accepted side of the depth limit, where the table above holds the refused side. The
// sizes are checked too, because a script whose curve or definition was dropped would still be
// non-null.
TEST(WindReader, AChainAsDeepAsAllowedLoads) {
    WindFiles files;
    files.flat();
    for (const auto& [name, text] : chainOf(7)) files.write(name, text);  // Gust and C1..C7: eight curves deep
    files.write("Source.df", kSourceHead + "Gust 0 1 1\n<windGen\n");
    files.script("Test", "Source\n");
    const auto script = files.reader().loadScript("Test");
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->winDef.size(), 1u);
    ASSERT_EQ(script->winDef[0].winGen.size(), 1u);
    EXPECT_EQ(script->winDef[0].winGen[0].type, WindCurve::COMPOUND_CURVE);
}

}  // namespace
}  // namespace rcsim
