/*
 * Checks an axis-aligned box kept as a centre and half sizes: how it grows, what it contains or
 * touches, and how it moves through a matrix. The first test changes one box step by step, so its
 * expected values depend on the calls before them. The later tests use tables of cases or a box
 * built corner by corner as the reference. Zero tolerance is used where the inputs are small whole
 * numbers, and a small one after rotation.
 */
#include "platform/math/Bounds.h"

#include "MathExpect.h"
#include "platform/math/Mat4.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using pf::Bounds;
using pf::Vec3;
using pf::test::vecNear;

TEST(Bounds, SizeMinMaxAndEncapsulate) {
    Bounds b(Vec3(1, 2, 3), Vec3(2, 4, 6));  // centre and full size
    // Extents are half the size: (2, 4, 6) / 2 = (1, 2, 3), so the box spans centre minus and plus
    // that, (0, 0, 0) to (2, 4, 6).
    EXPECT_TRUE(vecNear(b.extents, Vec3(1, 2, 3), 0.0f));
    EXPECT_TRUE(vecNear(b.min(), Vec3(0, 0, 0), 0.0f));
    EXPECT_TRUE(vecNear(b.max(), Vec3(2, 4, 6), 0.0f));

    // Only x and z lie outside: min x drops to -1 and max z rises to 10, while y = 1 is already
    // within 0..4.
    b.encapsulate(Vec3(-1, 1, 10));
    EXPECT_TRUE(vecNear(b.min(), Vec3(-1, 0, 0), 0.0f));
    EXPECT_TRUE(vecNear(b.max(), Vec3(2, 4, 10), 0.0f));
    b.encapsulate(Bounds::fromMinMax(Vec3(0, -5, 1), Vec3(1, 1, 2)));
    EXPECT_TRUE(vecNear(b.min(), Vec3(-1, -5, 0), 0.0f));
    EXPECT_TRUE(vecNear(b.size(), Vec3(3, 9, 10), 0.0f));

    // The amount is added to the full size, not to each side: 3 + 2 = 5 in x. A negative component
    // shrinks the box, as z does below: 12 - 2 = 10.
    b.expand(2);
    EXPECT_TRUE(vecNear(b.size(), Vec3(5, 11, 12), 0.0f));
    b.expand(Vec3(1, 0, -2));
    EXPECT_TRUE(vecNear(b.size(), Vec3(6, 11, 10), 0.0f));

    Bounds empty;  // the point at the origin: encapsulating keeps the origin inside
    empty.encapsulate(Vec3(2, 2, 2));
    EXPECT_TRUE(vecNear(empty.min(), Vec3::zero(), 0.0f));
}

TEST(Bounds, ContainsAndIntersectsIncludeTheFaces) {
    const Bounds box = Bounds::fromMinMax(Vec3(0, 0, 0), Vec3(2, 2, 2));
    struct PointRow {
        Vec3 point;
        bool inside;
    };
    const std::vector<PointRow> points = {
        {{1, 1, 1}, true},        // centre
        {{2, 0, 1}, true},        // on a face and an edge
        {{2.01f, 1, 1}, false},   // just outside in x
        {{1, 1, -0.01f}, false},  // just outside in z
    };
    for (const PointRow& row : points) EXPECT_EQ(box.contains(row.point), row.inside) << pf::test::str(row.point);

    struct BoxRow {
        Bounds other;
        bool overlaps;
    };
    const std::vector<BoxRow> boxes = {
        {Bounds::fromMinMax(Vec3(1, 1, 1), Vec3(3, 3, 3)), true},      // overlapping corner
        {Bounds::fromMinMax(Vec3(2, 0, 0), Vec3(3, 2, 2)), true},      // touching face
        {Bounds::fromMinMax(Vec3(0, 2.1f, 0), Vec3(2, 3, 2)), false},  // separated in y only
        {Bounds::fromMinMax(Vec3(-1, -1, -1), Vec3(5, 5, 5)), true},   // containing
    };
    for (const BoxRow& row : boxes) {
        EXPECT_EQ(box.intersects(row.other), row.overlaps);
        // Asked both ways round, because the answer must not depend on which box is the caller.
        EXPECT_EQ(row.other.intersects(box), row.overlaps);
    }
}

TEST(Bounds, TransformedEnclosesTheEightTransformedCorners) {
    const Bounds box(Vec3(1, -2, 0.5f), Vec3(2, 1, 4));
    // Rotation and the negative z scale mean that the old min corner need not map to the new min,
    // so transforming just min and max would not do.
    const pf::Mat4 m = pf::Mat4::trs(Vec3(10, 0, -3), pf::Quat::euler(30, 45, -20), Vec3(2, 0.5f, -1));
    // Reference: the box around all eight corners moved one by one.
    Bounds expected = Bounds(m.transformPoint(box.min()), Vec3::zero());
    // The three bits of i pick max or min per axis: i = 5 gives max x, min y, max z. Starting from
    // a moved corner rather than a default Bounds keeps the origin from being pulled in.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner(i & 1 ? box.max().x : box.min().x, i & 2 ? box.max().y : box.min().y,
                          i & 4 ? box.max().z : box.min().z);
        expected.encapsulate(m.transformPoint(corner));
    }
    const Bounds actual = box.transformed(m);
    EXPECT_TRUE(vecNear(actual.min(), expected.min(), 1e-5f));
    EXPECT_TRUE(vecNear(actual.max(), expected.max(), 1e-5f));
}
