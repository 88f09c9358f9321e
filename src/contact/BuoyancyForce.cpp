/*
 * Lifts a rigid body out of the fluid volumes its collider is in, by cutting the collider into
 * vertical columns and pushing up on the submerged length of each. Enter and exit messages keep
 * the list of volumes; each fixed step drops the dead ones, applies the column impulses and then
 * sets the body's drags. With weighting on, the lift follows the body's mass and the collider's
 * measured volume instead of the fluid's density, so changes to the collider or the sampling
 * measure that volume again. Measuring waits while an enabled collider still has empty bounds.
 */
#include "contact/BuoyancyForce.h"

#include "contact/FluidVolume.h"
#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <string>

namespace rcsim {

namespace {

constexpr std::size_t kExpectedVolumes = 4;  ///< room kept so entering water allocates nothing

// Null matches nothing, so a message without a collider cannot pass for a float whose own collider
// is unset.
bool sameCollider(const pf::Handle<pf::Collider>& handle, const pf::Collider* collider) {
    return collider != nullptr && handle.get() == collider;
}

}  // namespace

// --- properties ------------------------------------------------------------------------------------

pf::RigidBody* BuoyancyForce::body() const {
    return body_.get();
}

void BuoyancyForce::setRigidbody(pf::RigidBody* body) {
    // A body set before start is kept, as start looks for one only when this handle is empty.
    body_ = pf::Handle<pf::RigidBody>(body);
}

pf::Collider* BuoyancyForce::BuoyancyCollider() const {
    return buoyancyCollider.get();
}

void BuoyancyForce::setBuoyancyCollider(pf::Collider* collider) {
    if (buoyancyCollider.get() == collider) return;
    buoyancyCollider = pf::Handle<pf::Collider>(collider);
    Recalculate();
}

void BuoyancyForce::setQuality(BuoyancyQuality value) {
    // Values outside the enum are pulled to its ends, which keeps the table index below in range;
    // Custom leaves the sample count as it is.
    const int clamped = std::clamp(static_cast<int>(value), 0, static_cast<int>(BuoyancyQuality::Custom));
    const auto next = static_cast<BuoyancyQuality>(clamped);
    if (next == quality) return;
    quality = next;
    if (quality != BuoyancyQuality::Custom) samples = samplesAtQuality[static_cast<std::size_t>(clamped)];
    Recalculate();
}

void BuoyancyForce::setSamples(int value) {
    // Setting a count switches to Custom even when the number stays the same. Cost grows with its
    // square: 10 samples mean 100 columns.
    quality = BuoyancyQuality::Custom;
    const int clamped = std::clamp(value, 1, kMaxSamples);
    if (clamped == samples) return;
    samples = clamped;
    Recalculate();
}

void BuoyancyForce::setUseWeighting(bool value) {
    // Recalculate does nothing while weighting is off, so the stored volume may be stale and is
    // measured when weighting comes on.
    const bool turnedOn = value && !useWeighting;
    useWeighting = value;
    if (turnedOn) Recalculate();
}

void BuoyancyForce::setWeightFactor(float value) {
    if (acceptFinite(value, "weightFactor")) weightFactor = value;
}

void BuoyancyForce::setDragScalar(float value) {
    if (acceptFinite(value, "dragScalar")) dragScalar = value;
}

void BuoyancyForce::setAngularDragScalar(float value) {
    if (acceptFinite(value, "angularDragScalar")) angularDragScalar = value;
}

void BuoyancyForce::setNonfluidDrag(float value) {
    if (acceptFinite(value, "nonfluidDrag")) nonfluidDrag = value;
}

void BuoyancyForce::setNonfluidAngularDrag(float value) {
    if (acceptFinite(value, "nonfluidAngularDrag")) nonfluidAngularDrag = value;
}

// --- volume of the collider ------------------------------------------------------------------------

pf::Vec3 BuoyancyForce::Grid::column(int i, int j) const {
    // The half puts the column at the centre of its cell: with cells 0.5 m wide, i = 1 lies 0.75 m
    // from the box's edge.
    return min + pf::Vec3(cellWidth * (static_cast<float>(i) + 0.5f), 0, cellDepth * (static_cast<float>(j) + 0.5f));
}

BuoyancyForce::Grid BuoyancyForce::grid(const pf::Collider& collider) const {
    pf::Bounds box = collider.bounds();
    // The box is widened a little so that the measuring rays start outside the collider.
    box.expand(boundsExtentBias);
    Grid g;
    g.min = box.min();
    g.size = box.size();
    // samples is kept at 1..100 by its setter; the guard keeps a division by zero out all the same.
    const float perSide = static_cast<float>(std::max(samples, 1));
    g.cellWidth = g.size.x / perSide;
    g.cellDepth = g.size.z / perSide;
    return g;
}

void BuoyancyForce::Recalculate() {
    const pf::Collider* collider = buoyancyCollider.get();
    // Cleared first, so a request left from an earlier collider does not outlive a change; it is
    // set again below only if measuring still has to wait.
    volumePending_ = false;
    if (!useWeighting || collider == nullptr) return;
    // An enabled collider not yet in the physics world (a scene object still being built, or one started
    // inside a physics step) has no bounds to measure: it is measured at the first step that finds it there.
    if (collider->isActiveAndEnabled() && collider->bounds().size().sqrMagnitude() == 0) {
        volumePending_ = true;
        return;
    }
    const float volume = CalculateApproximateVolume();
    // Zero stands for "no volume" and is what SimulateBuoyancy tests; a volume so small that its
    // inverse overflows is treated the same way.
    inverseVolume = volume > 0 && pf::mathf::isFinite(1 / volume) ? 1 / volume : 0;
}

// Adds up cell area times thickness, found by one ray from below and one from above. In a box 2 m
// high with hits after 0.5 m and 0.3 m, the column counts 1.2 m. Only the outermost surfaces are
// seen, so a hollow between them counts as filled.
float BuoyancyForce::CalculateApproximateVolume() const {
    const pf::Collider* collider = buoyancyCollider.get();
    if (collider == nullptr || samples <= 0) return 0;
    const Grid g = grid(*collider);
    const float height = g.size.y;
    float sum = 0;
    for (int i = 0; i < samples; ++i) {
        for (int j = 0; j < samples; ++j) {
            const pf::Vec3 base = g.column(i, j);
            const auto up = collider->raycast(pf::Ray(base, pf::Vec3::up()), height);
            if (!up) continue;
            const auto down = collider->raycast(pf::Ray(base + pf::Vec3::up() * height, pf::Vec3::down()), height);
            if (!down) continue;
            sum += g.cellWidth * g.cellDepth * (height - up->distance - down->distance);
        }
    }
    return sum;
}

// --- the step --------------------------------------------------------------------------------------

void BuoyancyForce::awake() {
    fluidVolumes.reserve(kExpectedVolumes);
    registerMessage("OnFluidVolumeEnter", [this](const std::any& argument) { onVolumeEnter(argument); });
    registerMessage("OnFluidVolumeExit", [this](const std::any& argument) { onVolumeExit(argument); });
}

void BuoyancyForce::start() {
    if (!body_) body_ = pf::Handle<pf::RigidBody>(node().getComponent<pf::RigidBody>());
    if (const pf::RigidBody* own = body_.get()) {
        // The body's own drags are saved before the first step, because applyDrags overwrites them
        // on the body. They replace values set earlier through the setters.
        nonfluidDrag = own->drag();
        nonfluidAngularDrag = own->angularDrag();
    }
    Recalculate();
}

// The order matters: a pending measurement comes before the lift that divides by it, and dead
// volumes go before the loops that dereference them. The drags are set even with no volume left,
// which brings the body back to its dry values. A sleeping body is left untouched.
void BuoyancyForce::fixedUpdate() {
    pf::Collider* collider = buoyancyCollider.get();
    pf::RigidBody* target = body_.get();
    if (collider == nullptr || target == nullptr || target->isSleeping()) return;
    if (volumePending_) Recalculate();
    dropVolumesOutOfPlay();
    // While the volume is still unknown there is no lift, but the drags below still apply.
    if (!volumePending_)
        for (const pf::Handle<FluidVolume>& volume : fluidVolumes) SimulateBuoyancy(*volume, *collider, *target);
    applyDrags(*target);
}

void BuoyancyForce::SimulateBuoyancy(const FluidVolume& volume, pf::Collider& collider, pf::RigidBody& target) {
    const pf::PhysicsWorld* world = engine().module<pf::PhysicsWorld>();
    if (world == nullptr || samples <= 0) return;
    // With weighting, mass over volume is the body's mean density, and the factor scales it. At a
    // factor sum of 1.5, a fully submerged body gets about 1.5 times its weight as lift, whatever
    // the fluid's density.
    const float density =
        useWeighting ? (weightFactor + weightFactorBias) * target.mass() * inverseVolume : volume.density();
    if (useWeighting && inverseVolume <= 0) {
        warnOnce(warnedNoVolume_, "the float's collider has no volume, so it gives no buoyancy");
        return;
    }
    const float gravity = world->gravity().y;
    const float step = engine().time().fixedDeltaTime();
    Grid g = grid(collider);
    g.min.y = volume.bounds().min().y;  // the columns rise from the bottom of the water
    // An impulse is force times step. A cell of 0.1 by 0.1 m, gravity -10, a step of 0.02 s and
    // density 1000 give 2 N s per submerged metre.
    const float impulsePerMetre = g.cellWidth * g.cellDepth * (-gravity * step * density);
    for (int i = 0; i < samples; ++i) {
        for (int j = 0; j < samples; ++j) {
            const pf::Vec3 base = g.column(i, j);
            // The point lies at the bottom of the water, so its relative height is used as the
            // depth of the water above it.
            ApplySampleImpulse(base, volume.RelativeHeightAtPoint(base), impulsePerMetre, collider, target);
        }
    }
}

// Subtracts the dry stretches from the depth. With a depth of 3 m, the underside 1 m up and the
// top 0.5 m below the surface, 1.5 m are submerged, or 3 N s at 2 per metre. A column reaching out
// of the water loses only the first stretch and counts 2 m.
void BuoyancyForce::ApplySampleImpulse(const pf::Vec3& base, float depth, float impulsePerMetre, pf::Collider& collider,
                                       pf::RigidBody& target) {
    // Written as a negation so that a NaN depth is turned away too.
    if (!(depth > 0)) return;
    // From the bottom of the water up to the underside of the collider.
    const auto underside = collider.raycast(pf::Ray(base, pf::Vec3::up()), depth);
    // No hit within the depth means this column has no part of the collider under water.
    if (!underside) return;
    float dry = underside->distance;
    // From the surface down to its top; a column sticking out of the water starts inside and adds nothing.
    const pf::Vec3 surface = base + pf::Vec3::up() * depth;
    if (const auto top = collider.raycast(pf::Ray(surface, pf::Vec3::down()), depth)) dry += top->distance;
    const pf::Vec3 impulse = pf::Vec3::up() * ((depth - dry) * impulsePerMetre);
    if (!pf::mathf::isFinite(impulse)) {
        warnOnce(warnedNonFinite_, "an impulse that is not a finite number was left out");
        return;
    }
    // The push acts where the column meets the collider, so uneven immersion also turns the body.
    target.addForceAtPosition(impulse, underside->point, pf::ForceMode::Impulse);
}

void BuoyancyForce::dropVolumesOutOfPlay() {
    // Does not wait for an exit message: a volume that is destroyed or switched off must not go on
    // lifting or be dereferenced.
    std::erase_if(fluidVolumes, [](const pf::Handle<FluidVolume>& volume) {
        const FluidVolume* live = volume.get();
        return live == nullptr || live->isDestroying() || !live->isActiveAndEnabled();
    });
}

// Starts from the saved dry values and not from the body's current ones, so nothing builds up from
// step to step. Overlapping volumes add: dry drag 0.1, scalar 1 and two volumes of 2 give 4.1.
void BuoyancyForce::applyDrags(pf::RigidBody& target) const {
    float drag = nonfluidDrag;
    float angularDrag = nonfluidAngularDrag;
    for (const pf::Handle<FluidVolume>& volume : fluidVolumes) {
        drag += dragScalar * volume->rigidbodyDrag();
        angularDrag += angularDragScalar * volume->rigidbodyAngularDrag();
    }
    // A sum that is not finite leaves the body's last value; a negative one becomes 0. The two
    // drags are judged separately.
    if (pf::mathf::isFinite(drag)) target.setDrag(std::max(drag, 0.0f));
    if (pf::mathf::isFinite(angularDrag)) target.setAngularDrag(std::max(angularDrag, 0.0f));
}

// --- messages --------------------------------------------------------------------------------------

void BuoyancyForce::onVolumeEnter(const std::any& argument) {
    const FluidVolumeMessage* message = FluidVolumeMessage::of(argument);
    // Only messages about this float's own collider count.
    if (message == nullptr || message->fluidVolume == nullptr || !sameCollider(buoyancyCollider, message->collider))
        return;
    FluidVolume& volume = *message->fluidVolume;
    const int layer = volume.node().layer();
    // Bit n of the mask stands for layer n: a mask of 16 shuts out layer 4.
    if ((static_cast<unsigned>(ignoreLayers) >> static_cast<unsigned>(layer) & 1u) != 0) return;
    const pf::Handle<FluidVolume> entered(volume);
    // A volume listed twice would lift and drag twice, so a repeated enter message adds nothing.
    if (std::find(fluidVolumes.begin(), fluidVolumes.end(), entered) == fluidVolumes.end())
        fluidVolumes.push_back(entered);
    // The volume entered last becomes the water object, also on a repeated enter; leaving does not
    // reset it.
    if (Context* context = Context::getContext(); context != nullptr && context->gx)
        context->gx->setWatObject(pf::Handle<pf::Node>(volume.node()));
}

void BuoyancyForce::onVolumeExit(const std::any& argument) {
    const FluidVolumeMessage* message = FluidVolumeMessage::of(argument);
    if (message == nullptr || !sameCollider(buoyancyCollider, message->collider)) return;
    const pf::Handle<FluidVolume> left(message->fluidVolume);
    // Needs no layer test, since erasing a volume that was kept out of the list changes nothing.
    std::erase(fluidVolumes, left);
}

void BuoyancyForce::remapHandles(pf::HandleRemap& remap) {
    // The volume list is remapped as well, not just the two single handles.
    remap(body_, buoyancyCollider, fluidVolumes);
}

bool BuoyancyForce::acceptFinite(float value, const char* what) const {
    if (pf::mathf::isFinite(value)) return true;
    pf::Log::warning("BuoyancyForce on '" + node().name() + "': " + what +
                     " is not a finite number, kept the previous value");
    return false;
}

void BuoyancyForce::warnOnce(bool& flag, const char* what) const {
    // These warnings can arise for every column in every step, so each cause has its own flag and
    // is logged once per float.
    if (flag) return;
    flag = true;
    pf::Log::warning("BuoyancyForce on '" + node().name() + "': " + what + " (logged once)");
}

}  // namespace rcsim
