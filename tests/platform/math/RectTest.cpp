#include "platform/math/Rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using pf::Rect;
using pf::Vec2;

TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(10, 20, 100, 50);
    struct Row {
        Vec2 point;
        bool inside;
    };
    const std::vector<Row> rows = {
        {{60, 45}, true},     // centre
        {{10, 20}, true},     // min corner belongs to the rect
        {{110, 45}, false},   // max x edge belongs to the neighbour
        {{60, 70}, false},    // max y edge
        {{9.9f, 45}, false},  // left of it
    };
    for (const Row& row : rows) EXPECT_EQ(r.contains(row.point), row.inside) << row.point.x << " " << row.point.y;
    EXPECT_FALSE(Rect(10, 20, -5, 5).contains(Vec2(8, 22)));  // negative width contains nothing
}

TEST(Rect, CornersCentreAndSize) {
    const Rect r = Rect::fromMinMax(Vec2(-2, 4), Vec2(6, 10));
    EXPECT_EQ(r, Rect(-2, 4, 8, 6));
    EXPECT_EQ(r.max(), Vec2(6, 10));
    EXPECT_EQ(r.center(), Vec2(2, 7));
    EXPECT_EQ(r.size(), Vec2(8, 6));
}
