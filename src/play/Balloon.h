#pragma once
// A balloon or target of a field's timed game (balloon pop, sector targets). When it starts it registers
// with the play screen ("addBaloon" sent up from "Controller2"); the first body that enters its trigger
// volume pops it: "popBaloon" goes up from the input hub's node and the balloon bursts (its node is
// destroyed). Without a play screen nobody counts it; it still bursts.
//
// Scene set-up: the node (or a child) carries a trigger collider.

#include "platform/scene/Component.h"

namespace rcsim::platform {
class Collider;
}

namespace rcsim {

namespace pf = rcsim::platform;

class Balloon : public pf::Cloneable<Balloon> {
public:
    bool popped = false;  ///< set by the first hit: later hits count nothing

    void start() override;
    void onTriggerEnter(pf::Collider& other) override;
};

}  // namespace rcsim
