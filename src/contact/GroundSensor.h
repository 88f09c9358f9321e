#pragma once
// History of the last contact samples, newest first: 1 for a contact, 0 for a
// pause. colided() pushes a contact; test() counts the contacts and, at the
// second call and then every 20th, pushes a pause so old contacts age out.

#include <array>

namespace rcsim {

class GroundSensor {
public:
    static constexpr int num = 50;

    std::array<float, num> colPoints{};
    int tk = 2;

    /// Clears the history.
    void init();
    /// Pushes a contact sample.
    void colided();
    /// The number of contact samples, counted before this call's possible pause sample.
    int test();

private:
    void push(float sample);
};

}  // namespace rcsim
