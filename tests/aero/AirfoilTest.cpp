/*
 * Checks how an angle of attack becomes a lift or drag coefficient, first through the static
 * built-in tables, then through the tables an airfoil object carries. The compute calls take
 * signed angles and use the built-in tables or the custom ones, depending on which index
 * readAirfoils left; the V4 calls read the custom tables directly. The later tests write small
 * text files and look up angles whose results differ between the file's tables and the defaults,
 * so a number shows which table is in use. They also cover the fallbacks for bad input and the
 * sharing of tables between airfoils.
 */
#include "aero/Airfoil.h"

#include "platform/io/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace rcsim {
namespace {

// Absolute tolerance, wide enough for float rounding and for expected values written to six
// decimals, such as 0.215556 for 0.11 + 0.19 * 5 / 9.
constexpr float kTol = 1e-5f;

struct BuiltInCase {
    int type;
    float angle;
    float lift;
    float drag;
};

// This lookup knows no sign and no fold: it clamps to 0..90, so signed angles must be folded
// before they reach it.
TEST(AirfoilTest, BuiltInTablesInterpolateAndClampTo90Degrees) {
    const BuiltInCase cases[] = {
        {0, 0.0f, 0.0f, 0.0f},       {0, 7.5f, 0.645f, 0.015f},  // halfway 5..10: 0.49 + 0.31 / 2; drag 0.02 * 0.75
        {0, 16.0f, 0.7f, 0.215556f},                             // on a breakpoint; drag 0.11 + 0.19 * 5 / 9
        {0, 90.0f, 0.0f, 1.81f},                                 // lift ends at 0, drag at its last value
        {0, 95.0f, 0.0f, 1.81f},                                 // clamped to 90
        {0, -5.0f, 0.0f, 0.0f},                                  // clamped to 0
        {1, 13.0f, 0.865f, 0.08f},                               // (1.1 + 0.63) / 2; drag 0.01 + 0.14 / 2
        {1, 90.0f, 0.0f, 1.85f},     {2, 12.0f, 1.05f, 0.04f},   // 1 + 0.1 / 2
        {2, 90.0f, 0.0f, 1.9f},      {-1, 10.0f, 0.8f, 0.02f},   // a type below 0 counts as NACA-0009
        {7, 10.0f, 0.8f, 0.02f},                                 // and so does an unknown one
    };
    for (const BuiltInCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " angle " + std::to_string(c.angle));
        EXPECT_NEAR(Airfoil::getLiftCoefV3(c.angle, c.type), c.lift, kTol);
        EXPECT_NEAR(Airfoil::getDragCoefV3(c.angle, c.type), c.drag, kTol);
    }
}

struct FoldCase {
    const char* airfoil;
    float alfa;
    float lift;
    float drag;
};

// The table is read at the size of the folded angle, but lift takes its sign from the angle before
// folding: 170 becomes -10, reads 0.8 and stays positive. Drag ignores the sign.
TEST(AirfoilTest, SignedAnglesFoldAboutNinetyAndLiftFollowsTheSign) {
    const FoldCase cases[] = {
        {"NACA-0009", 100.0f, 0.35f, 1.8f},                                        // folded to -80: 0.35, sign of +100
        {"NACA-0009", -100.0f, -0.35f, 1.8f}, {"NACA-0009", 170.0f, 0.8f, 0.02f},  // folded to -10
        {"NACA-0009", -170.0f, -0.8f, 0.02f}, {"NACA-0009", 180.0f, 0.0f, 0.0f},   // wraps onto 0 from both sides
        {"NACA-0009", -180.0f, 0.0f, 0.0f},   {"NACA-0012", -13.0f, -0.865f, 0.08f}, {"NACA-0015", 12.0f, 1.05f, 0.04f},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(std::string(c.airfoil) + " " + std::to_string(c.alfa));
        Airfoil airfoil;
        airfoil.readAirfoils("", "", c.airfoil);
        EXPECT_NEAR(airfoil.computeLiftCoef(c.alfa), c.lift, kTol);
        EXPECT_NEAR(airfoil.computeDragCoef(c.alfa), c.drag, kTol);
    }
}

