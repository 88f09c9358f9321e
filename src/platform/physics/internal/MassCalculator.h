#pragma once
// Centre of mass and principal inertia of a body from its colliders, for a
// uniform density and the body's total mass. Sums volume-weighted moments, so
// the inertia about any point follows from the parallel-axis theorem at the end.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <LinearMath/btTransform.h>

#include <optional>

namespace rcsim::platform::detail {

class MassCalculator {
public:
    struct Result {
        Vec3 centerOfMass;  ///< m, node frame
        Vec3 inertia;       ///< kg·m², principal moments
        Quat rotation;      ///< principal axes in the node frame
    };

    /// A shape of volume (m³) whose frame sits at pose in the node frame, with its centroid and per-unit-mass
    /// inertia (kg·m² / kg, diagonal) in that frame.
    void add(const btTransform& pose, float volume, const btVector3& centroid, const btVector3& unitInertia);
    /// For a body of mass (kg), about aboutPoint (node frame) when given, else about the centre of mass.
    /// Without volume: centre zero (or aboutPoint) and the inertia of a unit cube of that mass.
    Result result(float mass, const std::optional<Vec3>& aboutPoint) const;

private:
    float volume_ = 0.0f;
    btVector3 firstMoment_{0, 0, 0};                       ///< Σ V·c
    btMatrix3x3 secondMoment_{0, 0, 0, 0, 0, 0, 0, 0, 0};  ///< Σ V·c·cᵀ
    btMatrix3x3 ownInertia_{0, 0, 0, 0, 0, 0, 0, 0, 0};    ///< Σ V·R·J·Rᵀ
};

}  // namespace rcsim::platform::detail
