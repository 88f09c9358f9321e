/*
 * Schedules banner and interstitial ads from one call per frame. The constructor picks the
 * edition's keyword and reads its timings; without a keyword Update() does nothing. Otherwise
 * Update() polls the service first, so that events change addState, bannerView and interstitual
 * through the handlers, and then tick() decides from those fields what to request, show or remove.
 * An engaged bannerView or interstitual stands for an ad asked of the service, and events for an
 * empty one are dropped.
 */
#include "core/AddManager.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/io/TextTokens.h"
#include "platform/services/AdService.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>

namespace rcsim {

namespace {

constexpr float kBadNumber = -999;       ///< a piece of the options line that is not a whole number
constexpr float kMinBannerTime = 10;     ///< s; a shorter positive banner time is raised to this
constexpr std::size_t kTimingCount = 7;  ///< numbers an options line needs to take effect

struct AdEdition {
    int modelType;
    std::string_view keyword;
    std::string_view bannerAppId;
    std::string_view interAppId;
};

/// Editions with advertisements (APP_IAP). The ad unit identifiers are settings of the build, named after
/// the edition; the desktop's services do not use them.
constexpr std::array<AdEdition, 4> kAdEditions{{
    {Context::APP_HELI, "andrHeliAP", "rcsim-heli-banner", "rcsim-heli-interstitial"},
    {Context::APP_PLANE, "andrPlaneAP", "rcsim-plane-banner", "rcsim-plane-interstitial"},
    {Context::APP_BOATS, "andrBoatAP", "rcsim-boats-banner", "rcsim-boats-interstitial"},
    {Context::APP_ALL, "andrAllAP", "rcsim-all-banner", "rcsim-all-interstitial"},
}};

std::string number(float value) {
    return pf::TextNumbers::format(value);
}

std::string joined(std::initializer_list<float> values) {
    std::string text;
    for (const float value : values) {
        if (!text.empty()) text += ' ';
        text += number(value);
    }
    return text;
}

/// A whole decimal number (optionally signed) filling the piece, within the range of an int.
float wholeNumber(std::string_view piece) {
    const std::optional<int> value = pf::TextNumbers::parseInt(piece, pf::Trim::Exact);
    return value ? static_cast<float>(*value) : kBadNumber;
}

}  // namespace

AddManager::AddManager(Context& c) : ctx(c), service_(c.adService()) {
    pf::Log::info("add manager created ------------------------");
    chooseEdition();
    pf::Log::info("-----------------bannerAppId=" + bannerAppId + " interAppId" + interAppId);
    readAddParams();
}

// The listener captures this, so it is cleared before the object goes away.
AddManager::~AddManager() {
    service_.setListener({});
}

// Another app type, or a model type not in the table, leaves addKeyword empty, which switches off
// both the options reading and Update().
void AddManager::chooseEdition() {
    if (ctx.appType != Context::APP_IAP) return;
    for (const AdEdition& edition : kAdEditions) {
        if (edition.modelType != ctx.modelType) continue;
        addKeyword = std::string(edition.keyword);
        bannerAppId = edition.bannerAppId;
        interAppId = edition.interAppId;
    }
}

void AddManager::readAddParams() {
    if (!addKeyword) return;
    const std::string& keyword = *addKeyword;
    pf::Log::info("Add Keyword=" + keyword + " " + "default addparams " +
                  joined({timeInt1, addFreq1, timeInt2, addFreq2, timeInt3, addFreq3, bannerRotTime}));
    if (!ctx.optionLines) {
        pf::Log::info("optionLines is null, using default values");
        return;
    }
    for (const std::string& line : *ctx.optionLines) {
        if (line.find(keyword) == std::string::npos) continue;
        pf::Log::info("FOUND!!! keyword=" + keyword);
        addOpt = line.substr(keyword.size());
        pf::Log::info("get " + keyword + " string=" + addOpt);
        addParams = stringToFloats(addOpt);
    }
    // Without a matching line addParams is still empty on the first read, and the size test in
    // applyAddParams() keeps the defaults.
    applyAddParams();
}

// Needs addKeyword set, since the log line dereferences it; readAddParams() has checked that. For
// the numbers "600 5 600 3 1200 2 4 8" the banner time 4 is raised to 10 and the pause becomes 8.
// An unreadable piece arrives as -999: it turns into 0 in the first six fields, and as a banner
// time it stays negative, which tick() takes as no banner.
void AddManager::applyAddParams() {
    if (addParams.size() < kTimingCount) return;
    const auto atLeastZero = [](float value) { return std::max(value, 0.0f); };
    timeInt1 = atLeastZero(addParams[0]);
    addFreq1 = atLeastZero(addParams[1]);
    timeInt2 = atLeastZero(addParams[2]);
    addFreq2 = atLeastZero(addParams[3]);
    timeInt3 = atLeastZero(addParams[4]);
    addFreq3 = atLeastZero(addParams[5]);
    bannerRotTime = addParams[6];
    if (bannerRotTime > 0 && bannerRotTime < kMinBannerTime) bannerRotTime = kMinBannerTime;
    if (addParams.size() > 7) bannerPauseTime = addParams[7];
    // The ninth number is skipped. The tenth is clamped before the cast, so the channel is 0 or 1,
    // and a shorter line sets it to 0.
    ctx.showVideoChannel = addParams.size() > 9 ? static_cast<int>(std::clamp(addParams[9], 0.0f, 1.0f)) : 0;
    pf::Log::info("Reading ADD options: loaded " + *addKeyword + " " +
                  joined({timeInt1, addFreq1, timeInt2, addFreq2, timeInt3, addFreq3, bannerRotTime, bannerPauseTime}));
}

// Two spaces in a row enclose an empty piece, so "5  3" gives 5, -999, 3 and shifts the later
// numbers by one place. Empty text gives a single -999, not an empty list.
std::vector<float> AddManager::stringToFloats(std::string_view s) {
    std::vector<float> numbers;
    std::string_view rest = pf::TextTokens::trim(s);
    while (true) {
        const std::size_t space = rest.find(' ');
        numbers.push_back(wholeNumber(rest.substr(0, space)));
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return numbers;
}

void AddManager::Update(float dt, float sceneId, bool showInterstit) {
    if (sceneId < 0) return;
    if (ctx.showNoAdds || !addKeyword) return;
    try {
        // Events are delivered only inside this poll, to the scheduler ticking now.
        service_.setListener([this](const pf::AdEvent& event) { onAdEvent(event); });
        // Polling before the tick lets an interstitial reported as loaded now be shown in this
        // same call.
        service_.poll();
        tick(dt, showInterstit);
    } catch (const std::exception& error) {
        // An exception ends this tick only; fields already changed keep their new values and the
        // next frame goes on from them.
        pf::Log::error(std::string("AddManager: update exception:") + error.what());
    }
}

void AddManager::tick(float dt, bool showInterstit) {
    addFreq = currentFrequency();
    // Frequency 0 takes both ads away for a stock model. An imported model goes on: its banner
    // cycles and an interstitial is requested, but the addFreq > 0 test below keeps it from being
    // shown.
    if (!currentModelImported() && addFreq == 0) {
        DestroyBanner();
        destroyInterstitial();
        return;
    }
    // Both conditions are needed. After a show interRequested is 0 while interstitual stays set
    // until the close, so the next request waits for it; after a failure interstitual is empty but
    // interRequested stays 1, which stops a repeat.
    if (!interstitual && interRequested == 0) {
        interRequested = 1;
        addState = ADD_STATE1;
        RequestInterstitial();
        pf::Log::info("request inter loadCount=" + number(loadCount));
    }
    if (showInterstit) {
        pf::Log::info("-----------showInterstit=true  loadCount=" + number(loadCount) + " addFreq=" + number(addFreq));
        // With addFreq 5, a loadCount of 4 shows nothing and 5 does. If the ad is not loaded yet,
        // loadCount is left alone, so a later flight setup can try again.
        if (addFreq > 0 && addFreq <= loadCount) {
            pf::Log::info("atempt to play inter loadCount=" + number(loadCount) +
                          " ctx.addMan.addState=" + number(addState));
            if (addState == ADD_STATE2) {
                addState = ADD_STATE3;
                ShowInterstitial();
                interRequested = 0;
                pf::Log::info("load inter loadCount=" + number(loadCount));
            }
        }
    }
    bannerTime += dt;
    // With the defaults bannerTime starts at -5, a banner is requested once it reaches 0 and
    // removed once it passes 55; the time then jumps back to -5, so a cycle lasts about 60 s.
    if (bannerRotTime <= 0) {
        DestroyBanner();
    } else if (bannerTime >= 0) {
        if (bannerTime > bannerRotTime) {
            bannerTime = -bannerPauseTime;
            DestroyBanner();
        } else if (!bannerView) {
            CreateBanner();
        }
    }
}

// The intervals are lengths laid end to end, so their sums are compared. With the defaults, 1000 s
// of use falls in the second interval and gives 3, and from 3600 s on the result is 1. An interval
// of 0 is passed over.
float AddManager::currentFrequency() const {
    const float useTime = static_cast<float>(ctx.getTotalUseTime());
    if (useTime < timeInt1) return addFreq1;
    if (useTime < timeInt1 + timeInt2) return addFreq2;
    if (useTime < timeInt1 + timeInt2 + timeInt3) return addFreq3;
    return 1;
}

// An index out of range or an empty item counts as a stock model.
bool AddManager::currentModelImported() const {
    if (ctx.curModel < 0 || static_cast<std::size_t>(ctx.curModel) >= ctx.modelItems.size()) return false;
    const std::shared_ptr<GameItem>& item = ctx.modelItems[static_cast<std::size_t>(ctx.curModel)];
    return item != nullptr && item->importedContent != 0;
}

void AddManager::RequestInterstitial() {
    // Set before the request, because onAdEvent() drops interstitial events while this is empty.
    interstitual = PlacedAd{};
    service_.request(pf::AdKind::Interstitial);
}

void AddManager::ShowInterstitial() {
    if (!interstitual) return;
    if (interstitual->loaded)
        service_.show(pf::AdKind::Interstitial);
    else
        pf::Log::info("Interstitial is not ready yet");
}

void AddManager::CreateBanner() {
    if (bannerView) return;
    buildBanner();
    pf::Log::info("Create banner");
}

void AddManager::buildBanner() {
    bannerView = PlacedAd{};
    service_.request(pf::AdKind::Banner);
    pf::Log::info("Load Banner");
}

void AddManager::DestroyBanner() {
    if (!bannerView) return;
    service_.hide(pf::AdKind::Banner);
    bannerShown = 0;
    bannerView.reset();
    pf::Log::info("Remove banner");
}

// An ad taken away while showing resets loadCount as a close would; one merely loaded leaves the
// count alone. The state must be tested before it is set to idle. Clearing interRequested lets
// tick() request again once the frequency allows ads.
void AddManager::destroyInterstitial() {
    if (!interstitual) return;
    service_.hide(pf::AdKind::Interstitial);
    interstitual.reset();
    if (addState == ADD_STATE3) loadCount = 0;
    addState = ADD_STATE0;
    interRequested = 0;
}

void AddManager::onAdEvent(const pf::AdEvent& event) {
    // Events of an ad already destroyed are not listened to any more.
    if (event.kind == pf::AdKind::Interstitial) {
        if (!interstitual) return;
        switch (event.type) {
            case pf::AdEventType::Loaded:
                HandleInterstitialLoaded();
                break;
            case pf::AdEventType::FailedToLoad:
                HandleInterstitialFailedToLoad(event.message);
                break;
            case pf::AdEventType::Opened:
                HandleInterstitialOpened();
                break;
            case pf::AdEventType::Closed:
                HandleInterstitialClosed();
                break;
        }
        return;
    }
    if (!bannerView) return;
    switch (event.type) {
        case pf::AdEventType::Loaded:
            // The order matters: HandleAdLoaded() sets bannerShown to 0 and shows the banner, then
            // HandleAdOpened() sets it to 1.
            HandleAdLoaded();
            HandleAdOpened();
            break;
        case pf::AdEventType::FailedToLoad:
            HandleAdFailedToLoad(event.message);
            break;
        case pf::AdEventType::Closed:
            HandleAdClosed();
            break;
        case pf::AdEventType::Opened:
            break;  // a banner's opening is not listened to
    }
}

// Two marks are set because tick() tests addState before a show and ShowInterstitial() tests the
// loaded flag.
void AddManager::HandleInterstitialLoaded() {
    pf::Log::info("HandleInterstitialLoaded event received");
    if (interstitual) interstitual->loaded = true;
    addState = ADD_STATE2;
}

// interRequested is left at 1 here, unlike in destroyInterstitial(), so tick() does not ask again
// straight away.
void AddManager::HandleInterstitialFailedToLoad(std::string_view message) {
    pf::Log::info("HandleInterstitialFailedToLoad event received with message: " + std::string(message));
    addState = ADD_STATE0;
    interstitual.reset();
    loadCount = 0;
}

void AddManager::HandleInterstitialOpened() {
    pf::Log::info("HandleInterstitialOpened event received");
}

// The show has already set interRequested to 0, so emptying interstitual lets the tick after this
// poll request the next ad.
void AddManager::HandleInterstitialClosed() {
    pf::Log::info("HandleInterstitialClosed event received");
    if (!interstitual) return;
    addState = ADD_STATE0;
    interstitual.reset();
    loadCount = 0;
}

void AddManager::HandleAdLoaded() {
    pf::Log::info("HandleAdLoaded event received");
    bannerShown = 0;
    // A loaded banner goes on screen at once.
    service_.show(pf::AdKind::Banner);
}

void AddManager::HandleAdOpened() {
    pf::Log::info("HandleAdOpened event received");
    bannerShown = 1;
}

// bannerView stays set, so CreateBanner() is not called again until the cycle has removed this
// banner and the pause has passed.
void AddManager::HandleAdFailedToLoad(std::string_view message) {
    pf::Log::info("HandleFailedToReceiveAd event received with message: " + std::string(message));
    bannerShown = 0;
}

void AddManager::HandleAdClosed() {
    pf::Log::info("HandleAdClosed event received");
    bannerShown = 0;
}

}  // namespace rcsim
