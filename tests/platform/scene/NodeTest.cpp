/*
 * Exercises a scene node's transforms, its place in the hierarchy and its layer against values
 * worked out by hand. The transform tests set local position, rotation and scale, then read world
 * results back, so a wrong order of scale, turn and offset shows up as a wrong number. The
 * hierarchy tests change or search parent links and check both the answer and the state left
 * behind. Where a call is expected to complain, a log capture is created before it, so that its
 * message can be counted.
 */
#include "platform/scene/Node.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace pf = rcsim::platform;

namespace {

// Compares each component on its own within an absolute tolerance, because turns through sines and
// cosines seldom give exact zeros. A failure is reported at the lines in here, so callers that
// loop over rows add a SCOPED_TRACE to tell which row it was.
void expectNear(const pf::Vec3& actual, const pf::Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// parent at (1,2,3), turned 90° about up (forward → right), scale (2,1,1); child at local (1,0,0) with
/// scale (1,3,1).
struct ScaledChain {
    // Must stay the first member: members are initialised in declaration order, and both
    // references below are made by calling this engine.
    pf::Engine engine;
    pf::Node& parent = engine.createNode("parent");
    pf::Node& child = engine.createNode("child", &parent);

    ScaledChain() {
        parent.setLocalPosition({1.0f, 2.0f, 3.0f});
        parent.setLocalRotation(pf::Quat::angleAxis(90.0f, pf::Vec3::up()));
        parent.setLocalScale({2.0f, 1.0f, 1.0f});
        child.setLocalPosition({1.0f, 0.0f, 0.0f});
        child.setLocalScale({1.0f, 3.0f, 1.0f});
    }
};

}  // namespace

TEST(NodeTransform, PointsDirectionsAndVectorsThroughAScaledChain) {
    ScaledChain chain;
    struct Row {
        const char* what;
        pf::Vec3 local;
        pf::Vec3 point;      // transformPoint
        pf::Vec3 direction;  // transformDirection
        pf::Vec3 vector;     // transformVector
    };
    // By hand: child scale, then child offset, then parent scale, 90° turn (x → -z, z → x), offset.
    const std::vector<Row> rows = {
        // The child's origin: (1,0,0) in the parent → scaled (2,0,0) → turned (0,0,-2) → moved.
        {"origin", {0, 0, 0}, {1, 2, 1}, {0, 0, 0}, {0, 0, 0}},
        // Along the child's y, scaled by 3 (child) only.
        {"up", {0, 1, 0}, {1, 5, 1}, {0, 1, 0}, {0, 3, 0}},
        // Along x, scaled by 2 (parent), turned to -z.
        {"right", {1, 0, 0}, {1, 2, -1}, {0, 0, -1}, {0, 0, -2}},
        // Along z, unscaled, turned to +x.
        {"forward", {0, 0, 1}, {2, 2, 1}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectNear(chain.child.transformPoint(row.local), row.point);
        expectNear(chain.child.transformDirection(row.local), row.direction);
        expectNear(chain.child.transformVector(row.local), row.vector);
        // The inverses take the expected world values back to the local input, so each table row
        // checks both ways. Directions ignore scale and vectors undo it: for "right", (0,0,-1) as
        // a direction and (0,0,-2) as a vector both return to (1,0,0).
        expectNear(chain.child.inverseTransformPoint(row.point), row.local);
        expectNear(chain.child.inverseTransformDirection(row.direction), row.local);
        expectNear(chain.child.inverseTransformVector(row.vector), row.local);
    }
    // Scales multiply per component down the chain: (2·1, 1·3, 1·1). The child itself is unturned,
    // so its axes are the parent's turned ones.
    expectNear(chain.child.lossyScale(), {2.0f, 3.0f, 1.0f});
    expectNear(chain.child.forward(), pf::Vec3::right());
    expectNear(chain.child.right(), pf::Vec3::back());
}

TEST(NodeTransform, CachedWorldMatrixFollowsAncestorChanges) {
    ScaledChain chain;
    // This read comes before the parent is changed on purpose: a world matrix kept from here would
    // give the old position in the checks below.
    expectNear(chain.child.position(), {1, 2, 1});
    // Only the offset goes away; the child's (1,0,0) is still doubled and turned, giving (0,0,-2).
    chain.parent.setLocalPosition({0.0f, 0.0f, 0.0f});
    expectNear(chain.child.position(), {0, 0, -2});
    chain.parent.setLocalScale(pf::Vec3::one());
    expectNear(chain.child.position(), {0, 0, -1});
    // Setting a world position has to solve for the local one. With the parent at the origin and
    // unscaled, the turn maps local (x,y,z) to (z,y,-x), so world (5,5,5) needs local (-5,5,5).
    chain.child.setPosition({5.0f, 5.0f, 5.0f});
    expectNear(chain.child.position(), {5, 5, 5});
    expectNear(chain.child.localPosition(), {-5, 5, 5});
}

TEST(NodeTransform, NonFiniteValuesAreRefusedWithOneLogLine) {
    pf::Engine engine;
    pf::Node& node = engine.createNode("n");
    node.setLocalPosition({1.0f, 2.0f, 3.0f});
    pf::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad component refuses the whole value: y and z are finite zeros here, yet the position
    // stays (1,2,3). The three refused calls go through different setters on one node and together
    // leave a single log line.
    node.setLocalPosition({nan, 0.0f, 0.0f});
    node.setLocalScale({1.0f, std::numeric_limits<float>::infinity(), 1.0f});
    node.setRotation(pf::Quat(nan, 0.0f, 0.0f, 1.0f));
    expectNear(node.position(), {1, 2, 3});
    expectNear(node.lossyScale(), pf::Vec3::one());
    EXPECT_EQ(log.count("non-finite"), 1);
}

TEST(NodeTransform, RotateTranslateAndLookAt) {
    pf::Engine engine;
    pf::Node& parent = engine.createNode("parent");
    parent.setLocalRotation(pf::Quat::angleAxis(90.0f, pf::Vec3::up()));
    pf::Node& node = engine.createNode("n", &parent);

    // Self: along the node's own forward, which the parent turned to world right.
    node.translate({0.0f, 0.0f, 2.0f});
    // The node's forward is world right here, so two units along it end at x = 2. The world-space
    // step that follows adds to z instead, whatever the parent's turn.
    expectNear(node.position(), {2, 0, 0});
    node.translate({0.0f, 0.0f, 2.0f}, pf::Space::World);
    expectNear(node.position(), {2, 0, 2});

    node.rotate({0.0f, 90.0f, 0.0f});  // about its own up: forward turns from right to back
    expectNear(node.forward(), pf::Vec3::back());
    node.rotate({90.0f, 0.0f, 0.0f}, pf::Space::World);  // about world right: back turns to up
    expectNear(node.forward(), pf::Vec3::up());

    // From (2,0,2), where the translations left the node, the target lies ten units straight along
    // world forward. The two earlier turns must not leak into the result, hence the check on up as
    // well.
    node.lookAt({2.0f, 0.0f, 12.0f});
    expectNear(node.forward(), pf::Vec3::forward());
    expectNear(node.up(), pf::Vec3::up());
    // Looking at its own position is degenerate: the rotation stays.
    node.lookAt(node.position());
    expectNear(node.forward(), pf::Vec3::forward());
}

TEST(NodeHierarchy, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    struct Row {
        const char* what;
        bool keepWorldPose;
    };
    const std::vector<Row> rows = {{"keep world pose", true}, {"keep local pose", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh engine for each row keeps the root list and sibling indices free of nodes from
        // the previous row.
        pf::Engine engine;
        pf::Node& parent = engine.createNode("parent");
        parent.setLocalPosition({1.0f, 2.0f, 3.0f});
        parent.setLocalRotation(pf::Quat::euler(0.0f, 90.0f, 0.0f));
        parent.setLocalScale({2.0f, 2.0f, 2.0f});
        pf::Node& node = engine.createNode("n");
        node.setLocalPosition({5.0f, 0.0f, 0.0f});
        node.setLocalRotation(pf::Quat::euler(0.0f, 30.0f, 0.0f));
        const pf::Quat worldRotation = node.rotation();

        // Keeping the world pose means rewriting the local one. The offset from the parent is
        // (4,-2,-3); undoing the turn gives (3,-2,4), and halving for the scale gives a local
        // position of (1.5,-1,2).
        ASSERT_TRUE(node.setParent(&parent, row.keepWorldPose));
        EXPECT_EQ(node.parent(), &parent);
        EXPECT_EQ(parent.child(0), &node);
        // The node was a root until now, so it must leave the root list when it gains a parent.
        EXPECT_TRUE(engine.roots() == std::vector<pf::Node*>{&parent});
        if (row.keepWorldPose) {
            expectNear(node.position(), {5, 0, 0});
            // Rotations are compared by the angle between them, since a quaternion and its
            // negation describe the same rotation but differ in every component.
            EXPECT_NEAR(pf::Quat::angle(node.rotation(), worldRotation), 0.0f, 0.05f);
            expectNear(node.lossyScale(), pf::Vec3::one());
        } else {
            expectNear(node.localPosition(), {5, 0, 0});
            // (5,0,0) scaled by 2, turned to (0,0,-10), moved.
            expectNear(node.position(), {1, 2, -7});
            expectNear(node.lossyScale(), {2, 2, 2});
        }
        // Without a parent the node becomes a root again and is appended after "parent", hence
        // sibling index 1.
        ASSERT_TRUE(node.setParent(nullptr));
        EXPECT_EQ(node.parent(), nullptr);
        EXPECT_EQ(node.siblingIndex(), 1u);
    }
}

TEST(NodeHierarchy, SetParentRefusesCycles) {
    pf::Engine engine;
    pf::Node& root = engine.createNode("root");
    pf::Node& child = engine.createNode("child", &root);
    pf::Node& grandChild = engine.createNode("grandChild", &child);
    pf::LogCapture log;
    // Either call would make the root its own ancestor, and a walk up the parents would then never
    // end. Each refusal returns false, logs once and leaves the links as they were.
    EXPECT_FALSE(root.setParent(&grandChild));
    EXPECT_FALSE(root.setParent(&root));
    EXPECT_EQ(log.count("refused"), 2);
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(&grandChild.root(), &root);
    EXPECT_TRUE(grandChild.isChildOf(root));
    // A node counts as a child of itself, so callers that want strict descendants have to exclude
    // that case.
    EXPECT_TRUE(grandChild.isChildOf(grandChild));
    EXPECT_FALSE(root.isChildOf(child));
}

TEST(NodeHierarchy, FindByPathAndRecursively) {
    pf::Engine engine;
    pf::Node& plane = engine.createNode("Plane");
    pf::Node& body = engine.createNode("Body", &plane);
    pf::Node& wing = engine.createNode("Wing", &body);
    pf::Node& aileron = engine.createNode("Aileron", &wing);
    pf::Node& tail = engine.createNode("Tail", &plane);
    pf::Node& tailAileron = engine.createNode("Aileron", &tail);
    tail.setActive(false);

    struct Row {
        const char* path;
        pf::Node* expected;
    };
    // Paths start below the node being asked, so its own name isn't part of them. Each segment
    // must name a direct child of the node reached so far, and an empty segment, whether leading,
    // doubled or trailing, makes the lookup fail.
    const std::vector<Row> paths = {
        {"Body", &body},
        {"Body/Wing/Aileron", &aileron},
        {"Tail/Aileron", &tailAileron},  // inactive nodes are found by path
        {"Body/Missing", nullptr},
        {"Wing", nullptr},  // not a direct child
        {"", nullptr},
        {"Body//Wing", nullptr},
        {"/Body", nullptr},
        {"Body/", nullptr},
    };
    for (const Row& row : paths) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(plane.find(row.path), row.expected);
    }
    // Depth-first in child order: the deeper one under the first child comes first.
    EXPECT_EQ(plane.findRecursive("Aileron"), &aileron);
    EXPECT_EQ(tail.findRecursive("Aileron"), &tailAileron);
    // The search covers descendants only; the starting node doesn't match its own name.
    EXPECT_EQ(plane.findRecursive("Plane"), nullptr);
    EXPECT_EQ(plane.childCount(), 2u);
    EXPECT_EQ(tail.siblingIndex(), 1u);
    pf::LogCapture log;
    // With two children the valid indices are 0 and 1. An index past the end yields null and a log
    // line.
    EXPECT_EQ(plane.child(2), nullptr);
    EXPECT_TRUE(log.contains("out of range"));
}

TEST(NodeHierarchy, LayerIsClampedToTheThirtyTwoLayers) {
    struct Row {
        int requested;
        int expected;
    };
    // Both ends of the range 0 to 31 are tried along with the first value beyond each: 32 drops to
    // 31 and -1 rises to 0, so nothing wraps around.
    const std::vector<Row> rows = {{0, 0}, {31, 31}, {32, 31}, {-1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requested);
        pf::Engine engine;
        pf::Node& node = engine.createNode("n");
        node.setLayer(row.requested);
        EXPECT_EQ(node.layer(), row.expected);
    }
}
