/*
 * Keeps a fixed-length shift register in which a new sample displaces the oldest, so with samples
 * from push test() reports between 0 and 50.
 */
#include "contact/GroundSensor.h"

#include <algorithm>

namespace rcsim {

void GroundSensor::init() {
    colPoints.fill(0.0f);
}

void GroundSensor::colided() {
    push(1.0f);
}

int GroundSensor::test() {
    const int count = static_cast<int>(std::count(colPoints.begin(), colPoints.end(), 1.0f));
    if (tk-- == 1) {
        tk = 20;
        push(0.0f);
    }
    return count;
}

void GroundSensor::push(float sample) {
    std::shift_right(colPoints.begin(), colPoints.end(), 1);
    colPoints[0] = sample;
}

}  // namespace rcsim
