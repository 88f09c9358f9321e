#pragma once
// The main-menu screen's controller, on the menu scene's camera. When the
// screen starts it reorders the catalogue, builds the interface and the
// current field; from the tenth frame on it shows the current model turning
// in front of the camera (one attempt per screen: a model that cannot be
// built is not rebuilt every frame). It keeps one page open at a time, chosen
// by menuState: the main page (content browser, camera, controls, wind,
// import, start) and the settings pages (camera mode, wind presets and their
// strength and direction, controls device, stick mode, rates and touch,
// controls help, exit) and the review pages (the question, the rating
// request, the feedback form; MainMenuReview.cpp).
//
// Pages are UIMenu slots ticked in slot order with menuState in each GUI pass;
// a page closed in an earlier slot runs its close callback before a later one
// is built in the same pass. The back key leads from any page to the main
// page and from the main page to the exit page. Main thread only.

#include "menus/MenuSky.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/services/UrlOpener.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform {
class Node;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class UIMenu;
class UIStyle;
class UIUtil;

class MainMenu : public pf::Component {
public:
    MainMenu();
    ~MainMenu() override;
    /// A copy starts unset: no interface, no pages.
    std::unique_ptr<pf::Component> clone() const override;

    void awake() override;
    void start() override;
    void update() override;
    void onPreCull() override;
    void onGui() override;

    // Page slots.
    static constexpr int kMainSlot = 1;
    static constexpr int kCameraSlot = 2;
    static constexpr int kWeatherSlot = 3;
    static constexpr int kWindSlot = 4;
    static constexpr int kCtlSetupSlot = 5;
    static constexpr int kCtlModeSlot = 6;
    static constexpr int kCtlSelectSlot = 7;
    static constexpr int kCtlSelect1Slot = 8;
    static constexpr int kCtlHelpSlot = 9;
    static constexpr int kSkillSlot = 10;
    static constexpr int kExitSlot = 11;
    static constexpr int kReview1Slot = 12;
    static constexpr int kReview2Slot = 13;
    static constexpr int kReview3Slot = 14;
    static constexpr int kLastSlot = 14;

    static constexpr int kModelFrame = 10;        ///< the model is built on this frame of the screen
    static constexpr std::size_t kTitleFit = 15;  ///< longer model titles are shown without "Model: "
    static constexpr float kMalformed = -999;     ///< a review record piece that is not a whole number

    int menuNum = 20;
    int directReview = 0;
    bool exitFlag = false;
    int count = 0;
    MenuSky menuSky;  ///< the field's sky dome around the camera, the scene's light off
    float menuState;
    float sRatio = 1;
    int scrW = 0;
    int scrH = 0;
    std::string reviewKey = "Review1";            ///< preference key of the review record
    std::optional<std::vector<float>> revParams;  ///< review record: mode, use-time threshold (s), remind interval (s)
    std::optional<std::string> ropt;              ///< the record's text form last read or written
    float strength = 100;                         ///< % on the wind detail page
    float dir = 0;                                ///< degrees on the wind detail page
    /// Name of the maker's desktop simulator on the exit page, and the web site behind it.
    std::string desktopSimName = "RC Sim for Windows PC";
    std::string makerSite = "https://www.larkhaven.com";
    std::string videoChannel = "https://www.youtube.com/@larkhaven";  ///< behind the main page's "youtube" button
    /// Opens web pages (the maker's site, the video channel, the store page); tests put a fake launcher here.
    pf::UrlOpener urlOpener;

    UIUtil* ui() const { return ui_.get(); }
    /// The page in a slot, or null.
    UIMenu* page(int slot) const;

