// Axis meter: which pad axis the user holds, its direction, travel and rest reading.

#include "radio/Meter1.h"

#include "core/Context.h"
#include "platform/input/EventQueue.h"
#include "radio/ControlerData.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using rcsim::Meter1;
namespace pf = rcsim::platform;

namespace {

constexpr float kFrame = 0.05f;  // two frames per 0.1 s sample

/// Twenty axes the test sets by hand.
struct Pad {
    std::array<float, Meter1::ctrNum> axes{};
    // The reader captures this Pad's address, so a Pad must stay where it was built: a copy's
    // meter would still read the axes of the original.
    Meter1 meter{[this](int i) { return axes[static_cast<std::size_t>(i)]; }};

    /// Runs frames for the given seconds; the seconds until the meter first reports an axis, or -1.
    float run(float seconds) {
        float t = 0;
        float found = -1;
        // Rounded, because a float quotient such as 2.9 / 0.05 can land just under 58 and
        // truncation would lose a frame.
        for (int f = 0; f < static_cast<int>(std::lround(seconds / kFrame)); ++f) {
            meter.update(kFrame);
            t += kFrame;
            // Relies on NOT_FOUND and TIME_OUT being negative, since axis 0 is a valid result.
            // Later frames still run but keep the first time.
            if (found < 0 && meter.check() >= 0) found = t;
        }
        return found;
    }
};

/// The hub's reading of a calibrated axis.
float hubReading(const Meter1& m, float axis) {
    const float d = axis - m.chanCenter;
    // Rest 0.1 and held -0.4 give d = -0.5, and -0.5 * 2 * -1 = 1: the direction makes the held
    // side positive whichever way the axis moved.
    return d * (d > 0 ? m.chanPosCoef : m.chanNegCoef) * m.chanDir;
}

}  // namespace

TEST(Meter1, AStickHeldSteadyForASecondIsFoundWithItsDirectionTravelAndCentre) {
    struct Row {
        int axis;
        float rest, held;
        float dir, coef;
    };
    // The coefficient is 1 / travel from rest: 0.8 gives 1.25, and 0.1 to -0.4 is a travel of 0.5,
    // which gives 2.
    const std::vector<Row> rows = {
        {0, 0, 0.8f, 1, 1.25f}, {0, 0, -0.8f, -1, 1.25f},
        {19, 0, 1, 1, 1},       {6, 0.1f, -0.4f, -1, 2},  // off-centre rest: travel is measured from it
        {4, -0.5f, 0.5f, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axis);
        Pad pad;
        // The rest values must be in place before init, which takes them as the reference; no
        // update runs between init and the held value.
        pad.axes[static_cast<std::size_t>(row.axis)] = row.rest;
        pad.axes[2] = 0.05f;  // a little noise elsewhere
        pad.meter.init(10, 0.1f);
        pad.axes[static_cast<std::size_t>(row.axis)] = row.held;
        const float foundAt = pad.run(2);
        EXPECT_GT(foundAt, 0.9f);  // ten samples make the one-second window
        EXPECT_LT(foundAt, 1.3f);
        EXPECT_EQ(pad.meter.check(), row.axis);
        EXPECT_EQ(pad.meter.chanInd, row.axis);
        EXPECT_EQ(pad.meter.chanName, "X" + std::to_string(row.axis + 1));
        EXPECT_EQ(pad.meter.chanDir, row.dir);
        EXPECT_NEAR(pad.meter.chanPosCoef, row.coef, 1e-5f);
        // Only one side was held, yet both coefficients get its value.
        EXPECT_NEAR(pad.meter.chanNegCoef, row.coef, 1e-5f);
        EXPECT_EQ(pad.meter.chanCenter, row.rest);
        EXPECT_NEAR(hubReading(pad.meter, row.held), 1, 1e-5f);  // full travel maps to 1
        EXPECT_NEAR(hubReading(pad.meter, row.rest), 0, 1e-6f);
    }
}

