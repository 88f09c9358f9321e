#pragma once
// The play screen's controller, on the scene object "Controller2" beside the
// input hub. On its first usable frame it has the context build the current
// model and field, lights the scene and builds the heads-up display: the
// bottom row (hide, touch sticks, help), the left column (home, reset,
// autopilot), the right column (throttle hold or gear, idle-up or flaps,
// smoke) or the transformation switches of a convertible model, the speed and
// height readouts and the control help panel. Each frame it shows or hides the
// touch-stick pictures and the close-up inset, ticks the advertisement
// scheduler and its pages, counts the help panel down, runs the
// crash sequence (2 s of tumbling, the crash page, then the game stands still
// at 3 s) and leaves for the main menu on the back key.
//
// Pages are UIMenu slots ticked in slot order with their flags (1 open, 0
// closed); the autopilot panels and the mini-games add their pages to the same
// slots. Main thread only.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace rcsim::platform {
class Camera;
class Graphic;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ModelControl;
class UIMenu;
class UIStyle;
class UIUtil;
class WorldControl;

class LevelMenu : public pf::Component {
public:
    LevelMenu();
    ~LevelMenu() override;
    /// A copy starts unset: no interface, no pages, set-up still to run.
    std::unique_ptr<pf::Component> clone() const override;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Page slots.
    static constexpr int kShowSlot = 1;
    static constexpr int kHudSlot = 2;
    static constexpr int kReadoutSlot = 3;
    static constexpr int kApPlaneSlot = 5;
    static constexpr int kApHeliSlot = 6;
    static constexpr int kCrashSlot = 7;
    static constexpr int kHelpSlot = 10;

    // Layout modes.
    static constexpr int MODE_FILES = 1;
    static constexpr int MODE_DRONE = 3;
    static constexpr int MODE_CONVERTIBLE = 4;
    static constexpr int MODE_STOCK = 5;
    static constexpr int MODE_BALLOONS = 7;
    static constexpr int MODE_SECTORS = 8;
    static constexpr int MODE_VEHICLE = 10;

    static constexpr float kCrashPageAfter = 2;   ///< s after a crash
    static constexpr float kFreezeAfter = 3;      ///< s after a crash
    static constexpr float kHelpReopenTime = 60;  ///< s the help button keeps the panel up

    int menuNum = 20;
    int showMenuFlag = 0;
    pf::Quat rot;
    pf::Vec3 pos;
    float time1 = 0;
    float inited = 0;
    int apPlaneMenuFlag = 0;
    int apHeliMenuFlag = 0;
    int afterCrashMenuFlag = 0;
    pf::Handle<ModelControl> mc;
    int mode = 0;
    std::array<std::string, 5> stModes{"He:", "Pl:", "Bt:", "Ca:", "Dr:"};
    int mainMenuFlag = 0;
    int speedTextFlag = 0;
    float showHelpTime = 10;
    float showHelpTimer = 0;
    int ctrlHelpPanelFlag = 0;
    float menuState = 0;
    bool frState = false;
    float cam = 1;
    float ctrlMode = 0;
    float time = -1;              ///< s since the crash was handled; -1 before
    pf::Handle<WorldControl> wc;  ///< the field's tile course, once the game context has one

    // Timed games.
    static constexpr float GAME_NOT_STARTED = 0;
    static constexpr float GAME_COUNTDOWN = 5;
    static constexpr float GAME_RUNNING = 1;
    static constexpr float GAME_FINISHED = 2;
    static constexpr float kNoBestTime = 999;
    float gameState = GAME_NOT_STARTED;  ///< 0 not started, 5 counting down, 1 running, 2 finished
    int lev = 0;                         ///< sector number shown while the sector game runs
    int balPop = 0;
    int balTot = 0;
    float timeSecF = 0;  ///< game clock, s
    float lapTime = 0;
    /// Best finishing time of any game since the application started; kNoBestTime before the first.
    static inline float bestTime = kNoBestTime;

    // Autopilot settings (percentages 0..100 unless stated).
    int autoPilotOn = 0;
    float cyclicGyroCoef = 0;
    float apLevel = 1;  ///< chosen preset: 1 Beginner, 2 Intermediate, 3 Expert
    float levelCoef = 0;
    float stopCoef = 0;
    float autoHeight = 0;  ///< 0 off, 1 on
    float autoAileronCoef = 0;
    float autoElevatorCoef = 0;
    float planeHoverCoef = 0;
    float propDampingCoef = 0;

