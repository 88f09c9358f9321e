#pragma once
// The game-pad calibration wizard (LEVEL_CONTROLLER_SETUP). The user holds one
// stick at full travel at a time; the axis meter finds which of the pad's
// named axes "X1".."X20" moved and the wizard writes it into the matching
// entry of the context's calibration record. Stages, one page each:
//   1 centre the sticks, "Start";
//   2 left stick forward (throttle, entry 2), 3 left stick right (rudder,
//     entry 3), 4 right stick forward (elevator, entry 1), 5 right stick
//     right (aileron, entry 0): while one runs the input hub is in direct
//     drive, so the stick views show the stick to move at full deflection;
//   6 done: check the sticks, "Save" (preference "GamePadData") or start again;
//   7 no movement within stickWaitTime: "Retry".
// "Cancel" (every stage) returns to the main menu's controller type page, the
// back key to the main menu. Whichever way the screen is left, the hub it
// drove leaves direct drive, so no axis stays held at the shown deflection.
// Main thread only.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <array>
#include <memory>
#include <vector>

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class Controller;
class Meter1;
class UIMenu;
class UIUtil;

class ControllerMenu : public pf::Component {
public:
    ControllerMenu();
    ~ControllerMenu() override;
    /// A copy starts unset: no meter, no interface.
    std::unique_ptr<pf::Component> clone() const override;

    void awake() override;
    void start() override;
    void update() override;
    void onGui() override;
    void onDestroy() override;

    static constexpr int menuNum = 8;  ///< page slots; slots 0 to 6 hold stages 1 to 7
    static constexpr int kFirstStage = 1;
    static constexpr int kDoneStage = 6;
    static constexpr int kTimedOutStage = 7;

    float stickWaitTime = 10;      ///< s the meter waits for a stick movement
    float stickSampleTime = 0.1f;  ///< s between two samples of the meter
    int stage = kFirstStage;       ///< 1..7, also the id of the open page

    Meter1* met1() const { return met1_.get(); }
    UIUtil* ui() const { return ui_.get(); }
    /// The page of a stage (1..7), or null.
    UIMenu* page(int stageNumber) const;

    /// What each measuring stage (2..5) shows and writes.
    struct AxisStage {
        int stage;                   ///< 2..5
        std::array<float, 4> drive;  ///< direct-drive values of stick indices 1..4
        int entry;                   ///< calibration entry written
        const char* prompt;
    };
    static const std::array<AxisStage, 4>& axisStages();

private:
    Context* context() const;
    void buildPages();
    pf::Node* add(UIMenu& p, pf::Node* node);
    void addCancel(UIMenu& p);
    void startPage(UIMenu& p);
    void axisPage(UIMenu& p, const AxisStage& s);
    void axisStep(const AxisStage& s);
    void donePage(UIMenu& p);
    void timedOutPage(UIMenu& p);

    void startMeasuring();
    void save();
    void cancel();
    /// controllerType for leaving without a calibration: keyboard on the desktop, touch elsewhere.
    void fallBackControllerType(Context& ctx) const;
    void setDirectDrive(float on);

    std::unique_ptr<Meter1> met1_;
    std::unique_ptr<UIUtil> ui_;
    std::vector<std::unique_ptr<UIMenu>> mn_;
    pf::Handle<Controller> driven_;  ///< the hub put into direct drive by "Start"
};

}  // namespace rcsim
