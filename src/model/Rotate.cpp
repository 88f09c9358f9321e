/*
 * Adds a time-scaled step to the node's yaw each frame.
 */
#include "model/Rotate.h"

#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rcsim {

void Rotate::update() {
    const pf::Vec3 angles = node().rotation().eulerAngles();
    // At 0.1 turns per second, a 0.02 s frame adds 0.72 degrees.
    const float turn = engine().time().deltaTime() * rotationsPerSecond * 360;
    node().setRotation(pf::Quat::euler(angles.x, angles.y + turn, angles.z));
}

}  // namespace rcsim
