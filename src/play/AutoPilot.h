#pragma once
// The course autopilot of the tile-course games. Each physics step, while a course world and a swipe
// detector are registered with the game context, it registers itself with the course world and reads the
// detector's swipe: up starts the climb command, down the dive command, right and left turn the target
// direction by one step (a quarter turn) about the vertical. While the model moves at 1 m/s or more it then
// steers the aileron by the device's tilt in tilt mode and holds the climb and dive commands on the input
// hub's auxiliary channels 6 and 7. It writes the elevator stick (index 2) only while a dive runs or in tilt
// mode, so outside those the right touch stick keeps that index.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/HandleRemap.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class Controller;
class SwipeControl;

class AutoPilot : public pf::Cloneable<AutoPilot> {
public:
    static constexpr int kAileron = 1;        ///< hub index the tilt steers
    static constexpr int kElevator = 2;       ///< hub index the dive holds
    static constexpr int kClimb = 6;          ///< auxiliary channel of the climb command
    static constexpr int kDive = 7;           ///< auxiliary channel of the dive command
    static constexpr float kTiltControl = 2;  ///< the game context's control source for tilt
    static constexpr float kTiltGain = 1.5f;  ///< aileron per g of sideways acceleration
    static constexpr float kMinSpeed = 1;     ///< m/s below which the autopilot holds off
    static constexpr float kClimbHold = 0.4f;
    static constexpr float kDiveElevator = 0.1f;

    pf::Handle<Context> ctx;  ///< the application context
    float flyTime = 0;        ///< s left of the climb command
    float diveTime = 0;       ///< s left of the dive command
    float diveTime1 = 1;      ///< s, the full dive time
    float flyTime1 = 1;       ///< s, the full climb time
    int dirInd = 0;           ///< target heading in turns of rotStep from (1, 0, 0)
    float rotStep = 90;       ///< degrees a side swipe turns the target heading

    /// Stores the direction the model should fly.
    void setToDir(const pf::Vec3& tdir) { toDir_ = tdir; }
    const pf::Vec3& toDir() const { return toDir_; }
    /// Logs the model's horizontal heading and its signed angle from (1, 0, 0); changes no output.
    void setCurrentDir();

    void start() override;
    void fixedUpdate() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    float modelSpeed(const Context& context) const;
    void reactToSwipe(SwipeControl& swipe);
    void turn(int steps);
    void climb(Controller& hub, float step);
    void dive(Controller& hub, float step, bool tilt);

    pf::Vec3 toDir_{1, 0, 0};
    int dirCalls_ = 0;
};

}  // namespace rcsim
