#include "platform/render/gl/GlParticleRenderer.h"

#include "GlSceneFixture.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

using GlParticleRendererTest = GlSceneFixture;

TEST_F(GlParticleRendererTest, ParticlesAreCameraFacingSquaresOfTheirSize) {
    const pf::Color startColor(1.0f, 0.5f, 0.25f, 1.0f);
    struct Row {
        const char* what;
        pf::Vec3 cameraAt;   // m; the camera looks at the origin
        float startSize;     // m
        float minSize;       // fraction of the viewport height
        int probeX, probeY;  // pixel of the 16 × 16 view of 2 m
        bool covered;
    };
    const std::vector<Row> rows = {
        {"centre, seen from the front", {0, 0, -10}, 1.0f, 0.0f, 8, 8, true},
        {"inside the square's edge", {0, 0, -10}, 1.0f, 0.0f, 5, 10, true},
        {"outside the square", {0, 0, -10}, 1.0f, 0.0f, 2, 8, false},
        // A billboard turns to face every camera.
        {"seen from the side", {-10, 0, 0}, 1.0f, 0.0f, 8, 8, true},
        {"seen from above", {0, 10, 0}, 1.0f, 0.0f, 5, 10, true},
        {"too small to cover a pixel centre", {0, 0, -10}, 0.01f, 0.0f, 8, 8, false},
        {"grown to the smallest screen size", {0, 0, -10}, 0.01f, 0.5f, 5, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& camera = orthoCamera(16, 16, 1.0f);
        camera.node().setPosition(row.cameraAt);
        camera.node().lookAt(pf::Vec3::zero(), std::fabs(row.cameraAt.y) > 0 ? pf::Vec3::forward() : pf::Vec3::up());
        auto& system = engine().createNode("spray").addComponent<pf::ParticleSystem>();
        system.main.startSpeed = 0.0f;
        system.main.startSize = row.startSize;
        system.main.startColor = startColor;
        system.shape.radius = 0.0f;
        system.emission.rateOverTime = 100.0f;
        system.rendering.material = material("Particles/Alpha Blended");  // tint 0.5 grey: shows the colour
        system.rendering.minParticleSize = row.minSize;
        system.play();
        system.simulate(0.05f);
        ASSERT_GT(system.particleCount(), 0);

        renderFrame();
        const pf::Color seen = pixel(*camera.targetTexture(), row.probeX, row.probeY);
        expectRgbNear(seen, row.covered ? startColor : pf::Color::black(), 2.5f / 255.0f);
    }
}
