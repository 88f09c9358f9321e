#include "platform/services/NullAdService.h"

#include "platform/io/Log.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;
using pf::AdEventType;
using pf::AdKind;

namespace {

/// Listens to a service and keeps what poll() delivered.
struct EventLog {
    std::vector<std::pair<AdKind, AdEventType>> events;
    explicit EventLog(pf::AdService& service) {
        service.setListener([this](const pf::AdEvent& event) { events.emplace_back(event.kind, event.type); });
    }
};

}  // namespace

TEST(NullAdService, EveryRequestFailsOnceWithALogLine) {
    pf::LogCapture capture;
    pf::NullAdService ads;
    EventLog log(ads);
    ads.request(AdKind::Banner);
    ads.request(AdKind::Interstitial);
    ads.show(AdKind::Interstitial);
    EXPECT_TRUE(log.events.empty());  // nothing before poll
    ads.poll();
    ads.poll();
    const std::vector<std::pair<AdKind, AdEventType>> expected = {{AdKind::Banner, AdEventType::FailedToLoad},
                                                                  {AdKind::Interstitial, AdEventType::FailedToLoad}};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(capture.count("ads:"), 2);
}