// Steps of 2.5 are exact in a float, so the loop does reach 180 and the wrap onto 0 is compared
// too. Both signs must agree to within float rounding, tighter than kTol.
TEST(AirfoilTest, BuiltInLiftIsOddAndDragEvenOverTheWholeTurn) {
    for (int type = 0; type < 3; ++type) {
        Airfoil airfoil;
        airfoil.readAirfoils("", "", type == 0 ? "NACA-0009" : type == 1 ? "NACA-0012" : "NACA-0015");
        // Guards the loop below: a name that fell back to another airfoil would pass the symmetry
        // checks just as well.
        ASSERT_EQ(airfoil.getAirfoilIndex(), type);
        for (float a = 0.0f; a <= 180.0f; a += 2.5f) {
            SCOPED_TRACE("type " + std::to_string(type) + " angle " + std::to_string(a));
            EXPECT_FLOAT_EQ(airfoil.computeLiftCoef(-a), -airfoil.computeLiftCoef(a));
            EXPECT_FLOAT_EQ(airfoil.computeDragCoef(-a), airfoil.computeDragCoef(a));
        }
    }
}

// A fresh airfoil already carries usable custom tables, which is what a refused or absent pair in
// a file leaves in place. The mirror means 135 degrees reads as 45, hence 1.1.
TEST(AirfoilTest, DefaultCustomTablesAreNaca0009MirroredAbout90Degrees) {
    const Airfoil airfoil;
    EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kNaca0009);
    EXPECT_NEAR(airfoil.getLiftCoefV4(-10.0f), -0.8f, kTol);
    EXPECT_NEAR(airfoil.getDragCoefV4(-10.0f), 0.02f, kTol);
    EXPECT_EQ(airfoil.getDragCoefV4(190.0f), 0.0f);           // positive drag angles are not clamped
    EXPECT_NEAR(airfoil.getDragCoefV4(-200.0f), 0.0f, kTol);  // negative ones are, to 180
    EXPECT_NEAR(airfoil.getLiftCoefV4(135.0f), 1.1f, kTol);
    for (float a = 0.0f; a <= 90.0f; a += 0.5f) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(airfoil.getLiftCoefV4(180.0f - a), airfoil.getLiftCoefV4(a), kTol);
        EXPECT_NEAR(airfoil.getDragCoefV4(180.0f - a), airfoil.getDragCoefV4(a), kTol);
        EXPECT_NEAR(airfoil.getLiftCoefV4(a), Airfoil::getLiftCoefV3(a, 0), kTol);
    }
}

