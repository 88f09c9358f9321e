/*
 * Drives the ad scheduler through simulated seconds and play starts against a scripted ad service,
 * and checks which calls it makes and when. make() builds the AddManager from option lines, tick()
 * passes time to its Update, and playStart() raises loadCount as the play screen would. The
 * service answers requests with the outcomes queued by script() and records the calls, which
 * callCount() reads back. Edition, flags and option lines have to be set before make(), while
 * totalUseTime can change between ticks. An answer to a request shows in the scheduler's state on
 * a later tick.
 */
#include "core/AddManager.h"

#include "core/ContextFixture.h"
#include "core/GameItem.h"
#include "platform/io/Log.h"
#include "platform/services/ScriptedAdService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

using Outcome = pf::ScriptedAdService::Outcome;
constexpr float kPlayScreen = 2;  // the play screen's number

/// The all-models edition with ads, a scripted ad service and one stock model as the current model.
class AddManagerTest : public ::testing::Test {
protected:
    AddManagerTest() {
        auto scripted = std::make_unique<pf::ScriptedAdService>();
        // The raw pointer is taken before the move, because scripted is null afterwards. It is
        // valid as long as the context keeps this service.
        service = scripted.get();
        fixture->setAdService(std::move(scripted));
        fixture->modelItems.push_back(std::make_shared<GameItem>());
    }
    // The option lines are stored first because the constructor reads them. Calling make() again
    // replaces the earlier manager, and references to that one must no longer be used.
    AddManager& make(std::optional<TextLines> optionLines = std::nullopt) {
        fixture->optionLines = std::move(optionLines);
        fixture->addMan = std::make_unique<AddManager>(fixture.context());
        return *fixture->addMan;
    }
    void tick(float seconds = 1, bool showInterstit = false) {
        fixture->addMan->Update(seconds, kPlayScreen, showInterstit);
    }
    /// A play start: the play screen counts it and ticks once with the interstitial allowed.
    void playStart() {
        // The count rises before the tick, so the scheduler already sees this start. The tick
        // lasts 0 seconds, which leaves the banner's clock alone.
        fixture->addMan->loadCount += 1;
        tick(0, true);
    }
    // A call counts only when its whole text matches, such as "request banner".
    int callCount(std::string_view call) const {
        return static_cast<int>(std::count(service->calls().begin(), service->calls().end(), call));
    }

    ContextFixture fixture;
    pf::ScriptedAdService* service = nullptr;  // owned by the context
    // Capture begins before the constructor body and so before any make(), which lets tests find
    // messages logged while the manager is built.
    pf::LogCapture log;
};

