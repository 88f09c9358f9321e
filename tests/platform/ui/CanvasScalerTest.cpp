#include "platform/ui/CanvasScaler.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rcsim::test {
namespace {

struct ScaleRow {
    const char* what;
    pf::Vec2 screen;
    float match;
    float expected;
};

TEST(CanvasScaler, ScaleFactorMixesWidthAndHeightInLogSpace) {
    const std::vector<ScaleRow> rows = {
        // The reference resolution itself.
        {"reference", {800, 600}, 0.5f, 1.0f},
        // Both sides doubled: 2 whatever the match.
        {"double", {1600, 1200}, 0.5f, 2.0f},
        // Twice as wide: following the width gives 2, the height 1, half-half the geometric mean √2.
        {"wide, width", {1600, 600}, 0.0f, 2.0f},
        {"wide, height", {1600, 600}, 1.0f, 1.0f},
        {"wide, both", {1600, 600}, 0.5f, std::sqrt(2.0f)},
        // Smaller than the reference shrinks the canvas.
        {"half", {400, 300}, 0.5f, 0.5f},
        // A screen of no size cannot be scaled to: 1.
        {"no screen", {0, 600}, 0.5f, 1.0f},
    };
    pf::Engine engine;
    auto& scaler = engine.createNode("Canvas").addComponent<pf::CanvasScaler>();
    for (const ScaleRow& row : rows) {
        SCOPED_TRACE(row.what);
        scaler.setMatchWidthOrHeight(row.match);
        EXPECT_NEAR(scaler.scaleFactorFor(row.screen), row.expected, 1e-5f);
    }
}

TEST(CanvasScaler, RefusesAReferenceWithoutSizeAndClampsTheMatch) {
    pf::LogCapture log;
    pf::Engine engine;
    auto& scaler = engine.createNode("Canvas").addComponent<pf::CanvasScaler>();
    scaler.setReferenceResolution({0, 600});
    scaler.setReferenceResolution({NAN, 600});
    EXPECT_EQ(scaler.referenceResolution(), pf::Vec2(800, 600));
    EXPECT_EQ(log.count("reference resolution must be positive"), 2);
    scaler.setMatchWidthOrHeight(3.0f);
    EXPECT_EQ(scaler.matchWidthOrHeight(), 1.0f);
}

}  // namespace
}  // namespace rcsim::test