// Between breakpoints the result is linear: 15 lies halfway from 10 to 20, so 2 + (4 - 2) / 2 = 3.
// Beyond the last breakpoint, for NaN and for empty tables it is 0, while below the first it holds
// the first value.
TEST(AirfoilTest, InterpolationEndsAndNonFiniteAngles) {
    const std::vector<float> angles{0.0f, 10.0f, 20.0f};
    const std::vector<float> values{1.0f, 2.0f, 4.0f};
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, 15.0f), 3.0f);
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, 10.0f), 2.0f);
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, 20.0f), 4.0f);  // the last breakpoint itself
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, 20.5f), 0.0f);  // beyond it
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, -3.0f), 1.0f);  // below the first: never index -1
    EXPECT_FLOAT_EQ(Airfoil::interpolate(angles, values, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(Airfoil::interpolate({}, {}, 5.0f), 0.0f);
    const Airfoil airfoil;
    EXPECT_EQ(airfoil.computeLiftCoef(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(airfoil.getLiftCoefV4(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(airfoil.getDragCoefV4(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// checkTable returns the reason for a refusal, and an empty text means sound. A sound pair has
// equally many angles and values, at least two of each, finite angles that do not descend, and
// values within a limit.
TEST(AirfoilTest, TableCheckRefusesUnsoundPairs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Airfoil::Table table;
        bool sound;
    } cases[] = {
        {{{0, 10}, {0, 1}}, true},
        {{{0, 10, 10, 20}, {0, 1, 2, 3}}, true},  // a repeated breakpoint is a step, no zero division
        {{{0, 10, 20}, {0, 1}}, false},
        {{{0}, {0}}, false},
        {{{}, {}}, false},
        {{{0, 20, 10}, {0, 1, 2}}, false},
        {{{0, nan}, {0, 1}}, false},
        {{{0, 10}, {0, 2e7f}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Airfoil::checkTable(c.table).empty(), c.sound) << Airfoil::checkTable(c.table);
    }
}

// The first argument is the line number, used in the log message, and the element number there
// counts from 1. A line of spaces gives an empty list, which is a success and differs from the
// failed result of a bad element. 1e39 fails because it exceeds the float range.
TEST(AirfoilTest, LoadNumbersSplitsAtSpacesOnly) {
    pf::LogCapture log;
    EXPECT_EQ(Airfoil::loadNumbers(1, "0 5  10"), (std::vector<float>{0.0f, 5.0f, 10.0f}));
    EXPECT_EQ(Airfoil::loadNumbers(1, "  -1.5 1e2 "), (std::vector<float>{-1.5f, 100.0f}));
    EXPECT_EQ(Airfoil::loadNumbers(1, "   "), std::vector<float>{});
    EXPECT_FALSE(Airfoil::loadNumbers(4, "1\t2"));  // a tab does not separate
    EXPECT_TRUE(log.contains("Airfoil: line 4 incorrect element, number=1"));
    EXPECT_FALSE(Airfoil::loadNumbers(1, "0 5 x 7"));
    EXPECT_TRUE(log.contains("Airfoil: line 1 incorrect element, number=3"));
    EXPECT_FALSE(Airfoil::loadNumbers(2, "0 nan"));
    EXPECT_FALSE(Airfoil::loadNumbers(2, "0 1e39"));
    EXPECT_FALSE(Airfoil::loadNumbers(2, "0,5"));
    std::string many;
    // The loop includes kMaxPoints itself, so the line holds one number more than allowed.
    for (std::size_t i = 0; i <= Airfoil::kMaxPoints; ++i) many += std::to_string(i) + " ";
    EXPECT_FALSE(Airfoil::loadNumbers(3, many));
    EXPECT_TRUE(log.contains("Airfoil: line 3 holds more than"));
}

// Each test gets its own folder and log capture, so the message counts start at zero.
class AirfoilFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    pf::LogCapture log;

    /// Writes model/<name>.txt and reads it into a fresh airfoil.
    Airfoil read(std::string_view name, std::string_view content) {
        dir.write("model/" + std::string(name) + ".txt", content);
        return load(name);
    }
    // Reads without writing first, for files that are absent or that another airfoil has already
    // read.
    Airfoil load(std::string_view name) {
        Airfoil airfoil;
        // The folder is passed with its trailing slash and the name without an extension;
        // readAirfoils adds .txt itself.
        airfoil.readAirfoils(dir.path().string() + "/", "model", name);
        return airfoil;
    }
};

// Table lines come in pairs of angles and values, in the order positive lift, positive drag,
// negative lift, negative drag. Comment lines, the empty line and the short ab line take no place
// in that order, and the line after the eighth table line is ignored.
constexpr const char* kFullFile =
    "// lift, positive angles\n"
    "0 90 180\n"
    "0 2 0\n"
    "\n"
    "ab\n"
    "0 180\n"
    "0.5 0.5\n"
    "// negative side\n"
    "0 -10 -20\n"
    "0 -0.5 -0.9\n"
    "0 -10 -20\n"
    "0.1 0.2 0.3\n"
    "9 9 9\n";

// Lift rises from 0 to 2 over 90 degrees, so 45 gives 1. At -15, halfway between -10 and -20, lift
// is (-0.5 - 0.9) / 2 = -0.7 and drag (0.2 + 0.3) / 2 = 0.25. The compute calls must agree, as a
// custom index sends them to the same tables.
TEST_F(AirfoilFileTest, CustomFileRoundTrip) {
    const Airfoil airfoil = read("wing1", kFullFile);
    EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kCustom);
    EXPECT_NEAR(airfoil.getLiftCoefV4(45.0f), 1.0f, kTol);
    EXPECT_NEAR(airfoil.getDragCoefV4(90.0f), 0.5f, kTol);
    // The negative side gives back exactly what the file says at the negative angle.
    EXPECT_NEAR(airfoil.getLiftCoefV4(-15.0f), -0.7f, kTol);
    EXPECT_NEAR(airfoil.computeLiftCoef(-15.0f), -0.7f, kTol);
    EXPECT_NEAR(airfoil.getDragCoefV4(-15.0f), 0.25f, kTol);
    EXPECT_NEAR(airfoil.computeDragCoef(-10.0f), 0.2f, kTol);
    EXPECT_TRUE(log.contains(" read airfoil lines.length=13"));
    EXPECT_TRUE(log.contains("2SimWing: readAirfoil data ended liftDataPos[0]=0"));
}

TEST_F(AirfoilFileTest, FourTableLinesReplaceOnlyThePositiveSide) {
    const Airfoil airfoil = read("half", "0 90 180\n0 2 0\n0 180\n0.5 0.5\n");
    EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kCustom);
    EXPECT_NEAR(airfoil.getLiftCoefV4(45.0f), 1.0f, kTol);
    EXPECT_NEAR(airfoil.getLiftCoefV4(-10.0f), -0.8f, kTol);  // default negative side
    EXPECT_NEAR(airfoil.getDragCoefV4(-10.0f), 0.02f, kTol);
}

// A file without content counts as a failed read and gives NACA-0012, unlike a file of
// blank-filled lines, which stays custom with default tables.
TEST_F(AirfoilFileTest, MissingOrEmptyFileUsesNaca0012AndLogsOnce) {
    const Airfoil missing = load("nothere");
    const Airfoil missingToo = load("nothere");
    EXPECT_EQ(missing.getAirfoilIndex(), Airfoil::kNaca0012);
    EXPECT_EQ(missingToo.getAirfoilIndex(), Airfoil::kNaca0012);
    EXPECT_NEAR(missing.computeLiftCoef(13.0f), 0.865f, kTol);
    // Two airfoils asked for the same absent file, yet it is reported once.
    EXPECT_EQ(log.count(" read airfoil failed: path=model name=nothere.txt"), 1);

    const Airfoil empty = read("empty", "");
    EXPECT_EQ(empty.getAirfoilIndex(), Airfoil::kNaca0012);
    EXPECT_EQ(log.count(" read airfoil failed: path=model name=empty.txt"), 1);
}

// The bad line still takes its place in the order; otherwise 0 180 would be read as lift instead
// of drag angles.
TEST_F(AirfoilFileTest, GarbageLineKeepsThatPairsDefaultAndInstallsTheOthers) {
    const Airfoil airfoil = read("bad", "0 90 xx\n0 2 0\n0 180\n0.5 0.5\n");
    EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kCustom);
    EXPECT_TRUE(log.contains("Airfoil: line 1 incorrect element, number=3"));
    EXPECT_NEAR(airfoil.getLiftCoefV4(10.0f), 0.8f, kTol);  // default lift
    EXPECT_NEAR(airfoil.getDragCoefV4(90.0f), 0.5f, kTol);  // the file's drag
}

// These lines parse, but the pair they form fails the table check: unequal lengths, a single
// point, descending angles, a value too large, or no points at all. The index is custom all the
// same, with the default lift kept over both halves of the turn.
TEST_F(AirfoilFileTest, UnsoundPairsAreRefusedAtInstall) {
    const struct {
        const char* name;
        const char* content;
    } cases[] = {
        {"short", "0 90 180\n0 2\n"},   {"onepoint", "0.0\n1.0\n"}, {"descending", "0 90 45\n0 1 2\n"},
        {"enormous", "0 90\n0 3e30\n"}, {"blank", "   \n   \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture spans all cases, so it is emptied to count this case's refusal alone.
        log.clear();
        const Airfoil airfoil = read(c.name, c.content);
        EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kCustom);
        EXPECT_EQ(log.count("positive lift table refused"), 1);
        EXPECT_NEAR(airfoil.getLiftCoefV4(10.0f), 0.8f, kTol);
        EXPECT_NEAR(airfoil.getLiftCoefV4(135.0f), 1.1f, kTol);
    }
}

TEST_F(AirfoilFileTest, HugeLinesAndFilesAreBounded) {
    std::string line;
    // The same line serves as angles and values, so an accepted table would give 10 at 10 degrees;
    // 0.8 shows the default stayed.
    for (int i = 0; i < 300; ++i) line += std::to_string(i) + " ";
    const Airfoil manyPoints = read("many", line + "\n" + line + "\n");
    EXPECT_EQ(manyPoints.getAirfoilIndex(), Airfoil::kCustom);
    EXPECT_NEAR(manyPoints.getLiftCoefV4(10.0f), 0.8f, kTol);

    // One byte over the limit, and the result is the same fallback as for an absent file.
    const Airfoil huge = read("huge", std::string(Airfoil::kMaxFileBytes + 1, '1'));
    EXPECT_EQ(huge.getAirfoilIndex(), Airfoil::kNaca0012);
    EXPECT_TRUE(log.contains("huge.txt is larger than"));
}

TEST_F(AirfoilFileTest, NamesThatLeaveTheModelFolderAreRefused) {
    // The file lies one folder above model and holds sound tables: installed, they would give 1.0
    // at 45 degrees, where the default gives 1.1.
    dir.write("secret.txt", kFullFile);
    const Airfoil airfoil = load("../secret");
    EXPECT_EQ(airfoil.getAirfoilIndex(), Airfoil::kNaca0012);
    EXPECT_NEAR(airfoil.getLiftCoefV4(45.0f), 1.1f, kTol);  // nothing of the file installed
    EXPECT_EQ(log.count("../secret.txt"), 1);
}

// Tables belong to the file, not to the airfoil: equal addresses show that two airfoils share one
// copy, and two read messages for three loads show the second load reused it. The default tables
// must stay untouched by either file.
TEST_F(AirfoilFileTest, EachPartKeepsItsOwnFilesTables) {
    const Airfoil first = read("first", "0 90 180\n0 2 0\n");
    const Airfoil sameFile = load("first");
    const Airfoil second = read("second", "0 90 180\n0 4 0\n");
    EXPECT_EQ(&first.customTables(), &sameFile.customTables());  // read once, shared
    EXPECT_EQ(log.count(" read airfoil lines.length="), 2);
    EXPECT_NEAR(first.getLiftCoefV4(45.0f), 1.0f, kTol);  // the second file did not replace it
    EXPECT_NEAR(second.getLiftCoefV4(45.0f), 2.0f, kTol);
    const Airfoil untouched;
    EXPECT_NEAR(untouched.getLiftCoefV4(45.0f), 1.1f, kTol);
}

// The inner scope matters: it destroys the only airfoil holding the tables before the file
// changes. The new content peaks at 6, so 45 degrees gives 3, where reused tables would still give
// 1.
TEST_F(AirfoilFileTest, FileIsReadAgainOnceNoPartHoldsIt) {
    {
        const Airfoil old = read("again", "0 90 180\n0 2 0\n");
        EXPECT_NEAR(old.getLiftCoefV4(45.0f), 1.0f, kTol);
    }
    const Airfoil fresh = read("again", "0 90 180\n0 6 0\n");
    EXPECT_NEAR(fresh.getLiftCoefV4(45.0f), 3.0f, kTol);
}

}  // namespace
}  // namespace rcsim
