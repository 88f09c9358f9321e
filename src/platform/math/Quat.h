#pragma once
// Unit quaternion for rotations of the left-handed world (x right, y up,
// z forward). Derives from glm::quat (storage x, y, z, w), so glm functions
// apply. The rotation matrices are the ordinary ones: angleAxis(90, up) turns
// forward into right. Euler angles are degrees applied z, then x, then y:
// euler(x, y, z) = Ry·Rx·Rz.

#include "platform/math/Vec3.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace rcsim::platform {

struct Mat4;

struct Quat : glm::quat {
    /// Identity.
    Quat() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f) {}
    /// Components in x, y, z, w order (unlike glm's own w-first constructor).
    Quat(float x, float y, float z, float w) : glm::quat(w, x, y, z) {}
    Quat(const glm::quat& q) : glm::quat(q) {}  // NOLINT(google-explicit-constructor): glm results convert back

    /// Hidden on purpose: glm's length() is the component count.
    static glm::length_t length() = delete;

    static Quat identity() { return {}; }
    /// Rotation by x° about right, y° about up and z° about forward, applied z, then x, then y.
    static Quat euler(float x, float y, float z);
    static Quat euler(const Vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }
    /// Rotation of `degrees` about axis (any length; a ~zero axis gives identity).
    static Quat angleAxis(float degrees, const Vec3& axis);
    /// Shortest rotation turning direction from into direction to; opposite vectors turn 180° about
    /// a perpendicular axis; a ~zero input gives identity.
    static Quat fromToRotation(const Vec3& from, const Vec3& to);
    /// Rotation whose forward is `forward` and whose up lies in the plane of forward and up. When
    /// forward is parallel to up, previous's own up stands in for up; when forward is ~zero or no
    /// usable up remains, the result is previous.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up(), const Quat& previous = Quat());
    /// Shortest-path spherical interpolation, t clamped to [0, 1]; the result is normalised.
    static Quat slerp(const Quat& a, const Quat& b, float t);
    /// As slerp, but t may leave [0, 1] (extrapolates along the same great arc).
    static Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
    /// Angle in degrees [0, 180] of the rotation taking a to b.
    static float angle(const Quat& a, const Quat& b);
    /// Turns from towards to by at most maxDegrees, never past it.
    static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
    /// Rotation of the upper 3×3 of m after normalising its columns (scale removed; a mirrored
    /// basis, negative determinant, has its x column flipped first). A column shorter than
    /// mathf::kEpsilon or a non-finite entry gives identity.
    static Quat fromRotationMatrix(const Mat4& m);

    /// Euler angles in degrees, each in [0, 360), such that euler(eulerAngles()) is this rotation.
    Vec3 eulerAngles() const;

    struct AngleAxis {
        float degrees;  ///< [0, 180]
        Vec3 axis;      ///< unit; right() for the identity
    };
    AngleAxis toAngleAxis() const;

    /// Conjugate scaled by 1/|q|²: the inverse of any non-zero quaternion; identity for zero.
    Quat inverse() const {
        const float sqrNorm = glm::dot(base(), base());
        if (!(sqrNorm > 0.0f)) return identity();
        return glm::conjugate(base()) / sqrNorm;
    }
    /// Unit quaternion; identity when |q| is below mathf::kEpsilon.
    Quat normalized() const {
        const float norm = std::sqrt(glm::dot(base(), base()));
        if (!(norm > mathf::kEpsilon)) return identity();
        return base() / norm;
    }

private:
    const glm::quat& base() const { return *this; }
};

/// Rotation a after rotation b (b applied first).
inline Quat operator*(const Quat& a, const Quat& b) {
    return static_cast<const glm::quat&>(a) * static_cast<const glm::quat&>(b);
}
/// v rotated by q.
inline Vec3 operator*(const Quat& q, const Vec3& v) {
    return static_cast<const glm::quat&>(q) * static_cast<const glm::vec3&>(v);
}

}  // namespace rcsim::platform
