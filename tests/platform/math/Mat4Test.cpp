/*
 * Checks 4x4 transforms built from position, rotation and scale: applying them, inverting them,
 * taking them apart again and reading their columns and rows. Expected values come from
 * hand-worked rotations, from glm's own matrices or from undoing the operation and comparing with
 * the start. Bad input to inverse() is checked through both the returned zero matrix and the
 * captured log.
 */
#include "platform/math/Mat4.h"

#include "MathExpect.h"
#include "platform/io/Log.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pf = rcsim::platform;
using pf::Mat4;
using pf::Quat;
using pf::Vec3;
using pf::test::matNear;
using pf::test::sameRotation;
using pf::test::vecNear;

TEST(Mat4, TransformPointAndDirectionWithRotationAndNonUniformScale) {
    // Scale (2, 3, 4) takes (1, 1, 1) to (2, 3, 4); the rotations are worked out by hand.
    struct Row {
        Quat rotation;
        Vec3 point, direction;  // expected images of (1, 1, 1)
    };
    // Only points receive this offset. In the scale-only row the direction stays (2, 3, 4) and the
    // point becomes (2, 3, 4) + (1, 2, 3) = (3, 5, 7).
    const Vec3 pos(1, 2, 3);
    const std::vector<Row> rows = {
        {Quat(), Vec3(3, 5, 7), Vec3(2, 3, 4)},                                     // scale only
        {Quat::angleAxis(90, Vec3::up()), Vec3(5, 5, 1), Vec3(4, 3, -2)},           // (x,y,z) -> (z,y,-x)
        {Quat::angleAxis(90, Vec3::right()), Vec3(3, -2, 6), Vec3(2, -4, 3)},       // (x,y,z) -> (x,-z,y)
        {Quat::angleAxis(180, Vec3::forward()), Vec3(-1, -1, 7), Vec3(-2, -3, 4)},  // (x,y,z) -> (-x,-y,z)
    };
    for (const Row& row : rows) {
        const Mat4 m = Mat4::trs(pos, row.rotation, Vec3(2, 3, 4));
        EXPECT_TRUE(vecNear(m.transformPoint(Vec3(1, 1, 1)), row.point, 1e-5f));
        EXPECT_TRUE(vecNear(m.transformDirection(Vec3(1, 1, 1)), row.direction, 1e-5f));
    }
}

TEST(Mat4, TrsScalesThenRotatesThenTranslates) {
    const Mat4 m = Mat4::trs(Vec3(1, 2, 3), Quat::euler(10, 20, 30), Vec3(2, 0.5f, 3));
    // With column vectors the rightmost factor acts first, so this product scales, then rotates,
    // then translates. Another order would differ, since the scale is non-uniform.
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                               glm::mat4_cast(static_cast<const glm::quat&>(Quat::euler(10, 20, 30))) *
                               glm::scale(glm::mat4(1.0f), glm::vec3(2, 0.5f, 3));
    EXPECT_TRUE(matNear(m, expected, 1e-6f));
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 0.5 * 3 = 3.
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-5f);
}

TEST(Mat4, InverseUndoesTheTransform) {
    struct Row {
        Vec3 pos;
        Quat rot;
        Vec3 scale;
    };
    const std::vector<Row> rows = {
        {{1, 2, 3}, Quat::euler(10, 20, 30), {1, 1, 1}},         // rigid
        {{-5, 0, 9}, Quat::euler(200, -45, 90), {2, 0.25f, 7}},  // non-uniform scale
        {{0, 0, 0}, Quat::euler(0, 90, 0), {-1, 3, 1}},          // mirrored
        {{0.1f, 0.2f, 0}, Quat(), {1e-3f, 1e-3f, 1e-3f}},        // tiny scale is still invertible
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.scale));
        const Mat4 m = Mat4::trs(row.pos, row.rot, row.scale);
        const Mat4 inv = m.inverse();
        // The tiny-scale row has a determinant near 1e-9, so a singularity test with a coarse
        // cutoff on the determinant would wrongly return the zero matrix and fail here.
        EXPECT_TRUE(matNear(inv * m, Mat4::identity(), 1e-4f));
        const Vec3 p(0.3f, -7, 2);
        EXPECT_TRUE(vecNear(inv.transformPoint(m.transformPoint(p)), p, 1e-3f));
    }
}

