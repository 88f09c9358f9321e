#pragma once
// The input hub of the play screen (on the node "Controller2"). It gathers the
// on-screen touch sticks and injected values, a game pad (the user-calibrated
// generic pad or a pad of the game-pad plug-in's family), the named input axes
// and the calibration wizard's direct drive into class-wide channel arrays,
// and answers getAxis(ind) for the device the user chose, after the stick-mode
// remap, clamping, the dead band, the throttle lock and the expo curve. The
// context pushes the settings below every frame.
//
// Caller's axes: 1 aileron, 2 elevator, 3 throttle (-1 idle), 4 rudder, 5 to
// chNum free channels; values -1..1. Stick indices inside the hub: 1 right
// stick horizontal, 2 right vertical, 3 left vertical, 4 left horizontal.

#include "platform/input/AxisTable.h"
#include "platform/input/GamePadPlugin.h"
#include "platform/input/PadAxis.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/HandleRemap.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace rcsim::platform {
class Input;
}

namespace rcsim {

namespace pf = rcsim::platform;

class CloseUpCam;
class ControlerData;
class Joystick;

class Controller : public pf::Cloneable<Controller> {
public:
    static constexpr int chNum = 10;  ///< highest axis number
    using Channels = std::array<float, chNum + 1>;

    /// The channel arrays every hub of the process shares (index 0 carries nothing). All zero when the
    /// process starts; reset() brings them back there (tests).
    struct Shared {
        Channels ch{};      ///< touch sticks and injected values, by stick index
        Channels ch1{};     ///< game pad
        Channels ch2{};     ///< named input axes
        Channels chExt1{};  ///< direct drive of indices 1..4 (the calibration wizard)
        void reset() { *this = Shared{}; }
    };
    static Shared shared;

    float expo = -0.25f;                ///< response curve of every axis but 3 (calcExpo)
    pf::Handle<Joystick> jsL;           ///< left on-screen stick ("LStick")
    pf::Handle<Joystick> jsR;           ///< right on-screen stick ("RStick")
    float thrStartVal = -1;             ///< start of the throttle stick's vertical axis; 0 with a plug-in pad
    bool thrCenter = false;             ///< the throttle stick springs back to centre
    float pluginPadConnected = 0;       ///< 2 once a plug-in pad has been detected
    float directDrive = 0;              ///< 1: indices 1..4 read chExt1
    bool transModel = false;            ///< true suspends the boat and car stick modes
    float camMode = 0;                  ///< camera mode 1-8
    float showControlSticks = 0;        ///< 1 shows the stick views
    bool showCloseCam = false;          ///< shows the close-up inset camera
    pf::Handle<CloseUpCam> closeUpCam;  ///< the close-up inset camera, may be null
    float controllerType = 0;           ///< 0 touch sticks (plus any pad), 1 game pad, 2 named axes (keyboard)
    int controlMode = 2;                ///< stick mode 1-4 for aircraft
    int controlModeBoat = 6;            ///< stick mode 5 or 6 for boats and cars
    int demoMode = 0;                   ///< non-zero: demonstration or layout mode
    float deadBand = 0;                 ///< dead band of every axis, axis units
    int mType = 0;                      ///< kind of the current model (ModelControl::M_HELI ...)
    std::shared_ptr<ControlerData> cd;  ///< the game-pad calibration; while absent every axis reads 0
    int j = 0;                          ///< frames since the hub started
    float lockThrVal = -1;              ///< the locked throttle value
    float lockThrFlag = 0;              ///< 1: throttle locked

    using Sticks = std::array<float, 4>;

    /// Control axis ind (1..chNum) of the chosen device, -1..1; 0 for any other number.
    float getAxis(int ind) const;
    /// Axes 1..4 at once, each as getAxis gives it (the sources are read once for the four).
    Sticks getSticks() const;
    /// Injects f (clamped to -1..1) as stick index i (1..chNum); other numbers and non-finite values
    /// change nothing.
    void setAxis(int i, float f);
    /// Adds f to stick index i, the sum clamped to -1..1; same checks as setAxis.
    void addAxis(int i, float f);
    /// With thrFlag 1, axis 3 reads thrVal and the touch sticks pause.
    void LockThrottle(float thrVal, float thrFlag) {
        lockThrVal = thrVal;
        lockThrFlag = thrFlag;
    }
    bool isLocked() const { return lockThrFlag == 1.0f; }
    float getControllerType() const { return controllerType; }
    void setControllerType(float type) { controllerType = type; }

    /// Response curve: sign(value) * |value|^(1 - min(expo, 0.95)) for expo > 0, else
    /// |value|^(1 / (1 + max(expo, -0.95))); 0 stays 0 and ±1 stays ±1.
    static float calcExpo(float expo, float value);
    /// The stick index control axis ind lands on in aircraft stick mode (1..4); other modes and axes
    /// are left as they are.
    static int remapByMode(int mode, int ind);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// Axis ids of the input module, found once (no look-up by name per step).
    struct NamedAxes {
        bool bound = false;
        pf::AxisId aileron, elevator, elevatorNG, throttle, throttleNG, rudder;
    };
    /// The calibration's axis names and their ids, found again only when the names change.
    struct CalibrationAxes {
        std::array<std::string, 4> names;
        std::array<pf::AxisId, 4> ids;
        bool bound = false;
    };
    /// The plug-in's pad axes of "Aileron", "Elevator", "Throttle", "Rudder".
    struct PluginAxes {
        std::optional<pf::PadAxis> aileron, elevator, throttle, rudder;
    };

    bool boatLayout() const;
    const pf::Input* input() const;
    void bindNamedAxes(const pf::Input& input) const;
    void bindCalibration(const pf::Input& input) const;
    /// True while a pad feeds ch1 (the array then holds its values; else 0 in indices 1..4).
    bool readPad() const;
    bool readCalibratedPad() const;
    bool readPluginPad() const;
    void readNamedAxes() const;
    void zeroBoatAxes() const;
    /// Reads the pad and the named axes into their channel arrays; true while a pad is present.
    bool refreshSources() const;
    /// Axis ind after the stick mode, dead band, throttle lock and expo, the sources already read.
    float shapedAxis(int ind, bool padPresent) const;
    /// The stick index axis ind reads in the current aircraft or boat stick mode.
    int stickFor(int ind) const;
    float source(int ind, int stick, bool padPresent) const;
    /// The touch-stick set-up of the current modes; the boat and car locks with withLocks.
    void writeStickSetUp(bool withLocks) const;
    void throttleOnRight() const;
    void throttleOnLeft() const;
    void initSticks();
    void findSceneObjects();
    void registerPluginAxes();
    void detectPluginPad();

    std::optional<pf::GamePadPlugin> plugin_;
    PluginAxes pluginAxes_;
    mutable NamedAxes named_;
    mutable CalibrationAxes calibration_;
};

}  // namespace rcsim
