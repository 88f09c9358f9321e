/*
 * Checks which angle a servo deflects by and how it turns its node from a hub axis. The first test
 * calls the static deflection() on its own; the second runs the component inside a PlayRig, where
 * skill level, hub channel and stick value decide the angle. Both the scalar f and the node's
 * local rotation are compared with that angle.
 */
#include "play/Servo.h"

#include "platform/math/Quat.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

TEST(Servo, DeflectionFollowsTheSkillLevel) {
    struct Row {
        int skill;
        bool visual;
        int channel;
        float degrees;
    };
    const Row rows[] = {
        {1, true, 1, 20},  {2, true, 3, 30}, {3, true, 1, 45},   // visual parts
        {1, false, 1, 2},  {2, false, 1, 4}, {3, false, 1, 8},   // the aileron servo
        {1, false, 2, 4},  {2, false, 4, 8}, {3, false, 2, 16},  // every other servo
        {0, false, 1, 30}, {4, true, 1, 30},                     // another skill keeps the angle
    };
    for (const Row& row : rows)
        EXPECT_EQ(Servo::deflection(row.skill, row.visual, row.channel, 30), row.degrees) << row.skill;
}

TEST(Servo, TurnsItsPartByTheHubAxis) {
    struct Row {
        bool reverse;
        pf::Vec3 axes;
        float stick;
        pf::Vec3 degrees;
    };
    const Row rows[] = {
        {false, {0, 0, 1}, 1, {0, 0, 4}},  // skill 2, aileron: full right stick turns it 4 degrees
        {true, {0, 0, 1}, 1, {0, 0, -4}},
        {false, {1, 0, 0.5f}, -0.5f, {-2, 0, -1}},
    };
    for (const Row& row : rows) {
        PlayRig rig;
        rig.context().curSkill = 2;
        pf::Node& part = rig.engine().createNode("aileron");
        Servo& servo = part.addComponent<Servo>();
        servo.reverse = row.reverse;
        servo.rotAxis = row.axes;
        rig.frame();
        // The first frame runs before the stick is moved; only the frame after this call gives the
        // result that is checked.
        rig.hub().setAxis(1, row.stick);  // aileron on the right stick's horizontal axis
        rig.frame();
        EXPECT_NEAR(servo.f, row.stick * (row.reverse ? -4.0f : 4.0f), 1e-5f);
        // In row three f is -0.5 × 4 = -2, and the axes (1, 0, 0.5) scale it to (-2, 0, -1)
        // degrees.
        EXPECT_NEAR(pf::Quat::angle(part.localRotation(), pf::Quat::euler(row.degrees)), 0, 1e-2f);
    }
}

}  // namespace
}  // namespace rcsim::test