TEST(Mat4, SingularInverseGivesZeroMatrixAndALogLine) {
    pf::LogCapture capture;
    // Zero y scale flattens space into a plane, which makes the determinant 0 and leaves no
    // inverse.
    const Mat4 flat = Mat4::trs(Vec3(1, 2, 3), Quat::euler(0, 30, 0), Vec3(1, 0, 1));
    EXPECT_TRUE(matNear(flat.inverse(), glm::mat4(0.0f), 0.0f));
    Mat4 broken;
    // The first index is the column, so this spoils the x translation only; the upper 3x3 part is
    // still the identity.
    broken[3][0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(matNear(broken.inverse(), glm::mat4(0.0f), 0.0f));
    // One log line for each of the two failed inversions.
    EXPECT_EQ(capture.count("singular"), 2);
}

TEST(Mat4, DecomposesIntoTranslationRotationAndScale) {
    struct Row {
        Quat rot;
        Vec3 scale;
    };
    const std::vector<Row> rows = {
        {Quat::euler(10, 20, 30), {1, 1, 1}},     // rigid
        {Quat::euler(80, -60, 5), {2, 0.5f, 3}},  // non-uniform
        {Quat::euler(0, 45, 0), {-2, 1, 4}},      // mirrored: the sign lands on x
    };
    // A mirrored matrix has no unique split: a flip on y or z equals a flip on x plus a half turn.
    // The negative row is therefore given on x, where lossyScale() puts the sign, so that rotation
    // and scale can be compared directly.
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::test::str(row.scale));
        const Mat4 m = Mat4::trs(Vec3(7, 8, 9), row.rot, row.scale);
        EXPECT_TRUE(vecNear(m.translation(), Vec3(7, 8, 9), 0.0f));
        EXPECT_TRUE(sameRotation(m.rotation(), row.rot, 1e-5f));
        EXPECT_TRUE(vecNear(m.lossyScale(), row.scale, 1e-5f));
        // Putting the three parts back together must give the same matrix, which also catches a
        // rotation and scale that don't belong together.
        EXPECT_TRUE(matNear(Mat4::trs(m.translation(), m.rotation(), m.lossyScale()), m, 1e-5f));
    }
}

TEST(Mat4, ColumnsRowsAndTranspose) {
    Mat4 m = Mat4::trs(Vec3(1, 2, 3), Quat::euler(10, 20, 30), Vec3(1, 2, 3));
    // Column-major: the translation is column 3 and the last entry of rows 0..2.
    EXPECT_TRUE(vecNear(m.column(3).xyz(), Vec3(1, 2, 3), 0.0f));
    // Row 1 ends in the y translation, 2.
    EXPECT_EQ(m.row(1).w, 2.0f);
    EXPECT_EQ(m.row(3), pf::Vec4(0, 0, 0, 1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.transpose().column(i), m.row(i)) << i;
    // The origin cancels rotation and scale, so its image is exactly the new column 3.
    m.setColumn(3, pf::Vec4(4, 5, 6, 1));
    EXPECT_TRUE(vecNear(m.transformPoint(Vec3::zero()), Vec3(4, 5, 6), 0.0f));
}

#if defined(RCSIM_ASSERTS)
// Tries one index past the end and one below zero. Built only with RCSIM_ASSERTS, because
// EXPECT_DEATH needs the call to end the process.
TEST(Mat4DeathTest, ColumnIndexOutOfRangeAsserts) {
    const Mat4 m;
    EXPECT_DEATH((void)m.column(4), "assertion failed");
    EXPECT_DEATH((void)m.row(-1), "assertion failed");
}
#endif
