#include "platform/audio/VoiceMix.h"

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

}  // namespace

TEST(VoiceMix, LinearRolloffGain) {
    struct Row {
        float distance, minDistance, maxDistance;
        float gain;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {0.0f, 1.0f, 11.0f, 1.0f},    // inside min: full volume
        {1.0f, 1.0f, 11.0f, 1.0f},    // at min
        {3.5f, 1.0f, 11.0f, 0.75f},   // a quarter of the way
        {6.0f, 1.0f, 11.0f, 0.5f},    // half way
        {10.0f, 1.0f, 11.0f, 0.1f},   // near the end
        {11.0f, 1.0f, 11.0f, 0.0f},   // at max
        {500.0f, 1.0f, 11.0f, 0.0f},  // beyond max
        {5.0f, 0.0f, 10.0f, 0.5f},    // min 0 is allowed
        {2.0f, 2.0f, 2.0f, 1.0f},     // max = min: a hard edge, still full at min
        {2.5f, 2.0f, 2.0f, 0.0f},     // ... and silent past it (no division by zero)
        {3.0f, 5.0f, 4.0f, 1.0f},     // max < min: inside min
        {4.5f, 5.0f, 4.0f, 1.0f},     // max < min: still inside min
        {5.5f, 5.0f, 4.0f, 0.0f},     // max < min: beyond min
        {-3.0f, 1.0f, 11.0f, 1.0f},   // a negative distance counts as 0
        {nan, 1.0f, 11.0f, 1.0f},     // so does a non-finite one
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.distance << " in [" << row.minDistance << ", " << row.maxDistance
                                        << "]");
        EXPECT_NEAR(pf::linearRolloffGain(row.distance, row.minDistance, row.maxDistance), row.gain, 1e-6f);
    }
}

TEST(VoiceMix, DopplerFactor) {
    struct Row {
        const char* what;
        pf::Vec3 listenerVelocity, sourceVelocity;
        float level;
        float factor;
    };
    // Source 10 m ahead of the listener on +z; c = 343.3 m/s.
    const float c = pf::kSpeedOfSound;
    const std::vector<Row> rows = {
        {"still", {}, {}, 1.0f, 1.0f},
        {"source approaching at c/10", {}, {0, 0, -0.1f * c}, 1.0f, 1.0f / 0.9f},
        {"source receding at c/10", {}, {0, 0, 0.1f * c}, 1.0f, 1.0f / 1.1f},
        {"listener approaching at c/10", {0, 0, 0.1f * c}, {}, 1.0f, 1.1f},
        {"both approaching", {0, 0, 0.1f * c}, {0, 0, -0.1f * c}, 1.0f, 1.1f / 0.9f},
        {"moving across the line", {5, 0, 0}, {0, 7, 0}, 1.0f, 1.0f},
        {"level 2 doubles the speeds", {}, {0, 0, -0.1f * c}, 2.0f, 1.0f / 0.8f},
        {"level 0 switches it off", {}, {0, 0, -0.1f * c}, 0.0f, 1.0f},
        {"supersonic source is limited to c/2", {}, {0, 0, -2.0f * c}, 1.0f, 2.0f},
        {"supersonic recession is limited to c/2", {}, {0, 0, 2.0f * c}, 1.0f, 1.0f / 1.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(pf::dopplerFactor({}, row.listenerVelocity, {0, 0, 10}, row.sourceVelocity, row.level), row.factor,
                    1e-5f);
    }
    EXPECT_EQ(pf::dopplerFactor({1, 2, 3}, {0, 0, 50}, {1, 2, 3}, {0, 0, -50}, 1.0f), 1.0f);  // same place
}

TEST(VoiceMix, BlendsDistanceDirectionAndDoppler) {
    struct Row {
        const char* what;
        pf::Quat listenerRotation;
        pf::Vec3 sourcePosition;
        float blend;
        float gain, pitch;
        pf::Vec3 direction;
    };
    // Listener at the origin; source volume 0.8, pitch 1.5, approaching the origin at c/10, roll-off 1..11 m.
    const std::vector<Row> rows = {
        {"2D ignores distance, direction and motion", {}, {6, 0, 0}, 0.0f, 0.8f, 1.5f, {0, 0, 1}},
        {"3D on the right", {}, {6, 0, 0}, 1.0f, 0.4f, 1.5f / 0.9f, {1, 0, 0}},
        {"3D behind", {}, {0, 0, -6}, 1.0f, 0.4f, 1.5f / 0.9f, {0, 0, -1}},
        {"3D above, out of range", {}, {0, 20, 0}, 1.0f, 0.0f, 1.5f / 0.9f, {0, 1, 0}},
        {"listener turned right hears it ahead",
         pf::Quat::angleAxis(90, pf::Vec3::up()),
         {6, 0, 0},
         1.0f,
         0.4f,
         1.5f / 0.9f,
         {0, 0, 1}},
        {"listener turned left hears it behind",
         pf::Quat::angleAxis(-90, pf::Vec3::up()),
         {6, 0, 0},
         1.0f,
         0.4f,
         1.5f / 0.9f,
         {0, 0, -1}},
        // Half blend: half the roll-off loss, half the Doppler level, direction half way to straight ahead.
        {"half blend", {}, {6, 0, 0}, 0.5f, 0.8f * 0.75f, 1.5f / 0.95f, {0.70710677f, 0, 0.70710677f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::ListenerPose listener;
        listener.rotation = row.listenerRotation;
        pf::VoiceInput source;
        source.position = row.sourcePosition;
        source.velocity = pf::Vec3(-row.sourcePosition.normalized() * (0.1f * pf::kSpeedOfSound));
        source.volume = 0.8f;
        source.pitch = 1.5f;
        source.spatialBlend = row.blend;
        source.minDistance = 1.0f;
        source.maxDistance = 11.0f;
        const pf::VoiceMix mix = pf::mixVoice(listener, source);
        EXPECT_NEAR(mix.gain, row.gain, 1e-5f);
        EXPECT_NEAR(mix.pitch, row.pitch, 1e-5f);
        expectNear(mix.direction, row.direction);
    }
}
