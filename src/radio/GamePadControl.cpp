/*
 * Turns one reading of the hub and two model switches into the stored stick values, overwriting
 * what the setters wrote to those fields since the last step.
 */
#include "radio/GamePadControl.h"

#include "model/ModelControl.h"
#include "radio/Controller.h"

#include <cmath>

namespace rcsim {

using platform::mathf::finiteOr;

void GamePadControl::FixedUpdate(float /*dt*/) {
    if (mctx == nullptr) return;
    ctl_ = mctx->ctl;
    const Controller* hub = ctl_.get();
    if (hub == nullptr) return;
    const Controller::Sticks axes = hub->getSticks();
    aelStickDirect_ = -finiteOr(axes[0], 0);
    elevStickDirect_ = finiteOr(axes[1], 0);
    // Falls back to idle, since 0 would be half throttle.
    trotStickDirect_ = finiteOr(axes[2], -1);
    rudStickDirect_ = -finiteOr(axes[3], 0);
    throttleHold_ = finiteOr(mctx->throttleHold, 0);
    flightMode_ = finiteOr(mctx->idleUp, 0);
}

}  // namespace rcsim
