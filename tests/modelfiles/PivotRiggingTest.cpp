/*
 * Builds small scenes of named mesh nodes under one root, lets the rigging rearrange them and
 * checks the resulting tree. A node "wing.XYZObject" whose vertices form a marker becomes wing_mov
 * with a child wing_rot, and "wing.flap" moves below wing_rot under the name "flap". A scene test
 * adds its nodes first and calls rig() afterwards; the order of creation stands for the order of
 * objects in a model file. Results are mostly looked up by path from the root, while two tests
 * call static geometry helpers without adding nodes.
 */
#include "modelfiles/PivotRigging.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::SceneFixture;

class PivotRiggingTest : public SceneFixture {
protected:
    // The engine belongs to the base class, so it is already constructed when this initializer
    // runs.
    pf::Node& root = engine.createNode("model");

    // The triangles form a fan around vertex 0: four vertices give (0, 1, 2) and (0, 2, 3).
    // Without a parent argument the node goes directly below root.
    pf::Node& object(const std::string& name, std::vector<pf::Vec3> vertices, pf::Node* parent = nullptr) {
        pf::Node& node = engine.createNode(name, parent != nullptr ? parent : &root);
        pf::Mesh& mesh = *node.addComponent<pf::MeshFilter>().mesh();
        std::vector<std::uint32_t> fan;
        // Comparing i + 1 with the size, instead of i with size - 1, keeps an empty list from
        // wrapping the unsigned value. The fan must be complete before the vertices are moved into
        // the mesh.
        for (std::uint32_t i = 1; i + 1 < vertices.size(); ++i) fan.insert(fan.end(), {0, i, i + 1});
        mesh.setVertices(std::move(vertices));
        mesh.setTriangles(std::move(fan), 0);
        node.addComponent<pf::MeshRenderer>();
        return node;
    }

    /// A marker at centre c with arms along +x (0.2), +y (0.1) and -z (0.3), as the readers leave a marker
    /// drawn right-handed.
    pf::Node& marker(const std::string& name, const pf::Vec3& c, pf::Node* parent = nullptr) {
        // The arm lengths 0.1, 0.2 and 0.3 stand at 1 : 2 : 3, the proportions checkCoordCenter
        // accepts. The centre itself has to be among the vertices.
        return object(name, {c, c + pf::Vec3(0.2f, 0, 0), c + pf::Vec3(0, 0.1f, 0), c + pf::Vec3(0, 0, -0.3f)}, parent);
    }

    void rig() { rigging.rig(root); }

    PivotRigging rigging{"test"};
};

