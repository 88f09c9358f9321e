#pragma once
// A ball that removes itself: its node is destroyed once it has lived longer
// than maxTime or been hit more than maxHit times. A hit counts when the
// ball's own collider at the first contact is named "Sphere(Clone)", the name
// of a copy of the Sphere template, so the template itself never counts hits.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Sphere : public pf::Cloneable<Sphere> {
public:
    float time = 0;       ///< s lived
    float maxTime = 100;  ///< s
    float maxHit = 3;     ///< hits tolerated
    float hit = 0;        ///< hits counted since the start

    void start() override;
    void update() override;
    void onCollisionEnter(const pf::Collision& collision) override;
};

}  // namespace rcsim
