#pragma once
// The engine's source of uniform random numbers (engine.random()). Seeded with
// kDefaultSeed when the engine is made, so a headless scenario repeats exactly;
// seed() starts another sequence. A permuted congruential generator (PCG32):
// the same seed gives the same numbers on every platform and library.

#include <cstdint>

namespace rcsim::platform {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x2545f4914f6cdd1dULL;

    explicit Random(std::uint64_t seed = kDefaultSeed) { this->seed(seed); }

    /// Restarts the sequence; equal seeds give equal sequences.
    void seed(std::uint64_t seed);
    /// Uniform in [0, 1), in steps of 2^-24.
    float value();

private:
    std::uint32_t next();

    std::uint64_t state_ = 0;
};

}  // namespace rcsim::platform