    /// The UI builder; null before set-up or when the canvas could not be built.
    UIUtil* ui() const { return ui_.get(); }
    /// The page in a slot, or null.
    UIMenu* page(int slot) const;

    void showMainMenu();
    void hideMainMenu();
    /// A balloon or target registered, hit, and the counters cleared for a new sector (scene messages).
    void addBaloon(int i);
    void popBaloon(int i);
    void resetBaloons();

    /// Copies the current model's stored autopilot settings into the fields (nothing without a catalogue item).
    void getAPValues();
    /// Stores the fields with the model's catalogue item and pushes them into its receivers by model type.
    void setAPValues();
    /// The HUD's autopilot button: freezes the game and opens the panel for the model's kind or form.
    void openAutoPilot();
    /// A preset button of the open panel: level 1 Beginner, 2 Intermediate, 3 Expert.
    void applyPreset(bool heli, int level);
    /// "Set On" (on true) or "Set Off" of the open panel.
    void setAutoPilot(bool heli, bool on);

    /// 1 freezes the game (sound muted, time scale 0), 0 resumes it.
    void modelFreese(int fr);

    /// The layout mode for a model of this load method, convertible state and sub type on a field of this
    /// game type, whether it has boats.
    static int layoutMode(float loadMethod, int modelTransState, float modelSubType, int gameType, float landBoatFlag);
    /// The whole miles per hour the readout shows for v m/s.
    static int speedMph(float metresPerSecond);
    /// The whole feet the readout shows for a ground distance in m.
    static int heightFeet(float groundDistance);
    /// The browser's field tab for a field with these flags (previous when no rule applies).
    static int landTypeFor(float plane, float heli, float boat, float car, int previous);

private:
    Context* context() const;
    void init();
    void tickPages();
    /// The field's tile course from the game context, while none is held.
    void takeWorldControl(Context& ctx);
    /// The touch-stick pictures are drawn while the sticks are shown and touch is the chosen controller.
    void showTouchSticks(const Context& ctx);
    /// The close-up inset is drawn while the user's switch says so, but never for boats and cars nor while
    /// the game camera rides or chases the model (modes 3 and 4).
    void showCloseUp(const Context& ctx);
    void handleModelCrash(Context& ctx);
    void leaveTo(int screen, const char* event);

    void buildShowPage(UIMenu& page);
    void buildHud(UIMenu& page);
    void buildHudColumns(UIMenu& page);
    void updateHud(UIMenu& page);
    void buildReadouts(UIMenu& page);
    void updateReadouts(UIMenu& page);
    void buildCrashPage(UIMenu& page);
    void buildGameElements(UIMenu& page);
    void showGameTexts(UIMenu& page, Context& ctx);
    void stepGameClock(Context& ctx, float dt);
    void registerGameMessages();
    void lockThrottle(float value, float flag);
    void startGameNow();
    void finishGame();
    void switchControl();
    void switchCamera();
    void skipSector();
    void buildApPanel(UIMenu& page, bool heli);
    void updateApPanel(UIMenu& page, bool heli);
    void showPreset(UIMenu& page);
    void pushToReceivers(ModelControl& model, bool heli, bool plane);
    /// The propeller damping factor of the settings: 1 to 5 while the autopilot is on, else 1.
    float dampingFactor() const;
    /// The stored damping on a plane's propellers, so a restart flies as the panel left it.
    void applyStoredPropDamping();
    void applyPropDamping(ModelControl& model, float factor);
    void buildHelpPanel(UIMenu& page);

    void pressTransform(int index);
    void stepSmoke();
    void flipHelp();
    void pickAnotherModel();
    void pickAnotherField();

    std::unique_ptr<UIUtil> ui_;
    std::unique_ptr<UIStyle> transparentButton_;  ///< the close-up toggle's see-through button
    std::unique_ptr<UIStyle> helpSprite_;         ///< the touch help areas' outlined button
    std::unique_ptr<UIStyle> panelSprite_;        ///< the autopilot panels' background
    std::vector<std::unique_ptr<UIMenu>> mn_;
    /// The pictures of "LStick", "RStick", "LStickBase" and "RStickBase" (null where the scene has none).
    std::array<pf::Handle<pf::Graphic>, 4> stickPictures_;
    pf::Handle<pf::Camera> closeUpCamera_;  ///< the camera of "CloseUpCam", null where the scene has none
    bool setupFailed_ = false;              ///< the canvas could not be built: never set up again
};

}  // namespace rcsim
