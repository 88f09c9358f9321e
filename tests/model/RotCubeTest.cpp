/*
 * Checks a cube that turns at a steady rate while the shared start-up state decides where it is
 * held and whether the engine is asked to quit. CubeScene supplies the context and the cube; tests
 * set initState or the static noStart first where they need it, then run frames and compare the
 * pose with one computed from the starting rotation.
 */
#include "model/RotCube.h"

#include "core/Context.h"
#include "core/ContextFixture.h"

#include "platform/math/Quat.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;

/// A context and a textured cube turning at 90 degrees a second, tilted so its own up is not the world's.
struct CubeScene {
    CubeScene() {
        pf::Engine& engine = fixture.engine();
        auto& render = engine.addModule<pf::RenderWorld>();
        cube = &engine.createNode("Cube");
        cube->setPosition({1, 2, 3});
        cube->setRotation(pf::Quat::euler(30, 0, 0));
        cube->addComponent<pf::MeshFilter>();
        cube->addComponent<pf::MeshRenderer>().setSharedMaterial(
            std::make_shared<pf::Material>(render.shaders().standard()));
        rot = &cube->addComponent<RotCube>();
        rot->tex = pf::Texture2D::create(4, 4);
    }
    // noStart is static and outlives the scene, so it is cleared here; a true left behind by one
    // scene would make the next one's cube ask the engine to quit.
    ~CubeScene() { Context::noStart = false; }

    void runFrames(int frames) {
        for (int f = 0; f < frames; ++f) fixture.engine().runFrame(1.0f / 60);
    }

    test::ContextFixture fixture;
    pf::Node* cube = nullptr;
    RotCube* rot = nullptr;
};

TEST(RotCube, TurnsAboutItsOwnUpAndShowsItsPicture) {
    CubeScene scene;
    const Vec3 axis = scene.cube->up();
    const pf::Quat start = scene.cube->rotation();
    scene.runFrames(60);
    // 60 frames of 1/60 s at 90 degrees a second make 90 degrees. The axis is in world space, so
    // the turn goes on the left of the start rotation. It can be read once beforehand because
    // turning about an axis leaves that axis where it was.
    const pf::Quat expected = pf::Quat::angleAxis(90, axis) * start;
    EXPECT_NEAR(pf::Quat::angle(scene.cube->rotation(), expected), 0, 0.05f);
    EXPECT_EQ(scene.cube->getComponent<pf::MeshRenderer>()->material()->mainTexture(), scene.rot->tex);
    const Vec3 at = scene.cube->position();
    EXPECT_NEAR(at.y, 2, 1e-5f) << "not held away outside start-up stage 3";
}

TEST(RotCube, IsHeldOutOfViewDuringStartUpStageThreeAndKeepsTurning) {
    struct Row {
        float stage;
        bool held;
    };
    // Stages 2 and 4 sit on either side of 3, so the rows show that the cube is held at that stage
    // and not from it onwards.
    const std::vector<Row> rows = {{2, false}, {3, true}, {4, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        CubeScene scene;
        scene.fixture.context().initState.store(row.stage);
        const pf::Quat start = scene.cube->rotation();
        const Vec3 axis = scene.cube->up();
        scene.runFrames(30);
        const Vec3 at = scene.cube->position();
        if (row.held) {
            EXPECT_NEAR(at.x, 0, 1e-4f);
            EXPECT_NEAR(at.y, RotCube::kHiddenHeight, 1e-3f);
            EXPECT_NEAR(at.z, 0, 1e-4f);
        } else {
            EXPECT_NEAR(at.y, 2, 1e-5f);
        }
        // 30 frames are half a second, so 45 degrees, expected of the held cube and the visible
        // ones alike.
        const pf::Quat expected = pf::Quat::angleAxis(45, axis) * start;
        EXPECT_NEAR(pf::Quat::angle(scene.cube->rotation(), expected), 0, 0.05f);
    }
}

TEST(RotCube, QuitsWhenTheStartUpFoundNoEdition) {
    for (const bool noStart : {false, true}) {
        SCOPED_TRACE(noStart);
        CubeScene scene;
        Context::noStart = noStart;
        scene.runFrames(1);
        EXPECT_EQ(scene.fixture.engine().quitRequested(), noStart);
    }
}

}  // namespace
}  // namespace rcsim
