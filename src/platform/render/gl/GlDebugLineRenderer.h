#pragma once
// Draws the debug lines of a frame as GL lines: positions and colours are
// streamed into one buffer per draw. The Lines program must be in use with
// the camera's view-projection set.

#include <span>
#include <vector>

namespace rcsim::platform {

struct DebugLine;

class GlDebugLineRenderer {
public:
    void create();
    void release();
    void draw(std::span<const DebugLine> lines);

private:
    struct Vertex {
        float position[3];
        float color[4];
    };

    unsigned array_ = 0;
    unsigned buffer_ = 0;
    std::vector<Vertex> vertices_;
};

}  // namespace rcsim::platform
