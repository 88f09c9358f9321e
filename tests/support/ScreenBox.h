#pragma once
// Where world points fall on the screen, for picture tests that look for something inside the box a model
// or a marker covers.

#include "platform/math/Rect.h"
#include "platform/math/Vec3.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

namespace rcsim::test {

/// The screen box (pixels) of the points seen by camera; false when any point lies behind it.
inline bool screenBox(const rcsim::platform::Camera& camera, const std::vector<rcsim::platform::Vec3>& points,
                      rcsim::platform::Rect& box) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const rcsim::platform::Vec3& p : points) {
        const rcsim::platform::Vec3 s = camera.worldToScreenPoint(p);
        if (s.z <= 0) return false;
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    box = {minX, minY, maxX - minX, maxY - minY};
    return true;
}

/// The eight corners of the axis-aligned box from low to high.
inline std::vector<rcsim::platform::Vec3> boxCorners(const rcsim::platform::Vec3& low,
                                                     const rcsim::platform::Vec3& high) {
    std::vector<rcsim::platform::Vec3> corners;
    for (const float x : {low.x, high.x})
        for (const float y : {low.y, high.y})
            for (const float z : {low.z, high.z}) corners.emplace_back(x, y, z);
    return corners;
}

}  // namespace rcsim::test
