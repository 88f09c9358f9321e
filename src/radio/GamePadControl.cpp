#include "radio/GamePadControl.h"

#include "model/ModelControl.h"
#include "radio/Controller.h"

#include <cmath>

namespace rcsim {

using platform::mathf::finiteOr;

namespace {}  // namespace

void GamePadControl::FixedUpdate(float /*dt*/) {
    if (mctx == nullptr) return;
    ctl_ = mctx->ctl;
    const Controller* hub = ctl_.get();
    if (hub == nullptr) return;
    aelStickDirect_ = -finiteOr(hub->getAxis(1), 0);
    elevStickDirect_ = finiteOr(hub->getAxis(2), 0);
    trotStickDirect_ = finiteOr(hub->getAxis(3), -1);
    rudStickDirect_ = -finiteOr(hub->getAxis(4), 0);
    throttleHold_ = finiteOr(mctx->throttleHold, 0);
    flightMode_ = finiteOr(mctx->idleUp, 0);
}

}  // namespace rcsim