TEST_F(AddManagerTest, TheOptionsLineSetsTheTimings) {
    struct Row {
        const char* what;
        TextLines lines;
        std::vector<float>
            timings;  // timeInt1 addFreq1 timeInt2 addFreq2 timeInt3 addFreq3 bannerRotTime bannerPauseTime
        int showVideoChannel;
    };
    const std::vector<float> defaults = {900, 5, 900, 3, 1800, 2, 55, 5};
    // After the keyword come three pairs of interval and frequency, then the banner time; these
    // seven are required. The eighth number is the pause and the tenth the video flag, so "20 7 0
    // 1" means 20 s on, 7 s off and the flag set. The minimum of 10 s applies to a positive banner
    // time such as 5, while 0 and the unreadable mark -999 stay as they are.
    const std::vector<Row> rows = {
        {"a short banner time is raised to 10 s",
         {"andrAllAP 600 4 600 3 1200 2 5"},
         {600, 4, 600, 3, 1200, 2, 10, 5},
         0},
        {"a banner time of 0 turns banners off", {"andrAllAP 1 2 3 4 5 6 0"}, {1, 2, 3, 4, 5, 6, 0, 5}, 0},
        {"six numbers change nothing", {"andrAllAP 1 2 3 4 5 6"}, defaults, 0},
        {"another edition's line is not read", {"andrHeliAP 1 2 3 4 5 6 20"}, defaults, 0},
        {"pause time and video flag", {"andrAllAP 1 2 3 4 5 6 20 7 0 1"}, {1, 2, 3, 4, 5, 6, 20, 7}, 1},
        {"the video flag is clamped to 1", {"andrAllAP 1 2 3 4 5 6 20 7 0 5"}, {1, 2, 3, 4, 5, 6, 20, 7}, 1},
        {"words, fractions and negatives become 0", {"andrAllAP -5 x 3.5 4 5 6 20"}, {0, 0, 0, 4, 5, 6, 20, 5}, 0},
        {"an unreadable banner time means no banner", {"andrAllAP 1 2 3 4 5 6 many"}, {1, 2, 3, 4, 5, 6, -999, 5}, 0},
        {"a later matching line wins",
         {"andrAllAP 1 2 3 4 5 6 20", "andrAllAP 7 8 9 10 11 12 30"},
         {7, 8, 9, 10, 11, 12, 30, 5},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A value that no row expects is put in first, so a flag left over from the previous row
        // cannot pass for this one's result.
        fixture->showVideoChannel = -1;
        const AddManager& ads = make(row.lines);
        const std::vector<float> got = {ads.timeInt1, ads.addFreq1, ads.timeInt2,      ads.addFreq2,
                                        ads.timeInt3, ads.addFreq3, ads.bannerRotTime, ads.bannerPauseTime};
        EXPECT_EQ(got, row.timings);
        // Rows that expect the defaults are those whose line was not applied, so there is no flag
        // to compare.
        if (row.timings != defaults) {
            EXPECT_EQ(fixture->showVideoChannel, row.showVideoChannel);
        }
    }
}

TEST_F(AddManagerTest, WithoutOptionLinesTheBuiltInTimingsStay) {
    // nullopt means there are no option lines at all, which is a different case from a list
    // without a matching line.
    const AddManager& ads = make(std::nullopt);
    EXPECT_TRUE(log.contains("optionLines is null, using default values"));
    EXPECT_EQ(ads.timeInt1, 900);
    EXPECT_EQ(ads.bannerRotTime, 55);
}

TEST(AddManagerNumbers, PiecesBetweenSingleSpacesAreWholeNumbersOrMinus999) {
    // Spaces at the ends are dropped, but two in a row inside enclose an empty piece, which counts
    // as unreadable. A sign is accepted, while fractions, exponents and numbers too large for a
    // 32-bit integer give -999. Empty text is one unreadable piece, so the result is not empty.
    EXPECT_EQ(AddManager::stringToFloats(" 600 4 "), (std::vector<float>{600, 4}));
    EXPECT_EQ(AddManager::stringToFloats("1  2"), (std::vector<float>{1, -999, 2}));
    EXPECT_EQ(AddManager::stringToFloats("+7 -3 2.5 1e3 99999999999"), (std::vector<float>{7, -3, -999, -999, -999}));
    EXPECT_EQ(AddManager::stringToFloats(""), (std::vector<float>{-999}));
}

TEST_F(AddManagerTest, EditionsWithAdsHaveTheirKeyword) {
    struct Row {
        const char* identifier;
        std::optional<std::string> keyword;
    };
    const std::vector<Row> rows = {
        {"com.larkhaven.vtall", "andrAllAP"},      {"com.larkhaven.vtheli2", "andrHeliAP"},
        {"com.larkhaven.vtplane2", "andrPlaneAP"}, {"com.larkhaven.boat1", "andrBoatAP"},
        {"com.larkhaven.vtapp1", std::nullopt},  // full editions have no ads
        {"com.larkhaven.vtfull", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        // The edition must be set before make(), since the keyword is already fixed when the
        // constructor returns.
        ASSERT_TRUE(fixture->setEdition(row.identifier));
        const AddManager& ads = make({{"andrAllAP 1 2 3 4 5 6 20"}});
        EXPECT_EQ(ads.addKeyword, row.keyword);
        EXPECT_EQ(ads.bannerAppId.empty(), !row.keyword.has_value());
    }
    // Without a keyword the scheduler never asks for an ad.
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(AddManagerTest, TheDesktopPlayerEditionsShowNothing) {
    // The flag is set before the manager is built. The loop below gives it both reasons to ask for
    // an ad, play starts and passing seconds.
    fixture->showNoAdds = true;
    make();
    for (int i = 0; i < 20; ++i) {
        playStart();
        tick();
    }
    EXPECT_TRUE(service->calls().empty());
    EXPECT_EQ(fixture->addMan->bannerShown, 0);
}

TEST_F(AddManagerTest, ANegativeScreenNumberHasNoEffect) {
    AddManager& ads = make();
    for (int i = 0; i < 10; ++i) ads.Update(1, -1, true);
    EXPECT_TRUE(service->calls().empty());
    // The clock begins at -5, the negative of the pause time, and ten ignored seconds leave it
    // there.
    EXPECT_EQ(ads.bannerTime, -5);
}

TEST_F(AddManagerTest, BannersCycleFiftyFiveSecondsOnAndFiveOff) {
    for (int i = 0; i < 2; ++i) service->script(pf::AdKind::Banner, Outcome::Load);
    AddManager& ads = make();
    std::vector<int> requests, removals, shownFrom;
    // The clock runs from -5, so it reaches 0 at second 5 and 55 at second 60, which is not yet
    // past the limit. Second 61 removes the banner and sets the clock back to -5, which puts the
    // next request at 66.
    for (int second = 1; second <= 70; ++second) {
        // Counts taken before and after the tick tell in which second a call was made.
        const int requestsBefore = callCount("request banner");
        const int hidesBefore = callCount("hide banner");
        const float shownBefore = ads.bannerShown;
        tick(1);
        if (callCount("request banner") > requestsBefore) requests.push_back(second);
        if (callCount("hide banner") > hidesBefore) removals.push_back(second);
        if (ads.bannerShown == 1 && shownBefore == 0) shownFrom.push_back(second);
    }
    // Requested on the tick where bannerTime reaches 0, shown once loaded (the next tick), removed on the
    // tick where it passes 55 s, the next one 5 s later.
    EXPECT_EQ(requests, (std::vector<int>{5, 66}));
    EXPECT_EQ(shownFrom, (std::vector<int>{6, 67}));
    EXPECT_EQ(removals, (std::vector<int>{61}));
    EXPECT_EQ(callCount("show banner"), 2);
}

TEST_F(AddManagerTest, AFailedBannerIsNotShownAndNotAskedForAgainUntilTheNextCycle) {
    service->script(pf::AdKind::Banner, Outcome::Fail);
    AddManager& ads = make();
    // Thirty seconds stay inside the first cycle, so a second request could only be a retry.
    for (int second = 1; second <= 30; ++second) tick(1);
    EXPECT_EQ(callCount("request banner"), 1);
    EXPECT_EQ(ads.bannerShown, 0);
    EXPECT_TRUE(log.contains("HandleFailedToReceiveAd event received with message: scripted failure"));
}

TEST_F(AddManagerTest, TheFrequencyFallsWithTheTotalUseTime) {
    struct Row {
        float useTime;  // s; -1: none stored
        float addFreq;
    };
    // The intervals are lengths laid end to end: 900, then 900 + 900 = 1800, then 1800 + 1800 =
    // 3600. A time equal to a limit belongs to the next band, and beyond the last one the
    // frequency is 1. The -1 row counts as the first band.
    const std::vector<Row> rows = {{-1, 5}, {899, 5}, {900, 3}, {1799, 3}, {1800, 2}, {3599, 2}, {3600, 1}, {99999, 1}};
    AddManager& ads = make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.useTime);
        fixture->totalUseTime = row.useTime;
        tick(0);
        EXPECT_EQ(ads.addFreq, row.addFreq);
    }
}

TEST_F(AddManagerTest, TheInterstitialShowsAtTheThirdPlayStartAfterTheLastClosed) {
    // Two loads cover the two rounds. The request after the second close has no scripted outcome,
    // and the test only counts it.
    for (int i = 0; i < 2; ++i) service->script(pf::AdKind::Interstitial, Outcome::Load);
    fixture->totalUseTime = 1000;  // frequency 3
    AddManager& ads = make();
    // The first tick sends the request and the second sees it loaded, so the states go 1, 2. A
    // loaded interstitial then waits for the play starts.
    tick();
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE1);
    tick();
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE2);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        playStart();
        playStart();
        EXPECT_EQ(ads.addState, AddManager::ADD_STATE2);
        playStart();  // the third start shows it and the play screen waits
        EXPECT_EQ(ads.addState, AddManager::ADD_STATE3);
        EXPECT_EQ(callCount("show interstitial"), round + 1);
        tick();
        EXPECT_EQ(ads.addState, AddManager::ADD_STATE3);
        EXPECT_EQ(ads.loadCount, 3);  // showing does not reset the count; closing does

        ASSERT_TRUE(service->userCloses(pf::AdKind::Interstitial));
        tick();  // closed, then a fresh one requested
        EXPECT_EQ(ads.loadCount, 0);
        EXPECT_EQ(ads.addState, AddManager::ADD_STATE1);
        tick();
    }
    // One request at the beginning and one after each of the two closes.
    EXPECT_EQ(callCount("request interstitial"), 3);
}

