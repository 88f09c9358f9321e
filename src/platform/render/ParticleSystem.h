#pragma once
// A particle emitter simulated on the CPU (so headless runs behave the same),
// drawn by the renderer as camera-facing billboards with its material.
//
// Each step (lateUpdate, with the frame's scaled delta time): living particles
// age, get the force, move and turn; those past their lifetime are removed;
// then, while playing, rateOverTime particles per second are born at points of
// a cone around the node's +z: a random point of the base disc (radius), its
// direction tilted away from the axis by the disc fraction times the cone
// angle (so a zero radius still sprays across the cone). Births beyond
// maxParticles are dropped. A non-looping system stops emitting after its
// duration; a looping one starts a new cycle.
//
// Simulation space: Local keeps the particles in the node's space (they move
// with it), World leaves them where they were born. Settings are plain data
// read at every step; negative or non-finite amounts count as 0 there, so a
// change applies from the next step. start() begins playing when playOnAwake
// is set and neither play() nor stop() was called before. Registers with the
// engine's RenderWorld (when there is one) while it exists.

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace rcsim::platform {

enum class ParticleSimulationSpace { Local, World };

/// A value drawn per particle, uniformly between two constants (equal constants: that constant).
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    ParticleRange() = default;
    ParticleRange(float constant) : min(constant), max(constant) {}  // NOLINT(google-explicit-constructor)
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

/// A curve through two keys over a particle's life (time 0 = birth, 1 = death), linear between them and
/// flat outside.
struct ParticleCurve {
    float time0 = 0.0f;
    float value0 = 1.0f;
    float time1 = 1.0f;
    float value1 = 1.0f;

    float evaluate(float t) const;
};

/// Colour keys and alpha keys over a particle's life (time 0..1), each interpolated linearly and flat
/// outside the first and last key. Without colour keys the colour is white, without alpha keys alpha is 1.
/// Fixed capacity, so setting keys every frame allocates nothing.
class ParticleGradient {
public:
    static constexpr int kMaxKeys = 8;

    struct ColorKey {
        Color color;  ///< alpha ignored
        float time = 0.0f;
    };
    struct AlphaKey {
        float alpha = 1.0f;
        float time = 0.0f;
    };

    /// Replaces the keys (sorted by time here); keys beyond kMaxKeys are dropped with a log line.
    void setKeys(std::span<const ColorKey> colors, std::span<const AlphaKey> alphas);
    void setKeys(std::initializer_list<ColorKey> colors, std::initializer_list<AlphaKey> alphas) {
        setKeys(std::span<const ColorKey>(colors.begin(), colors.size()),
                std::span<const AlphaKey>(alphas.begin(), alphas.size()));
    }
    Color evaluate(float t) const;

private:
    std::array<ColorKey, kMaxKeys> colors_{};
    std::array<AlphaKey, kMaxKeys> alphas_{};
    int colorCount_ = 0;
    int alphaCount_ = 0;
};

class ParticleSystem : public Cloneable<ParticleSystem> {
public:
    /// Hard ceiling on maxParticles, whatever content asks for.
    static constexpr int kParticleLimit = 1 << 20;

    struct Particle {
        Vec3 position;                 ///< m, in the simulation space
        Vec3 velocity;                 ///< m/s, in the simulation space
        float age = 0.0f;              ///< s
        float lifetime = 0.0f;         ///< s
        float startSize = 0.0f;        ///< m
        float rotation = 0.0f;         ///< rad, about the view axis
        float angularVelocity = 0.0f;  ///< rad/s
        Color startColor;
    };

    struct MainSettings {
        float duration = 5.0f;  ///< s of one emission cycle
        bool looping = true;
        bool playOnAwake = true;
        ParticleRange startLifetime{5.0f};  ///< s
        ParticleRange startSpeed{5.0f};     ///< m/s
        ParticleRange startSize{1.0f};      ///< m
        Color startColor = Color::white();
        int maxParticles = 1000;  ///< clamped to 0..kParticleLimit
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    };
    struct Emission {
        float rateOverTime = 10.0f;  ///< particles/s
    };
    /// Cone around the node's +z.
    struct ConeShape {
        float angle = 25.0f;  ///< degrees from the axis at the rim, clamped to 0..90
        float radius = 1.0f;  ///< m, of the base disc
    };
    struct ForceOverLifetime {
        bool enabled = false;
        Vec3 force;  ///< m/s², an acceleration
        ParticleSimulationSpace space = ParticleSimulationSpace::Local;
    };
    struct SizeOverLifetime {
        bool enabled = false;
        ParticleCurve size;  ///< factor on the start size
    };
    struct ColorOverLifetime {
        bool enabled = false;
        ParticleGradient color;  ///< factor on the start colour
    };
    struct RotationOverLifetime {
        bool enabled = false;
        ParticleRange angularVelocity;  ///< rad/s about the view axis, drawn per particle
    };
    struct Rendering {
        std::shared_ptr<Material> material;  ///< none: the system is not drawn
        float minParticleSize = 0.0f;        ///< fraction of the viewport height a particle covers at least
        float maxParticleSize = 0.5f;        ///< fraction of the viewport height a particle covers at most
    };

    MainSettings main;
    Emission emission;
    ConeShape shape;
    ForceOverLifetime forceOverLifetime;
    SizeOverLifetime sizeOverLifetime;
    ColorOverLifetime colorOverLifetime;
    RotationOverLifetime rotationOverLifetime;
    Rendering rendering;

    /// Starts emitting (a finished non-looping system starts a new cycle); nothing while already playing.
    void play();
    /// Stops emitting; living particles live out their lifetime.
    void stop();
    /// Removes every living particle.
    void clear();
    bool isPlaying() const { return playing_; }
    /// Seconds into the current emission cycle.
    float time() const { return time_; }

    /// Advances the simulation by dt (s; non-finite or negative counts as 0). lateUpdate calls it.
    void simulate(float dt);

    int particleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> particles() const { return particles_; }
    /// Where a particle is, m (world).
    Vec3 worldPosition(const Particle& particle) const;
    /// Its size now, m: start size × size over lifetime.
    float currentSize(const Particle& particle) const;
    /// Its colour now: start colour × colour over lifetime.
    Color currentColor(const Particle& particle) const;

    /// Restarts the random sequence (tests, replays).
    void setRandomSeed(std::uint32_t seed);

    void awake() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void ageParticles(float dt);
    void emit(float dt);
    void spawn();
    /// Force as an acceleration in the simulation space, m/s².
    Vec3 simulationForce() const;
    float random01();
    float randomIn(const ParticleRange& range);

    std::vector<Particle> particles_;
    double emissionDebt_ = 0.0;  ///< particles owed to the emission rate, fractional
    float time_ = 0.0f;
    bool playing_ = false;
    bool controlled_ = false;  ///< play() or stop() called, so start() leaves the state alone
    std::uint32_t random_ = 0x9e3779b9u;
};

}  // namespace rcsim::platform
