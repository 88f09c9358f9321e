#pragma once
// The input hub (on the node "Controller2" of the play and menu screens), as
// far as the application context drives it: every frame the context copies
// its control settings into the public fields below and its sticks' settings
// into jsL and jsR, names the node the close-up camera follows, and reads the
// control axes for the demonstration controls; getAxis gives the values set
// with setAxis.
//
// Axes: 1 aileron, 2 elevator, 3 throttle (-1 at idle), 4 rudder, 5 to chNum
// free channels; values -1..1.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <array>
#include <memory>

namespace rcsim {

namespace pf = rcsim::platform;

class CloseUpCam;
class ControlerData;
class Joystick;

class Controller : public pf::Cloneable<Controller> {
public:
    static constexpr int chNum = 10;  ///< highest axis number

    float controllerType = 0;           ///< 0 touch sticks, 1 game pad, 2 keyboard
    int controlMode = 2;                ///< stick mode 1-4 for aircraft
    int controlModeBoat = 6;            ///< stick mode 5 or 6 for boats and cars
    int demoMode = 0;                   ///< non-zero: demonstration mode
    float deadBand = 0;                 ///< stick dead band, axis units
    int mType = 0;                      ///< kind of the current model (ModelControl::M_HELI ...)
    float camMode = 0;                  ///< camera mode 1-8
    float showControlSticks = 0;        ///< 1 shows the stick views
    bool showCloseCam = false;          ///< shows the close-up inset camera
    bool transModel = false;            ///< the current model is convertible
    std::shared_ptr<ControlerData> cd;  ///< the game-pad calibration
    pf::Handle<CloseUpCam> closeUpCam;  ///< the close-up inset camera, may be null
    pf::Handle<Joystick> jsL;           ///< left on-screen stick
    pf::Handle<Joystick> jsR;           ///< right on-screen stick

    /// Axis i (1..chNum), -1..1; 0 for any other number.
    float getAxis(int i) const { return i >= 1 && i <= chNum ? injected_[static_cast<std::size_t>(i)] : 0.0f; }
    /// Locks the throttle: with thrFlag 1, axis 3 reads thrVal and the touch sticks pause.
    void LockThrottle(float thrVal, float thrFlag) {
        lockThrVal = thrVal;
        lockThrFlag = thrFlag;
    }
    bool isLocked() const { return lockThrFlag == 1.0f; }

    float lockThrVal = -1;  ///< the locked throttle value
    float lockThrFlag = 0;  ///< 1: throttle locked

    /// Injects value (clamped to -1..1) for axis i (1..chNum); other numbers are ignored.
    void setAxis(int i, float value) {
        if (i < 1 || i > chNum) return;
        injected_[static_cast<std::size_t>(i)] = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    }

private:
    std::array<float, chNum + 1> injected_{};
};

}  // namespace rcsim
