/*
 * Runs a node that turns about the world's up axis for a number of fixed frames and checks the yaw
 * it ends with, while its other two starting angles must be unchanged.
 */
#include "model/Rotate.h"

#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;

TEST(Rotate, TurnsAboutTheWorldVerticalKeepingItsTilt) {
    struct Row {
        const char* what;
        float rotationsPerSecond;
        Vec3 startAngles;  ///< degrees
        int frames;        ///< of 1/60 s
        float yaw;         ///< degrees at the end
    };
    // The end yaw is the start yaw plus rate * 360 * frames / 60. The tilted row gives 10 + 0.25 *
    // 360 * 0.5 = 55, and the backwards row 90 - 0.25 * 360 = 0.
    const std::vector<Row> rows = {
        {"the default tenth of a turn a second", 0.1f, {0, 0, 0}, 60, 36},
        {"a quarter turn in a second", 0.25f, {0, 0, 0}, 60, 90},
        {"a tilted node keeps its tilt", 0.25f, {20, 10, 0}, 30, 55},
        {"backwards", -0.25f, {0, 90, 0}, 60, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        engine.setHeadless(true);
        pf::Node& node = engine.createNode("Windmill");
        node.setRotation(pf::Quat::euler(row.startAngles.x, row.startAngles.y, row.startAngles.z));
        node.addComponent<Rotate>().rotationsPerSecond = row.rotationsPerSecond;
        for (int f = 0; f < row.frames; ++f) engine.runFrame(1.0f / 60);
        const pf::Quat expected = pf::Quat::euler(row.startAngles.x, row.yaw, row.startAngles.z);
        EXPECT_NEAR(pf::Quat::angle(node.rotation(), expected), 0, 0.05f);
    }
}

}  // namespace
}  // namespace rcsim
