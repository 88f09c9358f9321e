#pragma once
// Coloured lines drawn into the 3D view for diagnostics (a surface's forces,
// a collider's axes), owned by RenderWorld. Off by default: while off a
// line costs nothing and is dropped. Lines added before the frame's render
// are drawn that frame, over every camera's scene, without lighting, depth
// tested; the list is emptied at the end of each frame, so a component that
// wants a line to stay adds it each frame. A line with a non-finite end is
// dropped with one log line.

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

#include <cstddef>
#include <span>
#include <vector>

namespace rcsim::platform {

struct DebugLine {
    Vec3 from;  ///< world, m
    Vec3 to;    ///< world, m
    Color color;
};

class DebugLines {
public:
    /// At most this many lines a frame; more are dropped (with one log line).
    static constexpr std::size_t kMaxLines = 65536;

    bool enabled() const { return enabled_; }
    /// Switching off also drops the lines of this frame.
    void setEnabled(bool enabled);

    void drawLine(const Vec3& from, const Vec3& to, const Color& color);
    /// A line from start along direction (its length is the line's).
    void drawRay(const Vec3& start, const Vec3& direction, const Color& color) {
        drawLine(start, start + direction, color);
    }

    std::span<const DebugLine> lines() const { return lines_; }
    /// Empties the list (the frame's end).
    void clear() { lines_.clear(); }

private:
    bool enabled_ = false;
    bool reportedBadLine_ = false;
    bool reportedFull_ = false;
    std::vector<DebugLine> lines_;
};

}  // namespace rcsim::platform
