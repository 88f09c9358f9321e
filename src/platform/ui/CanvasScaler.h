#pragma once
// Scales a canvas with the screen: the canvas keeps a reference resolution's
// proportions of width and height, mixed by matchWidthOrHeight (0 follows the
// width, 1 the height, 0.5 both equally) in log space:
//   scale = 2^lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), match)
// Goes on the Canvas node.

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

class CanvasScaler : public Cloneable<CanvasScaler> {
public:
    const Vec2& referenceResolution() const { return referenceResolution_; }  ///< canvas units
    /// Refuses (log line, value kept) a side that is not positive and finite.
    void setReferenceResolution(const Vec2& resolution);
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }  ///< 0..1
    /// Clamped to 0..1; a non-finite value is refused with a log line.
    void setMatchWidthOrHeight(float match);

    /// Screen pixels per canvas unit for a screen size (pixels); 1 for a screen side that is not positive.
    float scaleFactorFor(const Vec2& screenSize) const;

private:
    Vec2 referenceResolution_{800.0f, 600.0f};
    float matchWidthOrHeight_ = 0.0f;
};

}  // namespace rcsim::platform
