#include "platform/math/Quat.h"

#include "platform/math/Mat4.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rcsim::platform {

namespace {

// Below this |dot| distance from ±1 two unit directions count as parallel.
constexpr float kParallelDot = 1e-6f;
// Below this cos(x) the x angle counts as ±90° and z is folded into y.
constexpr double kGimbalCos = 1e-6;

const glm::quat& glmOf(const Quat& q) {
    return q;
}

Quat axisRotation(float degrees, const glm::vec3& unitAxis) {
    const float half = 0.5f * degrees * mathf::kDeg2Rad;
    const float s = std::sin(half);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half)};
}

// Radians to degrees in [0, 360).
float wrapDegrees(double radians) {
    double degrees = std::fmod(radians * (180.0 / std::numbers::pi), 360.0);
    if (degrees < 0.0) degrees += 360.0;
    auto result = static_cast<float>(degrees);
    if (result >= 360.0f) result -= 360.0f;  // -tiny + 360 rounds to 360
    return result + 0.0f;                    // no -0
}

Quat basisRotation(const glm::vec3& right, const glm::vec3& up, const glm::vec3& forward) {
    return Quat(glm::quat_cast(glm::mat3(right, up, forward))).normalized();
}

}  // namespace

Quat Quat::euler(float x, float y, float z) {
    return axisRotation(y, Vec3::up()) * axisRotation(x, Vec3::right()) * axisRotation(z, Vec3::forward());
}

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
    const Vec3 unit = axis.normalized();
    if (unit.sqrMagnitude() == 0.0f) return identity();
    return axisRotation(degrees, unit);
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 f = from.normalized();
    const Vec3 t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity();
    const float d = Vec3::dot(f, t);
    if (d >= 1.0f - kParallelDot) return identity();
    if (d <= -1.0f + kParallelDot) {
        Vec3 axis = Vec3::cross(f, Vec3::right());
        if (axis.sqrMagnitude() < mathf::kEpsilon) axis = Vec3::cross(f, Vec3::up());
        return angleAxis(180.0f, axis);
    }
    const Vec3 c = Vec3::cross(f, t);
    return Quat(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up, const Quat& previous) {
    const Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f || !mathf::isFinite(f)) return previous;
    Vec3 right = Vec3::cross(up, f).normalized();
    if (right.sqrMagnitude() == 0.0f) right = Vec3::cross(previous * Vec3::up(), f).normalized();
    if (right.sqrMagnitude() == 0.0f || !mathf::isFinite(right)) return previous;
    return basisRotation(right, Vec3::cross(f, right), f);
}

Quat Quat::slerp(const Quat& a, const Quat& b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quat Quat::slerpUnclamped(const Quat& a, const Quat& b, float t) {
    glm::quat end = glmOf(b);
    float cosTheta = glm::dot(glmOf(a), end);
    if (cosTheta < 0.0f) {  // q and -q are the same rotation: take the short way
        end = -end;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - kParallelDot) return Quat(glmOf(a) + (end - glmOf(a)) * t).normalized();
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float sinTheta = std::sin(theta);
    const glm::quat q = glmOf(a) * (std::sin((1.0f - t) * theta) / sinTheta) + end * (std::sin(t * theta) / sinTheta);
    return Quat(q).normalized();
}

float Quat::angle(const Quat& a, const Quat& b) {
    const glm::quat q = glm::conjugate(glmOf(a.normalized())) * glmOf(b.normalized());
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    return 2.0f * std::atan2(s, std::fabs(q.w)) * mathf::kRad2Deg;
}

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f) return to;
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / total));
}

Quat Quat::fromRotationMatrix(const Mat4& m) {
    glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    const float l0 = glm::length(c0), l1 = glm::length(c1), l2 = glm::length(c2);
    const bool usable = l0 > mathf::kEpsilon && l1 > mathf::kEpsilon && l2 > mathf::kEpsilon;
    if (!usable || !std::isfinite(l0 + l1 + l2)) return identity();
    c0 /= l0;
    c1 /= l1;
    c2 /= l2;
    if (glm::dot(glm::cross(c0, c1), c2) < 0.0f) c0 = -c0;  // mirrored basis
    return basisRotation(c0, c1, c2);
}

Vec3 Quat::eulerAngles() const {
    // With M = Ry·Rx·Rz: M12 = -sin x, (M02, M22) = cos x·(sin y, cos y), (M10, M11) = cos x·(sin z, cos z).
    // Double precision: near x = ±90° y and z come from tiny entries, where float rounding would show.
    // Normalised in double too: a float-unit q still makes a visibly non-orthogonal matrix there.
    const glm::dquat q = glm::normalize(glm::dquat(glmOf(normalized())));
    const glm::dmat3 m = glm::mat3_cast(q);  // m[column][row]
    const double cosX = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    const double x = std::atan2(-m[2][1], cosX);
    if (cosX > kGimbalCos)
        return {wrapDegrees(x), wrapDegrees(std::atan2(m[2][0], m[2][2])), wrapDegrees(std::atan2(m[0][1], m[1][1]))};
    // x = ±90°: only y ∓ z is defined; keep z = 0 and read y from column 0 = (cos y, 0, -sin y).
    return {wrapDegrees(x), wrapDegrees(std::atan2(-m[0][2], m[0][0])), 0.0f};
}

Quat::AngleAxis Quat::toAngleAxis() const {
    glm::quat q = glmOf(normalized());
    if (q.w < 0.0f) q = -q;  // the same rotation, with the angle in [0, 180]
    const glm::vec3 v(q.x, q.y, q.z);
    const float s = glm::length(v);
    const float degrees = 2.0f * std::atan2(s, q.w) * mathf::kRad2Deg;
    return {degrees, s > 0.0f ? Vec3(v / s) : Vec3::right()};
}

}  // namespace rcsim::platform
