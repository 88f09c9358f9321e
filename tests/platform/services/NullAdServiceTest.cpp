/*
 * Drives an ad service that has no ads: a request is answered with FailedToLoad, and the listener
 * hears of it only inside poll().
 */
#include "platform/services/NullAdService.h"

#include "platform/io/Log.h"
#include "platform/services/AdEventLog.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;
using pf::AdEventType;
using pf::AdKind;

using EventLog = rcsim::test::AdEventLog;

TEST(NullAdService, EveryRequestFailsOnceWithALogLine) {
    pf::LogCapture capture;
    pf::NullAdService ads;
    EventLog log(ads);
    ads.request(AdKind::Banner);
    ads.request(AdKind::Interstitial);
    ads.show(AdKind::Interstitial);
    EXPECT_TRUE(log.events.empty());  // nothing before poll
    ads.poll();
    // A second poll delivers nothing more, so each failure is reported once.
    ads.poll();
    const std::vector<std::pair<AdKind, AdEventType>> expected = {{AdKind::Banner, AdEventType::FailedToLoad},
                                                                  {AdKind::Interstitial, AdEventType::FailedToLoad}};
    // The show() call adds neither an event nor a log line.
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(capture.count("ads:"), 2);
}
