#pragma once
// The swipe detector of the tile-course games: it follows one finger anywhere on the screen, keeps the
// finger's offset from where it landed as a screen fraction and reports one swipe (up, down, right, left)
// per touch. It registers itself with the game context every frame and writes nothing to the input hub; a
// locked throttle freezes it.
//
// Scene set-up as for the touch stick: the node's local position x, y is its resting place as screen
// fractions (start turns it into pixels and moves the node to the origin); its own RectTransform, if any,
// is the picture drawn there.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/HandleRemap.h"

namespace rcsim::platform {
class RectTransform;
struct Touch;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class Context;

class SwipeControl : public pf::Cloneable<SwipeControl> {
public:
    enum Swipe { NONE = 0, UP = 1, DOWN = 2, RIGHT = 3, LEFT = 4 };

    pf::Vec2 deadZone;          ///< per-axis dead zone, screen fractions
    bool normalize = false;     ///< rescale the offset outside the dead zone to the full range
    pf::Vec2 position;          ///< the finger's offset from where it landed, screen fractions, -1..1
    bool centerX = true;        ///< the horizontal axis goes back to 0 on a reset
    bool centerY = true;        ///< the vertical axis goes back to 0 on a reset
    float startX = 0;           ///< resting horizontal offset of a non-centring axis
    float startY = 0;           ///< resting vertical offset of a non-centring axis
    int lastFingerId = -1;      ///< the finger followed, -1 for none
    pf::Vec2 touchPos1;         ///< where the followed finger landed, pixels
    pf::Vec2 touchPos2;         ///< where it is, pixels
    pf::Vec2 touchPosOld;       ///< where it was last frame, pixels
    float minSwipeLen = 0.05f;  ///< smallest offset that counts as a swipe, screen fraction
    float swipeFlag = 0;        ///< 1 once the current touch has been reported
    pf::Handle<Context> ctx;    ///< the application context, fetched every frame

    pf::Handle<pf::RectTransform> gui;  ///< the picture (the node's own), may be null
    pf::Rect guiInset;                  ///< the picture's pixel rectangle taken at start
    pf::Vec2 guiCenter;                 ///< the resting place, pixels
    /// Touch zone as screen fractions: x, y its centre, width and height its size (it limits nothing).
    pf::Rect touchzoneRelPos{0.5f, 0.5f, 1.0f, 1.0f};
    pf::Rect touchzoneInset;  ///< the touch zone in pixels
    int stickMoveX = 150;     ///< pixels (set at start to half the screen width)
    int stickMoveY = 150;     ///< pixels (set at start to the screen height)

    /// Puts the offset at its resting value.
    void InitJoystick();
    /// Lets go of the finger, re-arms the report and puts the centring axes back to 0.
    void ResetJoystick();
    bool IsFingerDown() const { return lastFingerId != -1; }
    /// Lets go when fingerId is the finger followed.
    void LatchedFinger(int fingerId);
    /// Deactivates the detector's node.
    void Disable();
    /// The swipe of the current touch, once: a Swipe code, NONE when there is none or it was reported.
    int getSwipe();

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void follow(const pf::Touch& touch);
    void drawAtRest();
};

}  // namespace rcsim