TEST_F(AddManagerTest, AnInterstitialNotLoadedYetWaitsForALaterStart) {
    fixture->totalUseTime = 5000;  // frequency 1
    AddManager& ads = make();
    service->script(pf::AdKind::Interstitial, Outcome::Load);
    playStart();  // requests it; not loaded at this start
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE1);
    EXPECT_EQ(callCount("show interstitial"), 0);
    // This start finds the ad loaded and shows it in the same tick. The count is 2 by now with a
    // frequency of 1, so reaching the frequency is enough and an exact match is not needed.
    playStart();
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE3);
}

TEST_F(AddManagerTest, AFailedInterstitialIsNeverRequestedAgain) {
    service->script(pf::AdKind::Interstitial, Outcome::Fail);
    // This second outcome would answer a repeated request with a loaded ad, so a retry would show
    // up in both counts below.
    service->script(pf::AdKind::Interstitial, Outcome::Load);
    fixture->totalUseTime = 5000;
    AddManager& ads = make();
    tick();
    // The count is set by hand so that the tick which handles the failure has something to reset.
    ads.loadCount = 4;
    tick();
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE0);
    EXPECT_EQ(ads.loadCount, 0);
    for (int i = 0; i < 10; ++i) playStart();
    EXPECT_EQ(callCount("request interstitial"), 1);
    EXPECT_EQ(callCount("show interstitial"), 0);
}

