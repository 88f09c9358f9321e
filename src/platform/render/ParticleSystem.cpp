/*
 * Runs a CPU particle simulation driven by lateUpdate. Each step first ages and moves the existing
 * particles and then emits, so a newborn is not moved until the following step. Only the start
 * values are stored per particle; current size and colour are worked out from its age when asked
 * for. All random draws advance the one state in random_, so the same seed gives the same
 * particles only if the settings and the sequence of steps match as well.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rcsim::platform {

namespace {

/// Emission debt below a whole particle by less than this still emits it (float steps such as 100 × 0.01 s).
constexpr double kEmissionSlack = 1e-6;

/// value when finite and positive, else 0.
float nonNegative(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

float finiteOrZero(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// The cut to N comes before the sort, so input order decides which keys survive: a ninth key is
// dropped even if its time is the earliest.
template <class Key, std::size_t N>
int copySorted(std::span<const Key> keys, std::array<Key, N>& out, const char* what) {
    const std::size_t count = std::min(keys.size(), N);
    if (keys.size() > N)
        Log::warning(std::string("ParticleGradient: kept the first ") + std::to_string(N) + " " + what + " keys");
    std::copy_n(keys.begin(), count, out.begin());
    // Insertion sort: stable, allocation-free, and there are at most N keys.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && out[j].time < out[j - 1].time; --j) std::swap(out[j], out[j - 1]);
    return static_cast<int>(count);
}

/// Index i of the key pair [i, i + 1] around t and the blend between them; keys sorted, count >= 1.
template <class Key>
std::pair<int, float> bracket(const Key* keys, int count, float t) {
    if (t <= keys[0].time) return {0, 0.0f};
    for (int i = 0; i + 1 < count; ++i) {
        // The strict comparison skips pairs with equal times, so the blend has no zero-width
        // interval. With keys at 0, 0.5, 0.5 and 1, t = 0.5 yields {2, 0}, the later of the twin
        // keys, which makes a hard step.
        if (t < keys[i + 1].time) return {i, mathf::inverseLerp(keys[i].time, keys[i + 1].time, t)};
    }
    return {count - 1, 0.0f};
}

}  // namespace

float ParticleCurve::evaluate(float t) const {
    // The negated tests also catch NaN, which ends up at value1. With time0 = time1 = 0.5 the
    // curve is a step: 0.4 gives value0, 0.5 gives value1, and the interpolation is not reached.
    if (!(t < time1)) return value1;
    if (!(t > time0)) return value0;
    return mathf::lerp(value0, value1, mathf::inverseLerp(time0, time1, t));
}

void ParticleGradient::setKeys(std::span<const ColorKey> colors, std::span<const AlphaKey> alphas) {
    colorCount_ = copySorted(colors, colors_, "colour");
    alphaCount_ = copySorted(alphas, alphas_, "alpha");
}

Color ParticleGradient::evaluate(float t) const {
    Color result = Color::white();
    if (colorCount_ > 0) {
        const auto [i, blend] = bracket(colors_.data(), colorCount_, t);
        const Color& from = colors_[i].color;
        // bracket returns the last index when t is at or past the last key, so i + 1 has to be
        // limited to stay within the keys in use.
        const Color& to = colors_[std::min(i + 1, colorCount_ - 1)].color;
        result = Color::lerp(from, to, blend);
    }
    // Discards whatever alpha the colour keys blended to; only the alpha keys decide it.
    result.a = 1.0f;
    if (alphaCount_ > 0) {
        const auto [i, blend] = bracket(alphas_.data(), alphaCount_, t);
        result.a = mathf::lerp(alphas_[i].alpha, alphas_[std::min(i + 1, alphaCount_ - 1)].alpha, blend);
    }
    return result;
}

void ParticleSystem::play() {
    // Set even when already playing, so that start() respects the call. A non-looping system
    // stopped midway resumes at its old time_; only a finished one rewinds.
    controlled_ = true;
    if (playing_) return;
    if (!main.looping && time_ >= main.duration) time_ = 0.0f;
    emissionDebt_ = 0.0;
    playing_ = true;
}

void ParticleSystem::stop() {
    controlled_ = true;
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::setRandomSeed(std::uint32_t seed) {
    random_ = seed == 0 ? 1u : seed;  // xorshift never leaves 0
}

void ParticleSystem::simulate(float dt) {
    dt = nonNegative(dt);
    if (dt == 0.0f) return;
    ageParticles(dt);
    if (playing_) emit(dt);
}

void ParticleSystem::ageParticles(float dt) {
    const Vec3 acceleration = simulationForce();
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& particle = particles_[i];
        particle.age += dt;
        if (particle.age >= particle.lifetime) {
            // Swap-remove: order does not matter and nothing shifts.
            particle = particles_.back();
            // i is not advanced after a removal, because the particle moved into this place has
            // not been stepped yet.
            particles_.pop_back();
            continue;
        }
        // Velocity is updated before position, so the new speed already counts in this step: from
        // rest, 10 m/s² over 0.1 s gives 1 m/s and a move of 0.1 m.
        particle.velocity = particle.velocity + acceleration * dt;
        particle.position = particle.position + particle.velocity * dt;
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
}

void ParticleSystem::emit(float dt) {
    const float duration = nonNegative(main.duration);
    float emitting = dt;
    if (!main.looping) {
        // Only the part of the step inside the duration emits. With a duration of 5, time_ at 4.75
        // and dt 0.5, that is 0.25 s.
        emitting = std::min(dt, std::max(duration - time_, 0.0f));
        time_ = std::min(time_ + dt, duration);
        if (time_ >= duration) playing_ = false;
    } else {
        time_ = duration > 0.0f ? mathf::repeat(time_ + dt, duration) : 0.0f;
    }
    // Carrying the fraction over keeps the average rate independent of the step length: at 10
    // particles/s and 0.25 s steps, 2.5 are owed, 2 are born, and the remaining 0.5 makes it 3 in
    // the next step.
    emissionDebt_ += static_cast<double>(nonNegative(emission.rateOverTime)) * emitting;
    const double births = std::floor(emissionDebt_ + kEmissionSlack);
    emissionDebt_ -= births;
    const auto cap = static_cast<std::size_t>(mathf::clamp(main.maxParticles, 0, kParticleLimit));
    for (double n = 0; n < births; ++n) {
        // The births were already taken off the debt, so those over the cap are lost and do not
        // burst out once room appears.
        if (particles_.size() >= cap) break;
        spawn();
    }
}

void ParticleSystem::spawn() {
    const float lifetime = nonNegative(randomIn(main.startLifetime));
    if (lifetime == 0.0f) return;
    // Uniform over the disc area; the tilt grows with the distance from the axis.
    const float fraction = std::sqrt(random01());
    const float azimuth = random01() * 2.0f * std::numbers::pi_v<float>;
    const float tilt = fraction * mathf::clamp(finiteOrZero(shape.angle), 0.0f, 90.0f) * mathf::kDeg2Rad;
    const Vec3 radial(std::cos(azimuth), std::sin(azimuth), 0.0f);
    Vec3 position = radial * (fraction * nonNegative(shape.radius));
    // radial is a unit vector at right angles to forward, so this sum has length 1 and startSpeed
    // alone sets the speed.
    Vec3 direction = radial * std::sin(tilt) + Vec3::forward() * std::cos(tilt);

    // World particles take the node's transform once, at birth; local ones stay in node space and
    // are converted in worldPosition.
    if (main.simulationSpace == ParticleSimulationSpace::World) {
        position = node().transformPoint(position);
        direction = node().transformDirection(direction);
    }
    Particle particle;
    particle.position = position;
    particle.velocity = direction * finiteOrZero(randomIn(main.startSpeed));
    particle.lifetime = lifetime;
    particle.startSize = nonNegative(randomIn(main.startSize));
    particle.angularVelocity =
        rotationOverLifetime.enabled ? finiteOrZero(randomIn(rotationOverLifetime.angularVelocity)) : 0.0f;
    particle.startColor = main.startColor;
    particles_.push_back(particle);
}

// Evaluated once per step for all particles. A non-finite force counts as none, since it would
// otherwise spoil every position for good.
Vec3 ParticleSystem::simulationForce() const {
    if (!forceOverLifetime.enabled || !mathf::isFinite(forceOverLifetime.force)) return Vec3::zero();
    const Vec3& force = forceOverLifetime.force;
    if (forceOverLifetime.space == main.simulationSpace) return force;
    return main.simulationSpace == ParticleSimulationSpace::World ? node().transformDirection(force)
                                                                  : node().inverseTransformDirection(force);
}

Vec3 ParticleSystem::worldPosition(const Particle& particle) const {
    if (main.simulationSpace == ParticleSimulationSpace::World) return particle.position;
    return node().transformPoint(particle.position);
}

float ParticleSystem::currentSize(const Particle& particle) const {
    if (!sizeOverLifetime.enabled) return particle.startSize;
    // Life runs from 0 to 1, so age 1 s of 4 s reads the curve at 0.25; a particle without a
    // lifetime counts as at its end.
    const float life = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    return particle.startSize * nonNegative(sizeOverLifetime.size.evaluate(life));
}

Color ParticleSystem::currentColor(const Particle& particle) const {
    if (!colorOverLifetime.enabled) return particle.startColor;
    const float life = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    return particle.startColor * colorOverLifetime.color.evaluate(life);
}

float ParticleSystem::random01() {
    // xorshift32: small, fast and the same sequence on every platform.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The upper 24 bits fit a float exactly, and dividing by 2^24 keeps the result in [0, 1): the
    // largest is 16777215 / 16777216.
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

// A constant range uses up no random number, so turning a constant into a range shifts all later
// draws of the sequence.
float ParticleSystem::randomIn(const ParticleRange& range) {
    if (range.min == range.max) return range.min;
    return mathf::lerpUnclamped(range.min, range.max, random01());
}

void ParticleSystem::awake() {
    if (auto* world = engine().module<RenderWorld>()) world->addParticleSystem(*this);
}

void ParticleSystem::start() {
    if (!controlled_ && main.playOnAwake) play();
}

void ParticleSystem::lateUpdate() {
    // Runs while stopped too, so particles alive at stop() still move and expire.
    simulate(engine().time().deltaTime());
}

void ParticleSystem::onDestroy() {
    if (auto* world = engine().module<RenderWorld>()) world->removeParticleSystem(*this);
}

}  // namespace rcsim::platform
