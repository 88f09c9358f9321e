#pragma once

namespace rcsim::platform {

/// How RigidBody::addForce and its variants read their vector.
enum class ForceMode {
    Force,           ///< N (or N·m), applied over the next step, divided by the mass (or inertia)
    Acceleration,    ///< m/s² (or rad/s²), applied over the next step whatever the mass
    Impulse,         ///< N·s (or N·m·s), applied at once at the next step, divided by the mass (or inertia)
    VelocityChange,  ///< m/s (or rad/s), added at once at the next step whatever the mass
};

}  // namespace rcsim::platform
