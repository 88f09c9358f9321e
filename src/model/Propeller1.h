#pragma once
// The propeller of a stock model: turns one stick axis into a thrust force at
// the propeller node. The older lifting surfaces read its thrust for their
// prop wash.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Propeller1 : public pf::Cloneable<Propeller1> {
public:
    float thrust = 0;        ///< thrust factor of this step; negative while braking
    pf::Vec3 worldLiftVect;  ///< N, world axes: the thrust force applied this step
    float propWashCoef = 1;  ///< prop-wash factor
};

}  // namespace rcsim
