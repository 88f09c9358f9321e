/*
 * Checks how the friction or bounce values of two touching materials are combined into one, and
 * how material data with out-of-range or non-numeric values is turned into a usable material.
 */
#include "platform/physics/PhysicsMaterial.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rcsim::platform {
namespace {

using Combine = PhysicsMaterialCombine;

TEST(PhysicsMaterial, CombineUsesTheStrongerMode) {
    struct Row {
        const char* name;
        Combine a;
        Combine b;
        float expected;  ///< for values 0.2 and 0.8
    };
    // With 0.2 and 0.8 the four modes give four different results (0.5, 0.2, 0.16, 0.8), so the
    // number shows which mode won.
    const std::vector<Row> rows = {
        {"average", Combine::Average, Combine::Average, 0.5f},
        {"minimum beats average", Combine::Average, Combine::Minimum, 0.2f},
        {"multiply beats minimum", Combine::Minimum, Combine::Multiply, 0.16f},
        {"maximum beats multiply", Combine::Maximum, Combine::Multiply, 0.8f},
        {"maximum beats average", Combine::Average, Combine::Maximum, 0.8f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(PhysicsMaterial::combine(0.2f, row.a, 0.8f, row.b), row.expected, 1e-6f);
        // The same pair swapped: the result must not depend on which material comes first.
        EXPECT_NEAR(PhysicsMaterial::combine(0.8f, row.b, 0.2f, row.a), row.expected, 1e-6f);
    }
}

TEST(PhysicsMaterial, FromDataClampsAndReplacesBadValues) {
    PhysicsMaterialData data;
    data.name = "ice";
    data.dynamicFriction = -1.0f;
    data.staticFriction = std::numeric_limits<float>::quiet_NaN();
    data.bounciness = 1.5f;
    data.frictionCombine = Combine::Minimum;
    const PhysicsMaterial material = PhysicsMaterial::fromData(data);
    EXPECT_EQ(material.dynamicFriction, 0.0f);
    // NaN has no nearest bound to clamp to, so the default takes its place, while −1 becomes 0 and
    // 1.5 becomes 1.
    EXPECT_EQ(material.staticFriction, PhysicsMaterial().staticFriction);
    EXPECT_EQ(material.bounciness, 1.0f);
    EXPECT_EQ(material.frictionCombine, Combine::Minimum);
}

}  // namespace
}  // namespace rcsim::platform
