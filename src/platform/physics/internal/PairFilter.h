#pragma once
// Broad-phase pair filter: static scenery never pairs with static scenery, and a
// kinematic body pairs with static scenery or another kinematic body only where
// a trigger is involved (nothing else can come of such a pair).

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace rcsim::platform::detail {

class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

}  // namespace rcsim::platform::detail
