// The wind field: the sum of its sources, their bends, masks and placement,
// the user's direction and strength, loading and advancing, and the shipped
// wind settings with their generator.

#include "aero/Wind.h"

#include "support/SourceTree.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace rcsim {
namespace {

namespace fs = std::filesystem;

// Radians per degree. windRotVec is in radians, whereas windDir, winVerDeg and winHorDeg are in
// degrees, so just the first of them is set with this factor.
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
// Room for float rounding in the turns: the cosine of 90 degrees does not come out as exactly 0.
// Tests that demand true stillness pass a tolerance of 0 instead.
constexpr float kTolerance = 1e-4f;

/// A table curve of one period of `duration`.
WindCurve curve(std::vector<float> positions, std::vector<float> values, float duration, float amplitude = 1) {
    // Speed, levels, distance and type keep the defaults of WindCurve. The tests depend on these
    // making a repeating table that neither scrolls nor has a trend.
    WindCurve c;
    c.ind1 = std::move(positions);
    c.dat1 = std::move(values);
    c.duration = duration;
    c.amplitude = amplitude;
    return c;
}
WindCurve constant(float value) {
    // The table is 1 throughout and the amplitude carries the value, so the result is the same at
    // every position, inside the period and in its repeats.
    return curve({0, 1}, {1, 1}, 100, value);
}

/// A source blowing `speed` along its x axis everywhere.
WindDef uniform(float speed) {
    // The speed is multiplied by the sum of the gust curves. With a single gust of constant 1 the
    // source blows at exactly the given speed, which keeps the expected vectors easy to work out.
    WindDef def;
    def.winGenSpeed = speed;
    def.winGen = {constant(1)};
    return def;
}

/// A wind field whose script holds these sources.
std::unique_ptr<Wind> fieldOf(std::vector<WindDef> sources) {
    // The script is put in place by hand, without reader or files. The load flag is not raised, so
    // a later calcWind advances these sources instead of replacing them.
    auto wind = std::make_unique<Wind>();
    wind->ws = std::make_unique<WindScript>();
    wind->ws->winDef = std::move(sources);
    return wind;
}

void expectNear(const pf::Vec3& actual, const pf::Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Wind, NoScriptOrNoSourceGivesNoWind) {
    Wind none;
    expectNear(none.getWindVect({1, 2, 3}), {0, 0, 0}, 0);
    auto empty = fieldOf({});
    expectNear(empty->getWindVect({1, 2, 3}), {0, 0, 0}, 0);
    // Two of these sources are used together, and with a bend that is fully set up, to show that
    // the speed alone decides whether a source counts.
    WindDef still = uniform(0);  // its curves would blow, but a source of speed 0 is left out
    still.winVer = {constant(1)};
    still.winVerClip = 1;
    still.winVerDeg = 90;
    auto calm = fieldOf({still, still});
    expectNear(calm->getWindVect({1, 2, 3}), {0, 0, 0}, 0);
}

TEST(Wind, SourcesAddUpAndThoseOfSpeedZeroAreSkipped) {
    auto wind = fieldOf({uniform(3), uniform(0), uniform(1.5f)});
    expectNear(wind->getWindVect({0, 0, 0}), {4.5f, 0, 0});
    expectNear(wind->getWindVect({-500, 40, 1e4f}), {4.5f, 0, 0});  // uniform everywhere
}

TEST(Wind, NonFinitePositionsGiveNoWind) {
    auto wind = fieldOf({uniform(3)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each axis gets a bad value once, and infinity appears with both signs. The tolerance of 0
    // also catches a NaN in the result, because no comparison with NaN succeeds.
    for (const pf::Vec3& p : {pf::Vec3(nan, 0, 0), pf::Vec3(0, nan, 0), pf::Vec3(0, 0, inf), pf::Vec3(-inf, 0, 0)})
        expectNear(wind->getWindVect(p), {0, 0, 0}, 0);
}

TEST(Wind, StrengthScalesEverySource) {
    WindDef bent = uniform(2);
    // Half of the clip gives half of the largest angle: 0.5 / 1 * 60 = 30 degrees. The source of
    // speed 2 therefore adds about 1.73 along x and 1 upwards to the 3 of the uniform one.
    bent.winVer = {constant(0.5f)};
    bent.winVerClip = 1;
    bent.winVerDeg = 60;  // 30 degrees up
    auto wind = fieldOf({uniform(3), bent});
    const pf::Vec3 one = wind->getWindVect({5, 1, 2});
    expectNear(one, {3 + 2 * std::cos(30 * kDeg), 2 * std::sin(30 * kDeg), 0});
    wind->windCoef = 2;
    // Doubling the strength doubles the vector without changing its direction, so the factor must
    // act on the speed and not on the bend angle.
    expectNear(wind->getWindVect({5, 1, 2}), one * 2.0f);
    wind->windCoef = 0;
    expectNear(wind->getWindVect({5, 1, 2}), {0, 0, 0}, 0);
}

TEST(Wind, BendBeyondItsClipGivesExactlyTheLargestAngle) {
    struct Row {
        float value, clip, degrees, expectedUp;
    } rows[] = {
        {5, 1, 30, 30},     // far beyond the clip
        {1, 1, 30, 30},     // at the clip
        {0.5f, 1, 30, 15},  // half the clip: half the angle
        {-4, 2, 20, -20},   // beyond the clip downwards
        {5, 0, 30, 0},      // no clip: no bend
    };
    // The summed curve value is held within plus and minus the clip, divided by the clip and
    // multiplied by the degrees. For the fourth row, -4 is held at -2, and -2 / 2 * 20 gives -20
    // degrees.
    for (const Row& row : rows) {
        WindDef def = uniform(3);
        def.winVer = {constant(row.value)};
        def.winVerClip = row.clip;
        def.winVerDeg = row.degrees;
        auto wind = fieldOf({def});
        const float a = row.expectedUp * kDeg;
        expectNear(wind->getWindVect({0, 0, 0}), {3 * std::cos(a), 3 * std::sin(a), 0});
    }
    // Sideways: about the vertical, towards -z for a positive angle.
    WindDef side = uniform(3);
    // The value 9 is held at the clip of 3, so the full 90 degrees apply and the wind along x ends
    // up along -z.
    side.winHor = {constant(9)};
    side.winHorClip = 3;
    side.winHorDeg = 90;
    auto wind = fieldOf({side});
    expectNear(wind->getWindVect({0, 0, 0}), {0, 0, -3});
}

TEST(Wind, BendCurvesAreReadAtTheFieldXShiftedByTheDistanceCurves) {
    WindDef def = uniform(2);
    def.winVer = {curve({0, 0.5f, 1}, {0, 1, 0}, 100)};  // full bend at x = 50, none at 0 and 100
    def.winVerClip = 1;
    def.winVerDeg = 90;
    auto plain = fieldOf({def});
    expectNear(plain->getWindVect({0, 0, 0}), {2, 0, 0});
    expectNear(plain->getWindVect({50, 0, 0}), {0, 2, 0});
    // The distance curve gives 25 at any z, and 25 * 2 = 50 is added to x. The point x = 0 is then
    // read at 50, where the bend is full, and the wind points straight up.
    def.winDist = {constant(25)};  // the distance curve adds 25 × 2 to the bend position
    def.winDistScale = 2;
    auto shifted = fieldOf({def});
    expectNear(shifted->getWindVect({0, 0, 0}), {0, 2, 0});
}

TEST(Wind, MasksShapeTheSourceInItsOwnAxes) {
    WindDef def = uniform(4);
    def.windPos = pf::Vec3(10, 0, 0);
    // With a period of 20 the mask is above 0 just between 8 and 12, with its peak of 1 at 10.
    // Outside that band it blocks the source completely.
    const WindCurve column = curve({0, 0.4f, 0.5f, 0.6f, 1}, {0, 0, 1, 0, 0}, 20);  // 1 at the middle of 20 m
    // The index is the axis: 0 for x, 1 for y, 2 for z. The three values are multiplied, so a
    // single mask of 0 is enough to silence the source at that point.
    def.winMask = {column, constant(1), column};
    auto wind = fieldOf({def});
    expectNear(wind->getWindVect({20, 0, 10}), {4, 0, 0});  // local (10, 0, 10): both masks at their peak
    expectNear(wind->getWindVect({20, 0, 0}), {0, 0, 0});   // local z 0: the z mask is 0
    expectNear(wind->getWindVect({15, 0, 10}), {0, 0, 0});  // local x 5: the x mask is 0
    // The position of the source is subtracted first, giving local (30, 0, 30). Both 30s wrap to
    // 10 within the period of 20, which is the peak again.
    expectNear(wind->getWindVect({40, 0, 30}), {4, 0, 0});  // the masks repeat every 20 m
    def.winMask = {column};                                 // only an x mask: y and z count as 1
    auto xOnly = fieldOf({def});
    expectNear(xOnly->getWindVect({20, 0, 0}), {4, 0, 0});
}

// The wind leaves the source along its own x axis and is then turned by the placement: a turn
// about y sends it to -z, a turn about z sends it up. The query point is arbitrary because these
// sources are uniform.
TEST(Wind, SourcePlacementTurnsItsWind) {
    WindDef def = uniform(3);
    def.windRotVec = pf::Vec3(0, 90 * kDeg, 0);
    auto wind = fieldOf({def});
    expectNear(wind->getWindVect({1, 2, 3}), {0, 0, -3});
    def.windRotVec = pf::Vec3(0, 0, 90 * kDeg);
    auto up = fieldOf({def});
    expectNear(up->getWindVect({1, 2, 3}), {0, 3, 0});
}

TEST(Wind, DirectionTurnsTheWholeField) {
    auto uniformWind = fieldOf({uniform(3)});
    uniformWind->windDir = 90;
    expectNear(uniformWind->getWindVect({0, 0, 0}), {0, 0, -3});
    uniformWind->windDir = 180;
    expectNear(uniformWind->getWindVect({7, 0, 7}), {-3, 0, 0});

    // A field that varies in space: the result at q is R × (the unturned field at R × q).
    WindDef def = uniform(2);
    // Bend and masks all vary with position here, the bend running from -45 to 45 degrees over 40
    // units. A uniform field would hide a mistake in how the query point is turned, since every
    // point would answer alike.
    def.winVer = {curve({0, 0.5f, 1}, {-1, 1, -1}, 40)};
    def.winVerClip = 1;
    def.winVerDeg = 45;
    def.winMask = {curve({0, 0.5f, 1}, {0.2f, 1, 0.2f}, 30), constant(1), curve({0, 1}, {0.5f, 1}, 50)};
    auto turned = fieldOf({def});
    auto straight = fieldOf({def});
    turned->windDir = 90;
    // The same matrix turns both the query point and the resulting vector; neither step uses its
    // inverse. The expected value below applies it in exactly these two places.
    const pf::Mat4 r = Wind::rotXYZ(pf::Mat4(), pf::Vec3(0, 90 * kDeg, 0));
    for (const pf::Vec3& q : {pf::Vec3(3, 1, 8), pf::Vec3(-12, 4, 21), pf::Vec3(33, 0, -5)})
        expectNear(turned->getWindVect(q), r.transformDirection(straight->getWindVect(r.transformDirection(q))));
}

TEST(Wind, RotationTurnsAboutZFirstThenYThenX) {
    const pf::Mat4 zOnly = Wind::rotXYZ(pf::Mat4(), pf::Vec3(0, 0, 90 * kDeg));
    expectNear(zOnly.transformDirection({1, 0, 0}), {0, 1, 0});
    const pf::Mat4 yOnly = Wind::rotXYZ(pf::Mat4(), pf::Vec3(0, 90 * kDeg, 0));
    expectNear(yOnly.transformDirection({1, 0, 0}), {0, 0, -1});
    const pf::Mat4 xOnly = Wind::rotXYZ(pf::Mat4(), pf::Vec3(90 * kDeg, 0, 0));
    expectNear(xOnly.transformDirection({0, 1, 0}), {0, 0, 1});
    // z then y: x goes up to y, which the y turn leaves alone; then x turns y into z.
    const pf::Mat4 all = Wind::rotXYZ(pf::Mat4(), pf::Vec3(90 * kDeg, 90 * kDeg, 90 * kDeg));
    // The order shows in the result. Turning about x first, then y, then z would leave x alone,
    // send it to -z and keep it there, giving (0, 0, -1) instead.
    expectNear(all.transformDirection({1, 0, 0}), {0, 0, 1});
}

TEST(Wind, AdvancingScrollsGustsButNotMasks) {
    WindDef def = uniform(1);
    def.winGen = {curve({0, 1}, {0, 1}, 10, 1)};  // a ramp from 0 to 1 over 10 units
    def.winGen[0].speed = 2;
    def.winMask = {curve({0, 1}, {1, 1}, 10)};
    def.winMask[0].speed = 5;  // masks do not scroll, whatever their speed
    auto wind = fieldOf({def});
    // The gust moves by 1.5 * 2 = 3 units. On the ramp over 10 units that reads as 0.3, which is
    // the speed expected at the end, as the mask is 1 everywhere.
    wind->calcWind(1.5f);
    EXPECT_FLOAT_EQ(wind->ws->winDef[0].winGen[0].distance, 3);
    EXPECT_FLOAT_EQ(wind->ws->winDef[0].winMask[0].distance, 0);
    expectNear(wind->getWindVect({0, 0, 0}), {0.3f, 0, 0});
}

/// A resources root with one small script, "Breeze": 2 m/s along x.
class BreezeFiles {
public:
    // The gust line "Flat 0.5 1 10" has speed 0.5, so an advance by 2 moves it by 1. Its value is
    // constant, which lets the load test check the scrolling and the wind separately.
    BreezeFiles() {
        dir_.write("wind/Flat", "0\n0 1\n1 1\n");
        dir_.write("wind/Breeze.df", ">rotation 0 0 0\n>position 0 0 0\n>windGen 2\nFlat 0.5 1 10\n<windGen\n");
        dir_.write("wind/Breeze.sc", ">script\n>name Breeze\n>desc\nA breeze.\n<desc\n>windef\nBreeze\n<windef\n");
    }
    // This is the folder that contains "wind", not the wind folder itself. It is what
    // resourcesRoot expects.
    const fs::path& root() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

// Setting a name alone does nothing; the flag requests the load and calcWind carries it out,
// clears the flag and then advances. A failed load leaves no script at all, so the earlier wind
// does not go on blowing under a new name.
TEST(Wind, LoadFlagLoadsTheScriptOnTheNextAdvance) {
    BreezeFiles files;
    Wind wind;
    wind.resourcesRoot = files.root();
    wind.windScriptName = "Breeze";
    wind.calcWind(1);
    EXPECT_EQ(wind.ws, nullptr);  // not asked to load
    wind.loadFlag = 1;
    wind.calcWind(2);
    EXPECT_FLOAT_EQ(wind.loadFlag, 0);
    ASSERT_NE(wind.ws, nullptr);
    EXPECT_EQ(wind.ws->name, "Breeze");
    EXPECT_FLOAT_EQ(wind.ws->winDef[0].winGen[0].distance, 1);  // advanced after loading
    expectNear(wind.getWindVect({0, 0, 0}), {2, 0, 0});

    wind.windScriptName = "Missing";
    wind.loadFlag = 1;
    wind.calcWind(1);
    EXPECT_EQ(wind.ws, nullptr);  // the old script is gone, the new one missing: no wind
    expectNear(wind.getWindVect({0, 0, 0}), {0, 0, 0}, 0);
    wind.windScriptName.clear();
    wind.loadFlag = 1;
    wind.calcWind(1);
    EXPECT_EQ(wind.ws, nullptr);
}

// --- shipped settings ------------------------------------------------------------------------------

fs::path sourceDir() {
    return test::sourceRoot();
}

// The order is binding: the menu test compares entry i of this list with entry i of its own list
// of texts. A setting added here needs its text at the same place there.
const char* const kSettings[] = {"DeadCalm",   "GustyDay1",  "GustyDay2",  "GustyDay3", "GustyDay4",
                                 "WindyDay1",  "WindyDay2",  "WindyDay3",  "WindyDay4", "SummerDay1",
                                 "SummerDay2", "SummerDay3", "SummerDay4", "Constant1", "ConstantUp1"};

// The advance by 0 is there to trigger the load. No time passes, so the curves stay at the
// distances given in the files and each test starts from the same state.
std::unique_ptr<Wind> shipped(const char* setting) {
    auto wind = std::make_unique<Wind>();
    wind->resourcesRoot = sourceDir() / "resources";
    wind->windScriptName = setting;
    wind->loadFlag = 1;
    wind->calcWind(0);
    return wind;
}

/// The wind at a grid of points over the field, every 2 s for a minute.
std::vector<pf::Vec3> samples(Wind& wind) {
    // Sampling advances the wind it is given by a full minute, which a caller reusing that wind
    // has to allow for. There are 30 rounds over a grid of 13 by 13 points, 5070 vectors in all,
    // the first round taken before any advance.
    std::vector<pf::Vec3> out;
    for (int second = 0; second < 60; second += 2) {
        for (float x = -150; x <= 150; x += 25)
            for (float z = -150; z <= 150; z += 25) out.push_back(wind.getWindVect({x, 3, z}));
        wind.calcWind(2);
    }
    return out;
}

TEST(ShippedWind, EverySettingLoadsAndBlowsFinitely) {
    for (const char* setting : kSettings) {
        auto wind = shipped(setting);
        ASSERT_NE(wind->ws, nullptr) << setting;
        EXPECT_FALSE(wind->ws->name.empty()) << setting;
        EXPECT_FALSE(wind->ws->description.empty()) << setting;
        EXPECT_FALSE(wind->ws->winDef.empty()) << setting;
        for (const pf::Vec3& w : samples(*wind)) {
            // The vectors are checked for being finite first, and a failure ends the test there.
            // Magnitudes compared after that always come from real numbers.
            ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z)) << setting;
            EXPECT_LT(w.magnitude(), 25.0f) << setting;  // no gale
        }
    }
}

/// The wind at p from the script's current state, every turn taken afresh (the field's formula step by step).
pf::Vec3 freshWindAt(const Wind& wind, const pf::Vec3& p) {
    // An empty list sums to 0, so a source without distance or bend curves gets no shift and no
    // bend.
    auto sum = [](const std::vector<WindCurve>& curves, float x) {
        float total = 0;
        for (const WindCurve& c : curves) total += c.getValue(x);
        return total;
    };
    // A clip of 0 means no bend and also keeps the division away from 0. The result is in radians,
    // and the order of the operations matters: the comparison with the field is exact, so
    // regrouping the factors could change the last bit and fail.
    auto bend = [](float value, float clip, float degrees) {
        return clip > 0 ? std::fmax(-clip, std::fmin(clip, value)) / clip * std::numbers::pi_v<float> * degrees / 180.0f
                        : 0.0f;
    };
    // An axis without a mask counts as 1, not 0, so a source with few or no masks is not silenced.
    auto mask = [](const std::vector<WindCurve>& masks, std::size_t axis, float x) {
        return axis < masks.size() ? masks[axis].getValue(x) : 1.0f;
    };
    const pf::Mat4 direction = Wind::rotXYZ(pf::Mat4(), pf::Vec3(0, wind.windDir * wind.oneDeg, 0));
    const pf::Vec3 q = direction.transformDirection(p);
    pf::Vec3 total;
    for (const WindDef& def : wind.ws->winDef) {
        if (def.winGenSpeed == 0) continue;
        const pf::Mat4 placement = Wind::rotXYZ(pf::Mat4(), def.windRotVec);
        const pf::Vec3 local = placement.transformDirection(q - def.windPos);
        // The bend is looked up in field coordinates, after the turn by windDir but before the
        // placement of the source. The masks below use the local point instead.
        const float bendAt = sum(def.winDist, q.z) * def.winDistScale + q.x;
        const float up = bend(sum(def.winVer, bendAt), def.winVerClip, def.winVerDeg);
        const float side = bend(sum(def.winHor, bendAt), def.winHorClip, def.winHorDeg);
        const float masks =
            mask(def.winMask, 2, local.z) * mask(def.winMask, 1, local.y) * mask(def.winMask, 0, local.x);
        // The turn about z comes first and the one about y second, so the wind is raised by the
        // first angle and then swung sideways by the other.
        const pf::Mat4 bent = Wind::rotXYZ(pf::Mat4(), pf::Vec3(0, side, up));
        // Gusts are read at 0 for every point. They vary just by scrolling, so a gust reaches the
        // whole field at the same moment, and differences between places come from masks and
        // bends.
        const pf::Vec3 blow(wind.windCoef * masks * (sum(def.winGen, 0) * def.winGenSpeed), 0, 0);
        total = total + placement.transformDirection(bent.transformDirection(blow));
    }
    return direction.transformDirection(total);
}

void expectSameAsFresh(const Wind& wind, const pf::Vec3& p, const pf::Vec3& answer, const std::string& when) {
    const pf::Vec3 fresh = freshWindAt(wind, p);
    // The components must be equal without any tolerance. An answer computed from an outdated
    // angle or gust, even a slightly wrong one, would otherwise slip through.
    EXPECT_TRUE(answer.x == fresh.x && answer.y == fresh.y && answer.z == fresh.z)
        << when << " at (" << p.x << ", " << p.y << ", " << p.z << "): (" << answer.x << ", " << answer.y << ", "
        << answer.z << ") against (" << fresh.x << ", " << fresh.y << ", " << fresh.z << ")";
}

TEST(ShippedWind, AnswersEqualTheFreshFormulaAfterEveryAdvanceTurnAndScriptChange) {
    const pf::Vec3 points[] = {{0, 2, 0}, {37, 5, -80}, {-120, 3, 64}, {8.5f, 40, 133}, {-61, 1, -12}};
    auto wind = shipped("SummerDay3");
    wind->windDir = 30;
    wind->windCoef = 1.4f;
    std::vector<pf::Vec3> before;
    for (const pf::Vec3& p : points) before.push_back(wind->getWindVect(p));
    int changed = 0;
    for (int step = 0; step < 20; ++step) {
        wind->calcWind(0.75f);
        for (std::size_t i = 0; i < std::size(points); ++i) {
            const pf::Vec3 now = wind->getWindVect(points[i]);
            expectSameAsFresh(*wind, points[i], now, "step " + std::to_string(step));
            // This counts answers that differ from the previous step, out of 20 * 5 = 100. If the
            // gusts stood still, comparing with the fresh formula would not reveal a value kept
            // too long.
            if (now.x != before[i].x || now.y != before[i].y || now.z != before[i].z) ++changed;
            before[i] = now;
        }
    }
    EXPECT_GT(changed, 20);  // the gusts move, so an answer kept from an earlier time would show

    // No calcWind follows this change or the change of strength below, so the next query has to
    // take both into account by itself.
    wind->windDir = 200;  // a new direction between advances
    for (const pf::Vec3& p : points) expectSameAsFresh(*wind, p, wind->getWindVect(p), "turned");
    wind->windCoef = 0.3f;
    for (const pf::Vec3& p : points) expectSameAsFresh(*wind, p, wind->getWindVect(p), "weaker");

    auto gusty = shipped("GustyDay4");
    ASSERT_NE(gusty->ws, nullptr);
    // The script is swapped behind the back of the load flag, again without an advance. Anything
    // the field has prepared for the earlier sources must not be used for these.
    wind->ws = std::move(gusty->ws);  // a script set by hand
    for (const pf::Vec3& p : points) expectSameAsFresh(*wind, p, wind->getWindVect(p), "new script");
}

TEST(ShippedWind, DeadCalmIsStillEverywhere) {
    auto wind = shipped("DeadCalm");
    for (const pf::Vec3& w : samples(*wind)) expectNear(w, {0, 0, 0}, 0);
}

TEST(ShippedWind, SteadyWindIsConstantAndLevel) {
    auto wind = shipped("Constant1");
    const pf::Vec3 first = wind->getWindVect({0, 0, 0});
    // The first vector is the reference for all the others, so it has to be a real wind. Otherwise
    // a setting without any wind would pass as constant and level.
    EXPECT_GT(first.magnitude(), 1.0f);
    for (const pf::Vec3& w : samples(*wind)) {
        expectNear(w, first);
        EXPECT_NEAR(w.y, 0, kTolerance);
    }
}

TEST(ShippedWind, SteadyUpdraftRises) {
    auto wind = shipped("ConstantUp1");
    for (const pf::Vec3& w : samples(*wind)) {
        EXPECT_LT(w.y, -1.0f);  // the vector points where the air comes from: below, for rising air
        EXPECT_GT(std::abs(w.x), 1.0f);
    }
}

TEST(ShippedWind, GustyAndWindyDaysChangeOverTime) {
    for (const char* setting : {"GustyDay1", "GustyDay4", "WindyDay1", "WindyDay4", "SummerDay1"}) {
        auto wind = shipped(setting);
        // The lowest speed starts far above the 25 that the settings are held below, so the first
        // sample replaces it.
        float lowest = 1e9f, highest = 0;
        for (int step = 0; step < 120; ++step) {
            const float speed = wind->getWindVect({10, 5, 20}).magnitude();
            lowest = std::min(lowest, speed);
            highest = std::max(highest, speed);
            wind->calcWind(0.5f);
        }
        // The spread is measured against the highest speed: with a peak of 5 it has to exceed 1. A
        // setting that never blows fails as well, because 0 is not greater than 0.
        EXPECT_GT(highest - lowest, 0.2f * highest) << setting;
    }
}

TEST(ShippedWind, SummerDaysHaveRisingColumns) {
    for (const char* setting : {"SummerDay1", "SummerDay2", "SummerDay3", "SummerDay4"}) {
        auto wind = shipped(setting);
        int rising = 0, level = 0;
        // Rising air has a negative y, since the vector points to where the air comes from.
        // Samples below -0.5 count as rising and all others, sinking ones included, as level.
        for (const pf::Vec3& w : samples(*wind)) (w.y < -0.5f ? rising : level) += 1;
        EXPECT_GT(rising, 0) << setting;
        EXPECT_GT(level, rising) << setting;  // columns, not the whole field
    }
}

TEST(ShippedWind, ScriptNamesAreTheMenuTexts) {
    const char* const menu[] = {"No Wind",      "Gusty Day 1",  "Gusty Day 2",  "Gusty Day 3", "Gusty Day 4",
                                "Windy Day 1",  "Windy Day 2",  "Windy Day 3",  "Windy Day 4", "Summer Day 1",
                                "Summer Day 2", "Summer Day 3", "Summer Day 4", "Steady Wind", "Steady Updraft"};
    // The two lists are matched by index alone, so exchanging two entries in just one of them
    // fails here even though every setting still loads.
    for (std::size_t i = 0; i < std::size(kSettings); ++i) EXPECT_EQ(shipped(kSettings[i])->ws->name, menu[i]);
}

std::string bytesOf(const fs::path& file) {
    // Binary mode keeps line endings as they are on every platform, so the comparison covers each
    // byte. A file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedWind, TheCheckedInFilesAreWhatTheGeneratorWrites) {
    // The generator needs python3. On a machine without it the test is skipped, not failed, and
    // the output of this probe is thrown away.
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    test::TempDir out;
    // The single quotes keep paths with blanks together as one argument each in the shell.
    const std::string command =
        "python3 '" + (sourceDir() / "tools/generate-wind.py").string() + "' '" + out.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::set<std::string> written, checkedIn;
    for (const auto& entry : fs::directory_iterator(out / "wind")) written.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(sourceDir() / "resources/wind"))
        checkedIn.insert(entry.path().filename().string());
    // The names are compared before the contents, so a file left over in the resources or one
    // never checked in is noticed. Sets are used because a directory is listed in no fixed order.
    EXPECT_EQ(written, checkedIn);
    // A shipped file edited by hand fails here. Changes belong in the generator, whose output is
    // then checked in.
    for (const std::string& file : written)
        EXPECT_EQ(bytesOf(out / "wind" / file), bytesOf(sourceDir() / "resources/wind" / file)) << file;
}

}  // namespace
}  // namespace rcsim
