#include "platform/render/SkyDome.h"

#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace pf = rcsim::platform;

namespace {

void expectNear(const pf::Vec3& actual, const pf::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void expectNear(const pf::Color& actual, const pf::Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
}

class SkyDomeTest : public testing::Test {
protected:
    pf::Engine engine;
    pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
    pf::Node& domeNode = engine.createNode("Sky Dome");
    pf::SkyDome& dome = domeNode.addComponent<pf::SkyDome>();
};

TEST_F(SkyDomeTest, TheSunStandsWhereElevationAndAzimuthSay) {
    struct Row {
        const char* what;
        float elevation, azimuth;
        pf::Vec3 towards;
    };
    const std::vector<Row> rows = {
        {"overhead", 90, 0, {0, 1, 0}},
        {"on the horizon ahead", 0, 0, {0, 0, 1}},
        {"on the horizon to the right", 0, 90, {1, 0, 0}},
        {"behind, 30 degrees up", 30, 180, {0, 0.5f, -0.8660254f}},
        {"below the horizon (night)", -90, 0, {0, -1, 0}},
        // Past the zenith the elevation stops at 90.
        {"clamped", 120, 0, {0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dome.setSunElevation(row.elevation);
        dome.setSunAzimuth(row.azimuth);
        expectNear(dome.sunDirection(), row.towards);
    }
}

TEST_F(SkyDomeTest, TheGradientRunsFromGroundThroughHorizonToZenith) {
    dome.setTopColor({0, 0, 1});
    dome.setHorizonColor({1, 1, 1});
    dome.setGroundColor({0, 0.5f, 0});
    struct Row {
        const char* what;
        pf::Vec3 direction;
        pf::Color expected;
    };
    const std::vector<Row> rows = {
        {"zenith", {0, 5, 0}, {0, 0, 1}},
        {"horizon", {3, 0, 4}, {1, 1, 1}},
        {"no direction reads as the horizon", {0, 0, 0}, {1, 1, 1}},
        {"a quarter up: half way (square root)", {0.9682458f, 0.25f, 0}, {0.5f, 0.5f, 1}},
        {"straight down", {0, -1, 0}, {0, 0.5f, 0}},
        {"just below the horizon: mostly horizon", {0.9950372f, -0.0995037f, 0}, {0.6019851f, 0.8009926f, 0.6019851f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectNear(dome.colorAt(row.direction), row.expected);
    }
}

TEST_F(SkyDomeTest, NonFiniteSettingsAreIgnored) {
    pf::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    dome.setSunElevation(20);
    dome.setSunIntensity(0.7f);
    dome.setSunElevation(nan);
    dome.setSunAzimuth(std::numeric_limits<float>::infinity());
    dome.setSunIntensity(nan);
    EXPECT_FLOAT_EQ(dome.sunElevation(), 20);
    EXPECT_FLOAT_EQ(dome.sunIntensity(), 0.7f);
    EXPECT_EQ(log.count("SkyDome: ignored a non-finite"), 3);
    dome.setSunIntensity(-2);
    EXPECT_FLOAT_EQ(dome.sunIntensity(), 0);
}

TEST_F(SkyDomeTest, TheWorldUsesTheFirstDomeThatIsOn) {
    EXPECT_EQ(world.activeSkyDome(), &dome);
    pf::SkyDome& spare = engine.createNode("Spare Dome").addComponent<pf::SkyDome>();
    EXPECT_EQ(world.activeSkyDome(), &dome);
    // Switched off by its node or by itself: the next one counts, then none.
    domeNode.setActive(false);
    EXPECT_EQ(world.activeSkyDome(), &spare);
    spare.setEnabled(false);
    EXPECT_EQ(world.activeSkyDome(), nullptr);
    domeNode.setActive(true);
    EXPECT_EQ(world.activeSkyDome(), &dome);
    engine.destroyImmediate(domeNode);
    EXPECT_EQ(world.activeSkyDome(), nullptr);
}

TEST_F(SkyDomeTest, AmbientLiesBetweenSkyAndGround) {
    dome.setTopColor({0, 0, 0.9f});
    dome.setHorizonColor({0.9f, 0.9f, 0.9f});
    dome.setGroundColor({0.1f, 0.1f, 0.1f});
    // Sky half: two thirds of the way to the zenith colour; then the mean with the ground.
    expectNear(dome.ambientColor(), {0.2f, 0.2f, 0.5f});
}

}  // namespace
