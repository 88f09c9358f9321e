/*
 * Captures the log to check that one analytics event becomes one line: its name, then key=value
 * pairs separated by spaces, in the order given.
 */
#include "platform/services/Analytics.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;

TEST(Analytics, EventIsOneLogLineWithItsParametersInOrder) {
    pf::LogCapture capture;
    const pf::Analytics analytics;
    analytics.event("model_selected", {{"model", "Cub"}, {"edition", "all"}});
    analytics.event("app_start");
    EXPECT_EQ(capture.count("analytics: model_selected model=Cub edition=all"), 1);
    EXPECT_EQ(capture.count("analytics: app_start"), 1);
    EXPECT_EQ(capture.lines().size(), 2u);
}