void expectNear(const pf::Vec3& actual, const pf::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(PivotRiggingTest, MarkerBecomesPivotRotationNodeAndParentOfItsObjects) {
    marker("wing.XYZObject", {1, 2, -3});
    object("wing.flap", {{1, 2, -3}, {2, 2, -3}, {2, 3, -3}});
    object("body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    rig();

    pf::Node* pivot = root.find("wing_mov");
    ASSERT_NE(pivot, nullptr);
    expectNear(pivot->localPosition(), {1, 2, -3});
    // This is the unturned case: the middle arm gives local x, the short arm local y, and the long
    // arm points against local z.
    EXPECT_NEAR(pf::Quat::angle(pivot->localRotation(), pf::Quat::identity()), 0.0f, 1e-3f);
    EXPECT_EQ(pivot->getComponent<pf::MeshFilter>(), nullptr);
    EXPECT_EQ(pivot->getComponent<pf::MeshRenderer>(), nullptr);

    pf::Node* rotation = root.find("wing_mov/wing_rot");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rigging.ht.find("wing_rot"), rotation);
    // Asserted, not just expected, because the next line dereferences the first child.
    ASSERT_EQ(rotation->childCount(), 1u);
    const pf::Node& flap = *rotation->child(0);
    EXPECT_EQ(flap.name(), "flap");
    expectNear(meshOf(flap).vertices()[0], {0, 0, 0});  // re-expressed relative to the centre
    expectNear(meshOf(flap).vertices()[1], {1, 0, 0});
    expectNear(flap.transformPoint(meshOf(flap).vertices()[1]), {2, 2, -3});  // nothing moves on screen
    EXPECT_FLOAT_EQ(meshOf(flap).bounds().max().y, 1.0f);                     // bounds follow the vertices
    // A name without a dot belongs to no marker, so the node stays where it was.
    EXPECT_EQ(root.find("body")->parent(), &root);
}

TEST_F(PivotRiggingTest, CentreTestProportions) {
    struct Row {
        float medium;
        float longest;
        bool accepted;
    };
    // The shortest arm is 1 in these rows, so the two columns are the ratios themselves. The
    // limits are exclusive: 2.05 passes, 2.1 does not.
    const std::vector<Row> rows = {
        {2.0f, 3.0f, true},    // exact
        {2.05f, 2.95f, true},  // within the tolerance
        {2.2f, 3.0f, false},   // medium arm too long
        {2.0f, 3.2f, false},   // long arm too long
        {2.1f, 3.0f, false},   // bound itself is outside
        {2.0f, 2.9f, false},   // bound itself is outside
    };
    for (const Row& row : rows) {
        const pf::Vec3 c(0, 0, 0);
        EXPECT_EQ(PivotRigging::checkCoordCenter(c, {1, 0, 0}, {0, row.medium, 0}, {0, 0, row.longest}), row.accepted)
            << row.medium << " " << row.longest;
    }
    // With a shortest arm of zero there is no length to measure the other two against.
    EXPECT_FALSE(PivotRigging::checkCoordCenter({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 0, 3}));  // zero arm
    // Only index 1, the origin, sees distances 1, 2 and 3. From index 0 they are 1, 2.24 and 3.16,
    // which fails both limits.
    EXPECT_EQ(PivotRigging::getCoordIndex({pf::Vec3(1, 0, 0), pf::Vec3(0, 0, 0), pf::Vec3(0, 2, 0), pf::Vec3(0, 0, 3)}),
              1);
}

TEST_F(PivotRiggingTest, FanOfTrianglesWithRepeatedPointsIsAMarker) {
    const pf::Vec3 c(0, 1, 0), x(0.2f, 1, 0), y(0, 1.1f, 0), z(0, 1, -0.3f);
    // Nine vertices hold just four distinct points: c occurs three times, the others twice. The
    // centre must be found in spite of the repeats.
    object("gear.XYZObject", {c, x, y, c, y, z, c, z, x});
    rig();
    pf::Node* pivot = root.find("gear_mov");
    ASSERT_NE(pivot, nullptr);
    expectNear(pivot->localPosition(), {0, 1, 0});
}

TEST_F(PivotRiggingTest, TurnedMarkerGivesItsRotation) {
    // Arms turned 90 degrees about y: x axis along -z, z axis along +x (in the scene's frame).
    const pf::Vec3 c(0, 0, 0);
    object("rudder.XYZObject", {c, pf::Vec3(0, 0, -0.2f), pf::Vec3(0, 0.1f, 0), pf::Vec3(-0.3f, 0, 0)});
    object("rudder.blade", {{0, 0, -1}, {0, 1, -1}, {0, 1, -2}});
    rig();
    pf::Node* pivot = root.find("rudder_mov");
    ASSERT_NE(pivot, nullptr);
    // The middle arm, drawn along -z, must come out as the pivot's local x axis.
    expectNear(pivot->transformDirection({1, 0, 0}), {0, 0, -1});
    const pf::Node* blade = root.findRecursive("blade");
    ASSERT_NE(blade, nullptr);
    // In the turned frame this vertex is stored as (2, 1, 0), since local x runs along world -z;
    // transforming it back must give the point as drawn.
    expectNear(blade->transformPoint(meshOf(*blade).vertices()[2]), {0, 1, -2});
}

// The placeholder takes its name from the prefix and gives the rotation node a first child even
// when no object belongs to the marker.
TEST_F(PivotRiggingTest, MarkerWithoutObjectsGetsAPlaceholder) {
    marker("flap.XYZObject", {0, 0, 0});
    rig();
    pf::Node* placeholder = root.find("flap_mov/flap_rot/flap-empty");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(rigging.ht.contains("flap_rot"));
}

// The hinge comes before its own marker, and the inner marker before the outer one, so the result
// may not depend on parents being met first.
TEST_F(PivotRiggingTest, NestedPartsWhateverTheOrder) {
    object("A.B.hinge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    marker("A.B.XYZObject", {1, 0, 0});
    object("A.flap", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    marker("A.XYZObject", {0, 0, 0});
    rig();
    EXPECT_NE(root.find("A_mov/A_rot/flap"), nullptr);
    EXPECT_NE(root.find("A_mov/A_rot/B_mov/B_rot/hinge"), nullptr);
    pf::Node* inner = root.find("A_mov/A_rot/B_mov");
    ASSERT_NE(inner, nullptr);
    expectNear(inner->localPosition(), {1, 0, 0});  // relative to A's pivot
    EXPECT_EQ(rigging.ht.size(), 2u);
}

TEST_F(PivotRiggingTest, FirstObjectInFileOrderIsTheRotationNodesFirstChild) {
    object("w.second", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    marker("w.XYZObject", {0, 0, 0});
    object("w.third", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    rig();
    pf::Node* rotation = root.find("w_mov/w_rot");
    ASSERT_NE(rotation, nullptr);
    // Exactly two children: the marker is not among them, and no placeholder is added when real
    // objects exist.
    ASSERT_EQ(rotation->childCount(), 2u);
    EXPECT_EQ(rotation->child(0)->name(), "second");
}

TEST_F(PivotRiggingTest, NamesThatAreNotMembersOrMarkers) {
    marker("X.XYZObject", {0, 0, 0});
    object("X.", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});          // nothing after the dot
    object(".XYZObject", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});  // empty prefix: ordinary
    rig();
    EXPECT_EQ(root.find("X.")->parent(), &root);
    EXPECT_NE(root.find(".XYZObject"), nullptr);
    // "X." did not count as an object of X, so the marker is left with the placeholder.
    EXPECT_NE(root.find("X_mov/X_rot/X-empty"), nullptr);
}

// "_mov" inside a name is enough to make the node a pivot. It keeps its full name, while the part
// before "_mov" names the rotation node and the placeholder.
TEST_F(PivotRiggingTest, ObjectNamedLikeAPivotLosesItsMesh) {
    object("door_movable", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    rig();
    pf::Node* door = root.find("door_movable");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->localPosition(), pf::Vec3());  // its mesh fails the centre test: identity frame
    EXPECT_EQ(door->getComponent<pf::MeshFilter>(), nullptr);
    EXPECT_NE(root.find("door_movable/door_rot/door-empty"), nullptr);
}

TEST_F(PivotRiggingTest, SharedPrefixGivesTheFirstMarkerAllObjects) {
    marker("p.XYZObject", {0, 0, 0});
    marker("p.XYZObject", {1, 0, 0});
    object("p.blade", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    rig();
    ASSERT_EQ(root.childCount(), 2u);
    // Both pivots are called p_mov, so a path could not tell them apart; the child index does.
    EXPECT_EQ(root.child(0)->findRecursive("blade") != nullptr, true);
    EXPECT_NE(root.child(1)->findRecursive("p-empty"), nullptr);
    EXPECT_EQ(rigging.ht.find("p_rot"), root.child(0)->child(0));
}

TEST_F(PivotRiggingTest, CollinearMarkerGivesTheIdentityFrameNotACollapse) {
    // Distances 1 : 2 : 3 along one line pass the centre test but span no frame.
    object("bad.XYZObject", {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}});
    object("bad.part", {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    rig();
    const pf::Node* part = root.findRecursive("part");
    ASSERT_NE(part, nullptr);
    // With an identity frame at the origin, local vertices equal the drawn ones.
    expectNear(meshOf(*part).vertices()[0], {5, 0, 0});
    expectNear(root.find("bad_mov")->localPosition(), {0, 0, 0});
}

TEST_F(PivotRiggingTest, MarkersBelowAGroupAreRigged) {
    pf::Node& group = engine.createNode("plane", &root);
    marker("elevator.XYZObject", {0, 0, 2}, &group);
    object("elevator.left", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, &group);
    rig();
    // The pivot is created below the group that held the marker, not below the root.
    EXPECT_NE(root.find("plane/elevator_mov/elevator_rot/left"), nullptr);
    EXPECT_TRUE(rigging.ht.contains("elevator_rot"));
}

TEST_F(PivotRiggingTest, CleanupNamesCutsAtTheFirstUnderscore) {
    object("left_flap.XYZObject", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    object("_keep", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Has to run before rig(): the cut turns "left_flap.XYZObject" into "left" and so removes the
    // marker suffix. A leading underscore does not cut, as that would leave an empty name.
    rigging.cleanupNames(root);
    rig();
    EXPECT_NE(root.find("left"), nullptr);  // no longer a marker
    EXPECT_NE(root.find("_keep"), nullptr);
    EXPECT_TRUE(rigging.ht.empty());
}

TEST_F(PivotRiggingTest, QuaternionFromMatrixMatchesTheRotation) {
    const pf::Quat turn = pf::Quat::euler(30.0f, 45.0f, 60.0f);
    // The translation is there to show that it has no influence on the extracted rotation; the
    // scale is one.
    const pf::Mat4 m = pf::Mat4::trs({1, 2, 3}, turn, pf::Vec3::one());
    // Compared by angle instead of by component, because q and -q describe the same rotation.
    EXPECT_NEAR(pf::Quat::angle(PivotRigging::QuaternionFromMatrix(m), turn), 0.0f, 0.05f);
}

}  // namespace
}  // namespace rcsim
