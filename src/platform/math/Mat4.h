#pragma once
// 4×4 float matrix, column-major (m[column][row]) as in glm, acting on column
// vectors: world = parent * local, p' = M * p. Derives from glm::mat4, so glm's
// operators apply; their glm::mat4 results convert back implicitly.

#include "platform/Assert.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace rcsim::platform {

struct Mat4 : glm::mat4 {
    /// Identity.
    Mat4() : glm::mat4(1.0f) {}
    Mat4(const Vec4& c0, const Vec4& c1, const Vec4& c2, const Vec4& c3) : glm::mat4(c0, c1, c2, c3) {}
    Mat4(const glm::mat4& m) : glm::mat4(m) {}  // NOLINT(google-explicit-constructor): glm results convert back

    /// Hidden on purpose: glm's length() is the column count.
    static glm::length_t length() = delete;

    static Mat4 identity() { return {}; }
    /// Translation · rotation · scale: scales first, then rotates, then moves to pos (m).
    static Mat4 trs(const Vec3& pos, const Quat& rot, const Vec3& scale) {
        const glm::mat3 r = glm::mat3_cast(static_cast<const glm::quat&>(rot));
        return Mat4(Vec4(r[0] * scale.x, 0.0f), Vec4(r[1] * scale.y, 0.0f), Vec4(r[2] * scale.z, 0.0f),
                    Vec4(pos, 1.0f));
    }

    /// Inverse; a singular or non-finite result gives the zero matrix and a warning in the log
    /// (check determinant() first where a zero scale is expected).
    Mat4 inverse() const;
    Mat4 transpose() const { return glm::transpose(base()); }
    float determinant() const { return glm::determinant(base()); }

    Vec4 column(int i) const {
        RCSIM_ASSERT(i >= 0 && i < 4);
        return base()[i];
    }
    void setColumn(int i, const Vec4& c) {
        RCSIM_ASSERT(i >= 0 && i < 4);
        (*this)[i] = c;
    }
    Vec4 row(int i) const {
        RCSIM_ASSERT(i >= 0 && i < 4);
        const glm::mat4& m = base();
        return {m[0][i], m[1][i], m[2][i], m[3][i]};
    }

    /// Affine transform of a point: upper 3×4 (rotation, scale, translation), no projective divide.
    Vec3 transformPoint(const Vec3& p) const {
        const glm::mat4& m = base();
        return glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y + glm::vec3(m[2]) * p.z + glm::vec3(m[3]);
    }
    /// Upper 3×3 applied to a direction (rotation and scale, no translation).
    Vec3 transformDirection(const Vec3& d) const {
        const glm::mat4& m = base();
        return glm::vec3(m[0]) * d.x + glm::vec3(m[1]) * d.y + glm::vec3(m[2]) * d.z;
    }

    /// Rotation part, see Quat::fromRotationMatrix.
    Quat rotation() const { return Quat::fromRotationMatrix(*this); }
    /// Translation column (m).
    Vec3 translation() const { return glm::vec3(base()[3]); }
    /// Lengths of the three basis columns; x is negative for a mirrored basis (negative determinant),
    /// so trs(translation(), rotation(), lossyScale()) rebuilds any TRS matrix.
    Vec3 lossyScale() const;

private:
    const glm::mat4& base() const { return *this; }
};

}  // namespace rcsim::platform
