/*
 * Plays an app, a user and an ad network against a service whose request results are scripted in
 * advance. Calls such as request() and show() queue events, poll() hands them to the listener in
 * order, and calls() keeps the app's side of the exchange.
 */
#include "platform/services/ScriptedAdService.h"

#include "platform/services/AdEventLog.h"

#include <gtest/gtest.h>

namespace pf = rcsim::platform;
using pf::AdEventType;
using pf::AdKind;
using Outcome = pf::ScriptedAdService::Outcome;

using EventLog = rcsim::test::AdEventLog;

TEST(ScriptedAdService, PlaysItsScript) {
    pf::ScriptedAdService ads;
    EventLog log(ads);
    // Outcomes are kept per ad kind and used up one per request: the first interstitial request
    // fails, the second loads.
    ads.script(AdKind::Interstitial, Outcome::Fail);
    ads.script(AdKind::Interstitial, Outcome::Load);
    ads.script(AdKind::Banner, Outcome::Load);

    ads.request(AdKind::Interstitial);  // scripted to fail
    ads.show(AdKind::Interstitial);     // nothing loaded: no Opened
    ads.request(AdKind::Interstitial);  // loads
    ads.show(AdKind::Interstitial);
    // True because an interstitial is open at this point; the banner below is already hidden, so
    // closing it returns false.
    EXPECT_TRUE(ads.userCloses(AdKind::Interstitial));
    ads.show(AdKind::Interstitial);  // used up by the first show
    ads.request(AdKind::Banner);
    ads.show(AdKind::Banner);
    ads.hide(AdKind::Banner);  // the app hides it: no Closed
    EXPECT_FALSE(ads.userCloses(AdKind::Banner));
    // The only banner outcome went to the first request, so this one ends in FailedToLoad.
    ads.request(AdKind::Banner);  // beyond the script
    ads.poll();

    const std::vector<std::pair<AdKind, AdEventType>> expected = {
        {AdKind::Interstitial, AdEventType::FailedToLoad},
        {AdKind::Interstitial, AdEventType::Loaded},
        {AdKind::Interstitial, AdEventType::Opened},
        {AdKind::Interstitial, AdEventType::Closed},
        {AdKind::Banner, AdEventType::Loaded},
        {AdKind::Banner, AdEventType::Opened},
        {AdKind::Banner, AdEventType::FailedToLoad},
    };
    EXPECT_EQ(log.events, expected);
    // Shows that opened nothing are still listed, while userCloses() and poll() are not.
    const std::vector<std::string> calls = {
        "request interstitial", "show interstitial", "request interstitial", "show interstitial", "show interstitial",
        "request banner",       "show banner",       "hide banner",          "request banner",
    };
    EXPECT_EQ(ads.calls(), calls);
}

TEST(ScriptedAdService, ListenerMayRequestAgainWhileEventsAreDelivered) {
    pf::ScriptedAdService ads;
    int failures = 0;
    ads.setListener([&](const pf::AdEvent& event) {
        if (event.type != AdEventType::FailedToLoad) return;
        if (++failures < 3) ads.request(event.kind);  // retry from inside the callback
    });
    ads.request(AdKind::Banner);
    // Five polls leave room for more retries than the listener makes: one request plus two retries
    // gives three failures.
    for (int frame = 0; frame < 5; ++frame) ads.poll();
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(ads.calls().size(), 3u);
}
