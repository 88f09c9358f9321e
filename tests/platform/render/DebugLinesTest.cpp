/*
 * Checks the life of debug lines: they are stored only while drawing is enabled, and they vanish
 * at the end of the frame or as soon as drawing is switched off. Some tests reach the lines
 * through the render world, which clears them when a frame runs, and others use a standalone
 * object.
 */
#include "platform/render/DebugLines.h"

#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace pf = rcsim::platform;

namespace {

TEST(DebugLines, OffByDefaultSoLinesCostNothing) {
    pf::Engine engine;
    auto& world = engine.addModule<pf::RenderWorld>();
    EXPECT_FALSE(world.debugLines().enabled());
    world.debugLines().drawLine({0, 0, 0}, {1, 0, 0}, pf::Color::red());
    EXPECT_TRUE(world.debugLines().lines().empty());
}

TEST(DebugLines, LinesLastUntilTheEndOfTheFrame) {
    pf::Engine engine;
    // Lets the frame run without a renderer.
    engine.setHeadless(true);
    auto& world = engine.addModule<pf::RenderWorld>();
    pf::DebugLines& lines = world.debugLines();
    lines.setEnabled(true);
    lines.drawLine({0, 0, 0}, {1, 2, 3}, pf::Color::red());
    // A ray is given as start and offset, and stored as a line with its end worked out: (1, 1, 1)
    // + (0, 2, 0) = (1, 3, 1).
    lines.drawRay({1, 1, 1}, {0, 2, 0}, pf::Color::blue());
    ASSERT_EQ(lines.lines().size(), 2u);
    EXPECT_EQ(lines.lines()[0].to, pf::Vec3(1, 2, 3));
    EXPECT_EQ(lines.lines()[1].to, pf::Vec3(1, 3, 1));
    EXPECT_EQ(lines.lines()[1].color, pf::Color::blue());
    engine.runFrame();
    EXPECT_TRUE(lines.lines().empty());
}

TEST(DebugLines, SwitchingOffDropsTheFramesLines) {
    pf::DebugLines lines;
    lines.setEnabled(true);
    lines.drawLine({0, 0, 0}, {1, 0, 0}, pf::Color::green());
    lines.setEnabled(false);
    EXPECT_TRUE(lines.lines().empty());
}

TEST(DebugLines, ALineWithANonFiniteEndIsDroppedAndLoggedOnce) {
    pf::LogCapture log;
    pf::DebugLines lines;
    lines.setEnabled(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    lines.drawLine({nan, 0, 0}, {1, 0, 0}, pf::Color::red());
    lines.drawLine({0, 0, 0}, {1, inf, 0}, pf::Color::red());
    // The end of a ray is a sum, so a NaN in the direction makes the end NaN too.
    lines.drawRay({0, 0, 0}, {0, 0, nan}, pf::Color::red());
    EXPECT_TRUE(lines.lines().empty());
    // Three lines were dropped, but the message appears once, which keeps a faulty caller from
    // flooding the log every frame.
    EXPECT_EQ(log.count("non-finite"), 1);
}

}  // namespace
