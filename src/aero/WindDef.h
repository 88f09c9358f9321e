#pragma once
// One wind source of a script: a gust generator blowing along its own x axis,
// bent up and sideways by bend curves whose position moves with the field x
// and the distance curves, shaped in space by up to three mask curves and
// placed and turned in the field. Read from a ".df" file by WindReader.

#include "aero/WindCurve.h"
#include "platform/math/Vec3.h"

#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class WindDef {
public:
    std::string name;                ///< definition file name without extension
    pf::Vec3 windRotVec;             ///< turn of the source, radians
    pf::Vec3 windPos;                ///< origin of the source in the turned field, m
    float winGenSpeed = 0;           ///< wind speed scale, m/s; 0: the source gives nothing
    std::vector<WindCurve> winGen;   ///< gust curves, summed
    std::vector<WindCurve> winMask;  ///< spatial masks over the source's local x, y and z (the first three)
    float winDistScale = 0;          ///< factor from the distance curves to the bend curves' position
    std::vector<WindCurve> winDist;  ///< distance curves, over the field z, m
    float winVerDeg = 0;             ///< upward bend: the largest angle, degrees
    float winVerClip = 0;            ///< upward bend: the curve value that gives the largest angle
    std::vector<WindCurve> winVer;   ///< upward bend curves
    float winHorDeg = 0;             ///< sideways bend: the largest angle, degrees
    float winHorClip = 0;            ///< sideways bend: the curve value that gives the largest angle
    std::vector<WindCurve> winHor;   ///< sideways bend curves

    /// Scrolls the gust, distance and bend curves by dt (s); masks stay fixed in space.
    void update(float dt);
};

}  // namespace rcsim