TEST_F(AddManagerTest, FrequencyZeroMeansNoAdsForAStockModel) {
    service->script(pf::AdKind::Banner, Outcome::Load);
    // The second, fourth and sixth numbers are the frequencies, so the bands up to 3600 s are all
    // zero. The banner time is still 55, so it is the zero frequency that also stops the banners.
    make({{"andrAllAP 900 0 900 0 1800 0 55"}});
    for (int i = 0; i < 20; ++i) {
        playStart();
        tick();
    }
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(AddManagerTest, AnImportedModelKeepsItsBannersButGetsNoInterstitial) {
    service->script(pf::AdKind::Banner, Outcome::Load);
    service->script(pf::AdKind::Interstitial, Outcome::Load);
    // The options match those that silence a stock model, so the import mark alone accounts for
    // the banner. It appears after a few seconds and 20 s is too short for it to be removed again.
    fixture->modelItems[0]->importedContent = 1;
    AddManager& ads = make({{"andrAllAP 900 0 900 0 1800 0 55"}});
    for (int i = 0; i < 20; ++i) {
        playStart();
        tick();
    }
    EXPECT_EQ(ads.bannerShown, 1);
    EXPECT_EQ(callCount("show interstitial"), 0);
    EXPECT_NE(ads.addState, AddManager::ADD_STATE3);
}

TEST_F(AddManagerTest, DroppingAShowingInterstitialReleasesThePlayScreen) {
    // Frequency 3 below 100 s of use, 0 from 100 s to 300 s, then 1.
    for (int i = 0; i < 2; ++i) service->script(pf::AdKind::Interstitial, Outcome::Load);
    fixture->totalUseTime = 50;
    AddManager& ads = make({{"andrAllAP 100 3 100 0 100 0 55"}});
    tick();
    tick();
    for (int i = 0; i < 3; ++i) playStart();
    ASSERT_EQ(ads.addState, AddManager::ADD_STATE3);

    // Use time passes into the band without ads while the interstitial is on screen.
    fixture->totalUseTime = 150;
    // A single tick in the band without ads has to hide the interstitial, discard it and clear the
    // count. If the state stayed at 3, the play screen would go on waiting for a close that can no
    // longer come.
    tick();
    EXPECT_FALSE(ads.interstitual.has_value());
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE0);  // the play screen is not held any more
    EXPECT_EQ(ads.loadCount, 0);
    EXPECT_EQ(callCount("hide interstitial"), 1);

    // Once ads are due again a new interstitial is asked for.
    fixture->totalUseTime = 400;
    tick();
    EXPECT_EQ(ads.addState, AddManager::ADD_STATE1);
    EXPECT_EQ(callCount("request interstitial"), 2);
}

}  // namespace
}  // namespace rcsim::test