TEST(Meter1, SmallOrUnsteadyMovementIsNotTaken) {
    Pad small;
    small.meter.init(3, 0.1f);
    small.axes[1] = 0.15f;
    // 58 frames make 2.9 s, just inside the 3 s search limit, so the state is still NOT_FOUND
    // rather than TIME_OUT.
    EXPECT_LT(small.run(2.9f), 0);
    EXPECT_EQ(small.meter.check(), Meter1::NOT_FOUND);
    small.run(0.2f);  // the search time is up
    EXPECT_EQ(small.meter.check(), Meter1::TIME_OUT);
    EXPECT_FALSE(small.meter.ready);

    Pad wobbly;
    wobbly.meter.init(10, 0.1f);
    for (int s = 0; s < 30; ++s) {  // 0.5 and 0.7 on alternate samples for three seconds
        wobbly.axes[3] = s % 2 == 0 ? 0.5f : 0.7f;
        // Two frames are exactly one sample, so each pass of the loop feeds the meter a single
        // value.
        wobbly.run(0.1f);
    }
    EXPECT_EQ(wobbly.meter.check(), Meter1::NOT_FOUND);
    wobbly.axes[3] = 0.62f;  // settles: found once a whole second is steady
    // Timed from the moment of settling: the unsteady samples must leave the window first, so an
    // earlier find would mean they were ignored. The 5 s in total stay within the 10 s limit.
    const float foundAt = wobbly.run(2);
    EXPECT_GT(foundAt, 0.9f);
    EXPECT_LT(foundAt, 1.3f);
    EXPECT_EQ(wobbly.meter.chanInd, 3);
}

TEST(Meter1, OnEqualChangesTheLowerAxisWins) {
    Pad pad;
    pad.meter.init(10, 0.1f);
    // Both axes change before the first update, so the order of these two lines has no influence;
    // the opposite signs show that only the size of the change is compared.
    pad.axes[7] = -0.8f;
    pad.axes[3] = 0.8f;
    pad.run(2);
    EXPECT_EQ(pad.meter.check(), 3);
}

TEST(Meter1, AFoundAxisIsSkippedByTheNextSearch) {
    Pad pad;
    pad.meter.init(3, 0.1f);
    pad.axes[5] = 0.9f;
    pad.run(2);
    ASSERT_EQ(pad.meter.check(), 5);
    pad.meter.reset();
    // Four seconds outlast the 3 s limit, so the search ends in TIME_OUT instead of merely being
    // unfinished.
    EXPECT_LT(pad.run(4), 0);  // the same axis held again: nothing
    EXPECT_EQ(pad.meter.check(), Meter1::TIME_OUT);

    // Also clears the time-out, otherwise the search for the second stick could not begin.
    pad.meter.reset();
    pad.axes[5] = 0;
    pad.axes[8] = -0.7f;  // a second stick while the first is back at rest
    pad.run(2);
    EXPECT_EQ(pad.meter.check(), 8);
    EXPECT_EQ(pad.meter.chanDir, -1);
}

TEST(Meter1, StopEndsSamplingAndAStoppedMeterReportsNothingNew) {
    Pad pad;
    pad.meter.init(10, 0.1f);
    pad.run(0.5f);
    pad.meter.stop();
    const int samples = pad.meter.ind;
    pad.axes[0] = 0.9f;
    // Two seconds at 0.9 would be enough for a running meter to report axis 0.
    pad.run(2);
    EXPECT_EQ(pad.meter.ind, samples);
    EXPECT_EQ(pad.meter.check(), Meter1::NOT_FOUND);
}

