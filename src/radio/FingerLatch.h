#pragma once
// What the on-screen touch controls (the touch stick and the swipe detector) share: the touches of this
// frame, whether the finger a control follows is still down, the picture and resting place it takes when
// it starts, its touch zone in pixels and the dead-zone shaping of an axis.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Handle.h"

#include <span>

namespace rcsim::platform {
class Engine;
class Node;
class RectTransform;
struct ScreenMetrics;
struct Touch;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class FingerLatch {
public:
    /// A control's picture and resting place, taken when it starts.
    struct Picture {
        pf::Handle<pf::RectTransform> gui;  ///< the node's own picture, may be null
        pf::Rect inset;                     ///< the picture's pixel rectangle at start
        pf::Vec2 center;                    ///< the node's place as screen fractions, turned into pixels
    };

    /// Takes the node's picture and resting place, then moves the node to the origin so the picture is
    /// placed by its pixel rectangle alone.
    static Picture takePicture(pf::Node& node, const pf::ScreenMetrics& screen);
    /// The touch zone in pixels from its centre and size as screen fractions.
    static pf::Rect zoneInPixels(const pf::Rect& relative, const pf::ScreenMetrics& screen);
    /// The touches of this frame, none without an input module.
    static std::span<const pf::Touch> touches(const pf::Engine& engine);
    /// The finger is among the touches at a usable position.
    static bool isDown(std::span<const pf::Touch> touches, int fingerId);
    /// 0 inside the dead zone; outside it, with normalize, rescaled so the rest of the range is full.
    static float shaped(float value, float zone, bool normalize);
    /// The position of a released control: 0 on a centring axis, its start value on the others.
    static pf::Vec2 restingPosition(bool centerX, bool centerY, float startX, float startY);
    /// -1..1; not-a-number becomes 0 so it never reaches a channel.
    static float clampUnit(float value);
    static pf::Vec2 clampUnit(const pf::Vec2& value);
    static bool isFinite(const pf::Vec2& v);
};

}  // namespace rcsim
