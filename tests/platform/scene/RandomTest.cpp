/*
 * Draws 1000 floats at a time from an engine's random source and checks that the sequence depends
 * on the seed alone, stays in [0, 1) and is spread evenly.
 */
#include "platform/scene/Random.h"

#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

namespace pf = rcsim::platform;

TEST(Random, TheSameSeedRepeatsTheSequenceInZeroToOne) {
    const auto draw = [](pf::Random& random) {
        std::vector<float> values(1000);
        for (float& value : values) value = random.value();
        return values;
    };
    pf::Engine first;
    pf::Engine second;
    const std::vector<float> firstRun = draw(first.random());
    // Two engines start alike, so a headless scenario repeats without seeding.
    EXPECT_EQ(draw(second.random()), firstRun);
    for (float value : firstRun) {
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    // Roughly uniform: each tenth of the range gets its share.
    std::array<int, 10> tenths{};
    // The cast truncates, so 0.37 counts in slot 3. A value below 1 gives index 9 at most, which
    // keeps the array access in range.
    for (float value : firstRun) ++tenths[static_cast<std::size_t>(value * 10.0f)];
    for (int count : tenths) EXPECT_NEAR(count, 100, 40);

    // Seeding restarts the sequence even though 1000 values were already drawn.
    first.random().seed(42);
    const std::vector<float> seeded = draw(first.random());
    first.random().seed(42);
    EXPECT_EQ(draw(first.random()), seeded);
    EXPECT_NE(seeded, firstRun);
    first.random().seed(43);
    EXPECT_NE(draw(first.random()), seeded);
}
