/*
 * Advances a source's time-dependent curve lists together by dt; winMask is not among them.
 */
#include "aero/WindDef.h"

namespace rcsim {

void WindDef::update(float dt) {
    for (std::vector<WindCurve>* curves : {&winGen, &winDist, &winVer, &winHor})
        for (WindCurve& curve : *curves) curve.update(dt);
}

}  // namespace rcsim
