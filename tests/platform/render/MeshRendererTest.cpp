/*
 * Checks when renderers and mesh filters share their assets and when they make private copies, and
 * how world bounds follow the node. The shared accessors return what the slot holds. The plain
 * accessors, such as material() and mesh(), first put a private copy into the slot and return that
 * from then on. Cloned nodes start with the original's current assets and make their own copies on
 * first access.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace pf = rcsim::platform;

namespace {

class MeshRendererTest : public testing::Test {
protected:
    pf::Engine engine;
    // The materials below take their shaders from this world, so it has to be declared before
    // them.
    pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
    std::shared_ptr<pf::Material> paint = std::make_shared<pf::Material>(world.shaders().find("Standard"), "Paint");
    std::shared_ptr<pf::Material> glass =
        std::make_shared<pf::Material>(world.shaders().find("Custom/TransparentVertexLit"), "Glass");

    /// A node with a filter (unit cube bounds) and a renderer with two slots.
    pf::Node& createModel(const char* name) {
        pf::Node& node = engine.createNode(name);
        auto cube = std::make_shared<pf::Mesh>();
        // Three corners are enough to span the unit cube: each axis reaches both −0.5 and 0.5,
        // which gives extents of 0.5 around the origin.
        cube->setVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
        cube->setTriangles({0, 1, 2}, 0);
        node.addComponent<pf::MeshFilter>().setSharedMesh(cube);
        node.addComponent<pf::MeshRenderer>().setSharedMaterials({paint, glass});
        return node;
    }
};

}  // namespace

TEST_F(MeshRendererTest, MaterialsAreInstancesIndependentOfTheSharedOnes) {
    auto& renderer = *createModel("plane").getComponent<pf::MeshRenderer>();
    auto& other = *createModel("other").getComponent<pf::MeshRenderer>();
    // This first access makes the copies and puts them into the renderer's slots, so the shared
    // materials are out of reach of the changes below.
    const auto instances = renderer.materials();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_NE(instances[0], paint);
    EXPECT_EQ(instances[0]->name(), "Paint (Instance)");
    instances[0]->setColor(pf::Color::red());
    instances[1]->setRenderQueue(3100);

    EXPECT_EQ(paint->color(), pf::Color::white());
    EXPECT_EQ(glass->renderQueue(), 3000);
    // The second renderer was given the same materials and still holds the shared one, because
    // instancing affects only the renderer that was asked.
    EXPECT_EQ(other.sharedMaterial(), paint);
    // Instances are made once; the slots now hold them.
    EXPECT_EQ(renderer.materials(), instances);
    EXPECT_EQ(renderer.sharedMaterials(), instances);
    EXPECT_EQ(renderer.material(), instances[0]);
    // New shared materials are instanced again on the next access.
    renderer.setSharedMaterial(paint);
    EXPECT_NE(renderer.material(), paint);
    // White, not red: the new instance is copied from the shared paint and owes nothing to the
    // earlier instance.
    EXPECT_EQ(renderer.material()->color(), pf::Color::white());
}

TEST_F(MeshRendererTest, ACloneMakesItsOwnInstances) {
    pf::Node& original = createModel("plane");
    auto& renderer = *original.getComponent<pf::MeshRenderer>();
    // Makes the original's instance before cloning, so the clone receives the blue one and not the
    // shared paint.
    renderer.material()->setColor(pf::Color::blue());
    pf::Node& copy = engine.instantiate(original);
    auto& cloned = *copy.getComponent<pf::MeshRenderer>();
    // The clone starts from the original's materials, blue included ...
    EXPECT_EQ(cloned.sharedMaterial(), renderer.material());
    // ... and its own instances leave the original's alone.
    cloned.material()->setColor(pf::Color::green());
    EXPECT_NE(cloned.material(), renderer.material());
    EXPECT_EQ(renderer.material()->color(), pf::Color::blue());
}

TEST_F(MeshRendererTest, WorldBoundsFollowTheNode) {
    struct Row {
        const char* what;
        pf::Vec3 position, scale;
        pf::Quat rotation;
        pf::Vec3 extents;
    };
    // The extents are half the scale, so (4, 1, 2) gives (2, 0.5, 1). A quarter turn about up
    // swaps x and z, which makes it (1, 0.5, 2): the box stays aligned to the world axes.
    const std::vector<Row> rows = {
        {"moved", {10, 0, 0}, {1, 1, 1}, pf::Quat(), {0.5f, 0.5f, 0.5f}},
        {"stretched", {0, 2, 0}, {4, 1, 2}, pf::Quat(), {2, 0.5f, 1}},
        {"stretched and turned", {0, 0, -3}, {4, 1, 2}, pf::Quat::angleAxis(90, pf::Vec3::up()), {1, 0.5f, 2}},
    };
    pf::Node& node = createModel("plane");
    const auto& renderer = *node.getComponent<pf::MeshRenderer>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        node.setPosition(row.position);
        node.setLocalScale(row.scale);
        node.setRotation(row.rotation);
        const pf::Bounds bounds = renderer.worldBounds();
        EXPECT_NEAR(pf::Vec3::distance(bounds.center, row.position), 0.0f, 1e-5f);
        EXPECT_NEAR(pf::Vec3::distance(bounds.extents, row.extents), 0.0f, 1e-5f);
    }
    // Without a mesh: the node's position, no size.
    node.getComponent<pf::MeshFilter>()->setSharedMesh(nullptr);
    // The last row left the node at (0, 0, −3).
    EXPECT_EQ(renderer.worldBounds().center, pf::Vec3(0, 0, -3));
    EXPECT_EQ(renderer.worldBounds().extents, pf::Vec3::zero());
}

TEST_F(MeshRendererTest, FilterMeshIsAPrivateCopy) {
    pf::Node& node = createModel("plane");
    auto& filter = *node.getComponent<pf::MeshFilter>();
    // Fetched before mesh() is called, because that call replaces the mesh in the filter and the
    // shared one could no longer be reached through it.
    const std::shared_ptr<pf::Mesh> shared = filter.sharedMesh();
    const std::shared_ptr<pf::Mesh> own = filter.mesh();
    ASSERT_NE(own, shared);
    // Four vertices against the shared three make the two meshes easy to tell apart by count.
    own->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}});
    EXPECT_EQ(shared->vertexCount(), 3);
    // Asking again gives the same copy, so earlier changes are kept.
    EXPECT_EQ(filter.mesh(), own);
    EXPECT_EQ(filter.sharedMesh(), own);
    // A clone shares the copy until it asks for its own.
    auto& cloned = *engine.instantiate(node).getComponent<pf::MeshFilter>();
    EXPECT_EQ(cloned.sharedMesh(), own);
    EXPECT_NE(cloned.mesh(), own);
    // The clone's copy was taken from the changed mesh, so it has the fourth vertex too.
    EXPECT_EQ(cloned.mesh()->vertexCount(), 4);
    // An empty filter's own mesh is a new empty one.
    auto& empty = engine.createNode("empty").addComponent<pf::MeshFilter>();
    ASSERT_NE(empty.mesh(), nullptr);
    EXPECT_EQ(empty.mesh()->vertexCount(), 0);
}
