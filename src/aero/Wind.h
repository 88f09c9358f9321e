#pragma once
// The wind field as the application context drives it: created by the
// context (Context::loadWind) with a script name and its load flag set,
// given the user's direction and strength every frame and advanced by the
// frame time. It holds the settings only: no script is read and its wind
// vector is calm.

#include "platform/math/Vec3.h"

#include <string>

namespace rcsim {

class Wind {
public:
    virtual ~Wind() = default;

    std::string windPath = "wind";              ///< resource folder of the wind scripts
    std::string windScriptName = "SummerDay3";  ///< script to load, without extension
    float loadFlag = 0;                         ///< 1: the next advance takes the load request
    float windDir = 0;                          ///< direction, degrees
    float windCoef = 1;                         ///< strength factor of the wind vector

    /// Takes a pending load request (clears loadFlag), then advances the loaded script by dt (s).
    virtual void calcWind(float /*dt*/) { loadFlag = 0; }
    /// The wind at a world position (m/s), pointing where the wind comes from; calm here.
    virtual rcsim::platform::Vec3 getWindVect(const rcsim::platform::Vec3& /*position*/) const { return {}; }
};

}  // namespace rcsim
