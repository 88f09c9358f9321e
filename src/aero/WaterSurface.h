#pragma once
// The older surface of a stock boat: a Surface1 whose lift and drag (wash lift
// included) are scaled by the model's waterCoef while the surface centre lies
// below the model's waterLevel, and by 1 above it.

#include "aero/Surface1.h"

namespace rcsim {

class WaterSurface : public pf::Cloneable<WaterSurface, Surface1> {
public:
    WaterSurface() { worksInWater_ = true; }
};

}  // namespace rcsim