TEST(Meter1, BadSettingsReadingsAndTimesNeverCrashOrGiveANonFiniteResult) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Pairs of search time and sample interval. The last one asks for 1e60 samples, beyond the
    // range of both float and int.
    const std::vector<std::array<float, 2>> settings = {{10, 0},     {10, -1},   {10, nan},      {nan, 0.1f},
                                                        {inf, 0.1f}, {-5, 0.1f}, {1e30f, 1e-30f}};
    for (const auto& [mt, dt] : settings) {
        SCOPED_TRACE(std::to_string(mt) + " " + std::to_string(dt));
        Pad pad;
        pad.meter.init(mt, dt);
        pad.axes[0] = 0.9f;
        pad.run(2);
        // The sample count has to be capped whatever the quotient, or the window would grow
        // without bound.
        EXPECT_LE(pad.meter.sampSize, 1'000'010);
        EXPECT_TRUE(std::isfinite(pad.meter.chanPosCoef));
    }
    Pad noisy;
    noisy.meter.init(10, 0.1f);
    noisy.axes[2] = nan;  // a broken axis reads as 0
    noisy.axes[4] = 0.8f;
    // A NaN added to the elapsed time would stay there and make every later comparison false;
    // finding axis 4 afterwards shows that the step was dropped.
    noisy.meter.update(nan);
    noisy.run(2);
    EXPECT_EQ(noisy.meter.check(), 4);

    Meter1 empty{Meter1::AxisReader{}};  // no reader: every axis at 0
    empty.init(1, 0.1f);
    for (int f = 0; f < 30; ++f) empty.update(0.1f);
    EXPECT_EQ(empty.check(), Meter1::TIME_OUT);
}

TEST(Meter1, ReadsThePadsNamedAxesThroughTheEngineInput) {
    rcsim::test::InputRig rig;
    rig.frame({pf::InputEvent::padConnected(1, "generic pad", false)});
    Meter1 meter(rig.input);
    // Started after the pad connects but before its axis moves, so the reference reading is 0.
    meter.init(10, 0.1f);
    rig.frame({pf::InputEvent::joystickAxis(1, 11, -0.75f)});
    for (int f = 0; f < 30; ++f) {
        // One update per sample here. No further axis events arrive, so the input has to keep
        // reporting the last value for the stick to count as held.
        meter.update(0.1f);
        rig.frame();
    }
    EXPECT_EQ(meter.check(), 11);
    EXPECT_EQ(meter.chanName, "X12");
    EXPECT_EQ(meter.chanDir, -1);
    EXPECT_NEAR(meter.chanPosCoef, 1 / 0.75f, 1e-5f);
}

TEST(Meter1, SetChanCopiesTheResultIntoTheContextsCalibrationEntry) {
    rcsim::Context ctx;
    Meter1 meter{Meter1::AxisReader{}};
    // Results are filled in by hand, so no search is needed. chanName is left alone on purpose:
    // the "X14" expected below must come from the index, 13 + 1.
    meter.chanInd = 13;
    meter.chanDir = -1;
    meter.chanPosCoef = 1.25f;
    meter.chanNegCoef = 2;
    meter.chanCenter = 0.1f;
    meter.setChan(ctx, 2);  // no record yet: nothing

    ctx.cd = std::make_shared<rcsim::ControlerData>();
    ctx.cd->initCtlChans();
    // A copy by value, so the comparison below would notice a write through ctx.cd.
    const rcsim::ControlerData before = *ctx.cd;
    meter.setChan(ctx, 4);  // no such entry
    meter.setChan(ctx, -1);
    EXPECT_EQ(ctx.cd->toString(), before.toString());
    EXPECT_EQ(ctx.cd->ctlChanName, before.ctlChanName);

    meter.setChan(ctx, 2);
    EXPECT_EQ(ctx.cd->ctlChanInd[2], 13);
    EXPECT_EQ(ctx.cd->ctlChanName[2], "X14");
    EXPECT_EQ(ctx.cd->ctlChanDir[2], -1);
    EXPECT_EQ(ctx.cd->ctlChanPosCoef[2], 1.25f);
    EXPECT_EQ(ctx.cd->ctlChanNegCoef[2], 2);
    EXPECT_EQ(ctx.cd->ctlChanCenter[2], 0.1f);
    EXPECT_EQ(ctx.cd->ctlChanInd[1], 1);  // other entries untouched
    EXPECT_EQ(ctx.cd->ctlChanName[3], "*X4");
}
