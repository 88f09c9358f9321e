/*
 * Steps a 64-bit linear congruential state and scrambles each old state into 32 output bits.
 */
#include "platform/scene/Random.h"

namespace rcsim::platform {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;  // odd: the full period of 2^64
}  // namespace

void Random::seed(std::uint64_t seed) {
    state_ = 0;
    next();
    state_ += seed;
    next();
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a left shift by 32, undefined at rotation 0, into a shift by 0.
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::value() {
    // 24 bits fit a float exactly, so the largest result is 16777215/16777216 and rounding cannot
    // reach 1.
    return static_cast<float>(next() >> 8u) * (1.0f / 16777216.0f);
}

}  // namespace rcsim::platform
