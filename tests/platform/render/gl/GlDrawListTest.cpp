#include "platform/render/gl/GlDrawList.h"

#include "GlSceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf = rcsim::platform;
using rcsim::test::GlSceneFixture;

using GlDrawListTest = GlSceneFixture;

TEST_F(GlDrawListTest, TransparentDrawsBlendBackToFrontAfterOpaqueOnesWithinTheirQueues) {
    // A half-transparent blue quad in front of a red one, over black. Blue over red over black is
    // (0.25, 0, 0.5); red over blue would be (0.5, 0, 0.25).
    const pf::Color blueOverRed(0.251f, 0.0f, 0.502f);
    const pf::Color redOverBlue(0.502f, 0.0f, 0.251f);
    struct Row {
        const char* what;
        bool farOpaque;  // the far quad opaque red instead of half-transparent red
        int farQueue;    // -1: the shader's
        bool nearFirst;  // creation order
        pf::Color expected;
    };
    const std::vector<Row> rows = {
        {"far one created first", false, -1, false, blueOverRed},
        {"near one created first", false, -1, true, blueOverRed},
        // A later queue draws later, whatever the distance.
        {"far one in a later queue", false, 3100, true, redOverBlue},
        // Opaque draws come first even when created last; blending then sees them.
        {"opaque far one created last", true, -1, true, pf::Color(0.498f, 0.0f, 0.502f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open({});
        pf::Camera& camera = orthoCamera(16, 16, 1.0f);
        auto nearMaterial = material("Unlit/Transparent");
        nearMaterial->setMainTexture(solidTexture({0, 0, 255, 128}));
        std::shared_ptr<pf::Material> farMaterial;
        if (row.farOpaque) {
            farMaterial = unlitColor(pf::Color::red());
        } else {
            farMaterial = material("Unlit/Transparent");
            farMaterial->setMainTexture(solidTexture({255, 0, 0, 128}));
        }
        farMaterial->setRenderQueue(row.farQueue);
        const auto placeNear = [&] { place("near", quad(2), nearMaterial, {0, 0, 0}); };
        const auto placeFar = [&] { place("far", quad(2), farMaterial, {0, 0, 1}); };
        if (row.nearFirst) {
            placeNear();
            placeFar();
        } else {
            placeFar();
            placeNear();
        }

        renderFrame();
        expectRgbNear(pixel(*camera.targetTexture(), 8, 8), row.expected, 2.5f / 255.0f);
    }
}
