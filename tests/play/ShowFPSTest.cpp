/*
 * Checks a frame rate counter that averages over an interval and shows the result as coloured
 * text. The first three tests call addFrame(), label() and colorFor() without a scene; the last
 * two run the component in an engine, once with and once without a Text on its node.
 */
#include "play/ShowFPS.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim::test {
namespace {

TEST(ShowFPS, AveragesTheRatesOfOneInterval) {
    ShowFPS fps;
    fps.updateInterval = 0.06f;
    fps.timeleft = 0.06f;
    float rate = 0;
    EXPECT_FALSE(fps.addFrame(0.02f, 1, rate));
    EXPECT_FALSE(fps.addFrame(0.02f, 1, rate));
    // The time left goes from 0.06 to 0.04 and 0.02 and then below zero, which ends the interval.
    // The result is the mean of the three rates, 44.44, and not 3 frames / 0.07 s = 42.86.
    ASSERT_TRUE(fps.addFrame(0.03f, 1, rate));
    EXPECT_NEAR(rate, (50 + 50 + 33.333f) / 3, 1e-3f);
    EXPECT_EQ(ShowFPS::label(rate), "44.44 FPS");
    EXPECT_EQ(fps.frames, 0);  // a new interval starts
    EXPECT_EQ(fps.accum, 0);
    EXPECT_EQ(fps.timeleft, 0.06f);
}

TEST(ShowFPS, FramesOfNoTimeAreLeftOut) {
    ShowFPS fps;
    fps.updateInterval = 0.05f;
    fps.timeleft = 0.05f;
    float rate = 0;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fps.addFrame(0, 0, rate));  // frozen
    EXPECT_EQ(fps.frames, 0);
    EXPECT_EQ(fps.timeleft, 0.05f);
    EXPECT_FALSE(fps.addFrame(0.04f, 1, rate));
    // The second frame uses up the 0.05 s. Both run at 1 / 0.04 = 25, so a frozen frame counted in
    // would pull the average away.
    ASSERT_TRUE(fps.addFrame(0.04f, 1, rate));
    EXPECT_NEAR(rate, 25, 1e-3f);
}

TEST(ShowFPS, ColourTellsSlowFromFast) {
    struct Row {
        float rate;
        pf::Color color;
    };
    const Row rows[] = {{8, pf::Color::red()},     {9.99f, pf::Color::red()}, {10, pf::Color::yellow()},
                        {25, pf::Color::yellow()}, {30, pf::Color::white()},  {44.44f, pf::Color::white()}};
    for (const Row& row : rows) EXPECT_EQ(ShowFPS::colorFor(row.rate), row.color) << row.rate;
}

TEST(ShowFPS, WritesTheRateIntoItsText) {
    pf::Engine engine;
    pf::Node& node = engine.createNode("FPS");
    pf::Text& text = node.addComponent<pf::Text>();
    ShowFPS& fps = node.addComponent<ShowFPS>();
    fps.updateInterval = 0.1f;
    fps.timeleft = 0;
    node.setActive(false);
    node.setActive(true);  // enabled again: the interval starts once, at the first enable
    // Eight frames of 0.025 s make 0.2 s, enough for a 0.1 s interval to end, and each runs at 40
    // FPS.
    for (int i = 0; i < 8; ++i) engine.runFrame(0.025f);
    EXPECT_EQ(text.text(), "40.00 FPS");
    EXPECT_EQ(text.color(), pf::Color::white());
}

TEST(ShowFPS, WithoutATextItSwitchesItselfOff) {
    pf::Engine engine;
    ShowFPS& fps = engine.createNode("FPS").addComponent<ShowFPS>();
    engine.runFrames(2);
    EXPECT_FALSE(fps.enabled());
}

}  // namespace
}  // namespace rcsim::test
