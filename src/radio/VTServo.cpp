/*
 * Places the servo at a finite position at once, bypassing getPosition's travel.
 */
#include "radio/VTServo.h"

#include <cmath>

namespace rcsim {

void VTServo::setPosition(float t) {
    if (std::isfinite(t)) curPos = t;
}

}  // namespace rcsim
