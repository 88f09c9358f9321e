#pragma once
// The advertisement scheduler, owned by the context (addMan) and ticked once
// per frame by every screen (Update). It keeps one banner cycling at the top
// of the screen — requested once bannerTime reaches 0, shown when it loads,
// removed after bannerRotTime seconds, then a pause of bannerPauseTime — and
// keeps one interstitial loaded, shown on a play start once at least addFreq
// starts (loadCount) have passed since the last one closed; addFreq falls
// from addFreq1 to 1 as the total use time passes timeInt1, + timeInt2,
// + timeInt3 seconds. The timings come from the edition's keyword line of the
// options file:
//   <keyword> timeInt1 addFreq1 timeInt2 addFreq2 timeInt3 addFreq3 bannerRotTime [bannerPauseTime [_ [video]]]
// (whole numbers separated by single spaces; intervals and frequencies below
// 0 become 0, a banner time in (0, 10) becomes 10; fewer than 7 numbers
// change nothing). Editions without ads (no keyword), the desktop player
// editions (showNoAdds) and a stock model with frequency 0 get no ads.
//
// The ads come from the context's ad service; its events (polled by Update)
// reach the handlers, which only set fields. Interstitial states: ADD_STATE0
// idle → ADD_STATE1 requested → ADD_STATE2 loaded → ADD_STATE3 showing →
// ADD_STATE0 when closed; the play screen holds its own work while the state
// is ADD_STATE3. A failed interstitial is not requested again in the run.
// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class AdService;
struct AdEvent;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class Context;

class AddManager {
public:
    static constexpr float ADD_STATE0 = 0;  ///< idle
    static constexpr float ADD_STATE1 = 1;  ///< interstitial requested
    static constexpr float ADD_STATE2 = 2;  ///< interstitial loaded
    static constexpr float ADD_STATE3 = 3;  ///< interstitial showing

    /// An ad asked of the service: exists from its request until it is destroyed.
    struct PlacedAd {
        bool loaded = false;  ///< the service reported it loaded
    };

    /// Defaults, the edition's keyword and ad unit identifiers, then readAddParams(); listens to the
    /// context's ad service.
    explicit AddManager(Context& c);
    ~AddManager();
    AddManager(const AddManager&) = delete;
    AddManager& operator=(const AddManager&) = delete;

    float timeInt1 = 900;                   ///< first use-time interval, s
    float addFreq1 = 5;                     ///< interstitial frequency in the first interval, play starts
    float timeInt2 = 900;                   ///< second interval, s
    float addFreq2 = 3;                     ///< frequency in the second interval
    float timeInt3 = 1800;                  ///< third interval, s
    float addFreq3 = 2;                     ///< frequency in the third interval; 1 beyond
    float bannerRotTime = 55;               ///< s a banner stays; 0 or less: no banner
    float bannerPauseTime = 5;              ///< s without a banner between two banners
    float addFreq = 0;                      ///< current frequency, play starts; 0: never
    float bannerShown = 0;                  ///< 1 while a loaded banner is on screen
    Context& ctx;                           ///< the application context
    std::optional<PlacedAd> bannerView;     ///< the current banner
    std::optional<PlacedAd> interstitual;   ///< the current interstitial
    float interRequested = 0;               ///< 1 once an interstitial was requested and not yet shown
    float bannerTime = -5;                  ///< position in the banner cycle, s; negative during a pause
    float addState = ADD_STATE0;            ///< interstitial state
    float loadCount = 0;                    ///< play starts since the last interstitial closed or failed
    std::string bannerAppId;                ///< the edition's banner ad unit
    std::string interAppId;                 ///< the edition's interstitial ad unit
    std::optional<std::string> addKeyword;  ///< the edition's options keyword; none: no ads
    std::string addOpt;                     ///< the options line after the keyword
    std::vector<float> addParams;           ///< the numbers of addOpt

    /// Reads the edition's options line from the context's optionLines (a later matching line wins).
    void readAddParams();
    /// The pieces of the trimmed text between single spaces as whole decimal numbers; a piece that is
    /// not one (a fraction, a word, an empty piece) gives -999.
    static std::vector<float> stringToFloats(std::string_view s);
    /// One tick: dt s since the last one; sceneId the screen number (negative: no effect); showInterstit
    /// true on the tick that sets up a flight, which may show the interstitial.
    void Update(float dt, float sceneId, bool showInterstit);

    /// Asks the service for an interstitial.
    void RequestInterstitial();
    /// Shows the interstitial once loaded (else logs "Interstitial is not ready yet"); nothing without one.
    void ShowInterstitial();
    /// Builds a banner when there is none.
    void CreateBanner();
    /// Asks the service for a banner across the top of the screen.
    void buildBanner();
    /// Removes the banner when there is one (bannerShown 0).
    void DestroyBanner();

    // Event handlers (the service's events, delivered by Update).
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(std::string_view message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleAdLoaded();
    void HandleAdOpened();
    void HandleAdFailedToLoad(std::string_view message);
    void HandleAdClosed();

private:
    void chooseEdition();
    void applyAddParams();
    float currentFrequency() const;
    bool currentModelImported() const;
    /// Takes the interstitial away; one on screen counts as closed, so the play screen is not held.
    void destroyInterstitial();
    void tick(float dt, bool showInterstit);
    void onAdEvent(const pf::AdEvent& event);

    pf::AdService& service_;
};

}  // namespace rcsim
