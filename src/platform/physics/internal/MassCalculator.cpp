/*
 * Sums volume, first moment and second moment over the shapes, then turns the sums into a centre,
 * principal moments and principal axes. add runs once per shape in any order, and result only
 * reads the sums, so one filled calculator can answer for several masses or points. Volumes are
 * just weights: the mass enters at the end as mass / volume_.
 */
#include "platform/physics/internal/MassCalculator.h"

#include "platform/physics/internal/BulletMath.h"

#include <algorithm>

namespace rcsim::platform::detail {

namespace {

btMatrix3x3 outer(const btVector3& a, const btVector3& b) {
    return {a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(),
            a.y() * b.z(), a.z() * b.x(), a.z() * b.y(), a.z() * b.z()};
}

btMatrix3x3 scaledMatrix(const btMatrix3x3& m, float s) {
    return {m[0][0] * s, m[0][1] * s, m[0][2] * s, m[1][0] * s, m[1][1] * s,
            m[1][2] * s, m[2][0] * s, m[2][1] * s, m[2][2] * s};
}

btMatrix3x3 sum(const btMatrix3x3& a, const btMatrix3x3& b) {
    return {a[0][0] + b[0][0], a[0][1] + b[0][1], a[0][2] + b[0][2], a[1][0] + b[1][0], a[1][1] + b[1][1],
            a[1][2] + b[1][2], a[2][0] + b[2][0], a[2][1] + b[2][1], a[2][2] + b[2][2]};
}

float trace(const btMatrix3x3& m) {
    return m[0][0] + m[1][1] + m[2][2];
}

}  // namespace

void MassCalculator::add(const btTransform& pose, float volume, const btVector3& centroid,
                         const btVector3& unitInertia) {
    // Negated so that a NaN volume is dropped too, along with zero and negative ones.
    if (!(volume > 0.0f)) return;
    const btVector3 c = pose * centroid;
    const btMatrix3x3& r = pose.getBasis();
    volume_ += volume;
    firstMoment_ += c * volume;
    secondMoment_ = sum(secondMoment_, scaledMatrix(outer(c, c), volume));
    // scaled multiplies the columns of r, so the product is R·J·Rᵀ: the shape's diagonal inertia
    // turned into the node frame.
    ownInertia_ = sum(ownInertia_, scaledMatrix(r.scaled(unitInertia) * r.transpose(), volume));
}

MassCalculator::Result MassCalculator::result(float mass, const std::optional<Vec3>& aboutPoint) const {
    Result result;
    if (!(volume_ > 0.0f)) {
        result.centerOfMass = aboutPoint.value_or(Vec3::zero());
        // A cube of side 1 has m (1² + 1²) / 12 = m / 6 about each axis, so 12 kg gives 2.
        const float cube = mass / 6.0f;
        result.inertia = {cube, cube, cube};
        return result;
    }
    const btVector3 centre = firstMoment_ / volume_;
    const btVector3 p = aboutPoint ? toBt(*aboutPoint) : centre;
    result.centerOfMass = toVec3(p);

    // Σ V (c−p)(c−p)ᵀ, then the parallel-axis term (|d|²E − d dᵀ) and the shapes' own inertia.
    const btMatrix3x3 spread =
        sum(sum(secondMoment_, scaledMatrix(outer(firstMoment_, p), -1.0f)),
            sum(scaledMatrix(outer(p, firstMoment_), -1.0f), scaledMatrix(outer(p, p), volume_)));
    // Example: volume 2 at c = (3, 0, 0) about p = (1, 0, 0) gives xx = 18 − 6 − 6 + 2 = 8, so tr
    // is 8 and parallel is diag(0, 8, 8), which is V d² = 2 · 2² about y and z.
    const float tr = trace(spread);
    const btMatrix3x3 parallel = sum(btMatrix3x3(tr, 0, 0, 0, tr, 0, 0, 0, tr), scaledMatrix(spread, -1.0f));
    btMatrix3x3 tensor = scaledMatrix(sum(ownInertia_, parallel), mass / volume_);

    btMatrix3x3 axes;
    axes.setIdentity();
    // Works in place: the principal moments end up on the diagonal of tensor, and the columns of
    // axes are the matching directions.
    tensor.diagonalize(axes, 1e-9f, 32);
    // A quaternion can hold only a proper rotation. Negating the first column undoes a mirrored
    // basis and leaves the moments valid, as an axis and its opposite share one moment.
    if (axes.determinant() < 0.0f)
        axes.setValue(-axes[0][0], axes[0][1], axes[0][2], -axes[1][0], axes[1][1], axes[1][2], -axes[2][0], axes[2][1],
                      axes[2][2]);
    // Rounding can push a moment that should be near zero slightly below it.
    result.inertia = {std::max(tensor[0][0], 0.0f), std::max(tensor[1][1], 0.0f), std::max(tensor[2][2], 0.0f)};
    btQuaternion rotation;
    axes.getRotation(rotation);
    result.rotation = toQuat(rotation.normalized());
    return result;
}

}  // namespace rcsim::platform::detail