    /// The main page's model button label for a model title.
    static std::string modelLabel(const std::string& title);
    /// The kind of the picked model (its item's kind; the built model's until an item is picked), so the
    /// pages agree before the picked model has been built.
    static int pickedKind(const Context& ctx);
    /// The camera mode the main page keeps for a game mode and model kind.
    static float normalisedCamMode(float camMode, float gameMode, int mType);
    /// "Touch", "GamePad", "Keyboard"; other types give other (the set-up page shows "3", help "").
    static std::string deviceName(float controllerType, const std::string& other);
    /// "Mode1".."Mode4" ("1" otherwise); for boats and cars "RThrot" / "LThrot" for modes 5 / 6.
    static std::string modeName(int controlMode, int controlModeBoat, int mType);
    /// "Low", "Medium", "High" or "Control Rates".
    static std::string ratesName(int curSkill);
    /// "Touch Sensitivity: Low/Medium/High", empty otherwise.
    static std::string touchLabel(float curTouch);

    /// The review record's text form: each number after one blank (" 1 3600 600").
    static std::string floatsToString(const std::vector<float>& values);
    /// Reads the text form: trimmed, split at single blanks, each piece a whole number or kMalformed;
    /// no text gives no record.
    static std::optional<std::vector<float>> stringToFloats(const std::optional<std::string>& text);
    /// Loads the review record once per screen and opens the review question when the use time has passed
    /// the record's threshold (the record's mode then becomes 0).
    void reviewTestNew();

private:
    Context* context() const;
    void tickPages();
    void showModel(Context& ctx);
    void turnModel(Context& ctx);
    void openBrowser(int type);
    pf::Node* add(UIMenu& p, pf::Node* node);
    const UIStyle* highlight(bool on);

    void mainPanel(UIMenu& p);
    void cameraPanel(UIMenu& p);
    void weather1Panel(UIMenu& p);
    void weather1PanelUpdate(UIMenu& p);
    void weather1PanelClosed(UIMenu& p);
    void weather2Panel(UIMenu& p);
    void weather2PanelUpdate(UIMenu& p);
    void weather2PanelClosed(UIMenu& p);
    void ctlSetupPanel(UIMenu& p);
    void ctlSetupPanelUpdate(UIMenu& p);
    void ctlModePanel(UIMenu& p);
    void ctlSelectPanel(UIMenu& p);
    void ctlSelect1Panel(UIMenu& p);
    void ctlHelpPanel(UIMenu& p);
    void ctlHelpAircraft(UIMenu& p, const Context& ctx);
    void ctlHelpVehicle(UIMenu& p, const Context& ctx);
    void ctlSkillPanel(UIMenu& p);
    void ctlSkillPanelUpdate(UIMenu& p);
    void exitPanel(UIMenu& p);
    void review1Panel(UIMenu& p);
    void review2Panel(UIMenu& p);
    void review3Panel(UIMenu& p);
    void addReviewButtons(UIMenu& p, Context& ctx);

    void saveControllerType();
    void loadWindIfChosen();
    void cancelWind();

    void loadReviewRecord(Context& ctx);
    /// The record from the options line "reviewParams", its threshold moved on by the use time so far.
    void seedReviewRecord(Context& ctx, bool log);
    void saveReviewRecord(Context& ctx);
    void remindLater();
    void rateApp();
    void sendComment(const std::string& comment);
    void shareApp();
    std::string storeAddress() const;

    std::unique_ptr<UIUtil> ui_;
    std::unique_ptr<UIStyle> highlight_;   ///< yellow labels: the current choice
    std::unique_ptr<UIStyle> reviewTint_;  ///< the review button's red image
    std::vector<std::unique_ptr<UIMenu>> mn_;
    bool modelTried_ = false;    ///< the model was attempted on this screen
    bool windChosen_ = false;    ///< the wind detail page closed through "Select" or "Cancel"
    bool resizing_ = false;      ///< the pages are closed to be built again at a new screen size
    bool reviewLogged_ = false;  ///< the first attempt to load the review record has been logged
    float strengthShown_ = 100;
    float dirShown_ = 0;
};

}  // namespace rcsim
