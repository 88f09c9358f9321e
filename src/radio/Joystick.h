#pragma once
// An on-screen touch stick. Each frame it follows one latched finger inside its touch zone, turns the
// finger's travel into a stick position of -1..1 per axis and writes both axes into the input hub's touch
// channels. The input hub sets its centring, start and lock flags per stick mode and initialises it; every
// frame the context sets its tilt mode and its touch settings.
//
// Scene set-up: the node's local position x, y is the stick's centre as fractions of the screen (start
// turns it into pixels and moves the node to the origin); the knob picture is the node's own RectTransform
// (with an Image) under a root canvas, whose pixel rectangle at start is taken around the screen's
// lower-left corner and then drawn around the centre, moved by the stick position.
//
// `position` is the stick itself (the knob); the dead zone and the axis locks shape only the values written
// to the hub.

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

class Controller;

class Joystick : public pf::Cloneable<Joystick> {
public:
    pf::Vec2 deadZone;               ///< per-axis dead zone, stick units
    bool normalize = false;          ///< rescale the travel outside the dead zone to the full range
    bool fixedStickPosition = true;  ///< a touch is measured from the fixed centre, else from where it lands
    int stickMoveX = 150;            ///< knob travel in pixels for a position of 1 (sized every frame)
    int stickMoveY = 150;            ///< knob travel in pixels for a position of 1 (sized every frame)
    pf::Vec2 position;               ///< stick position, -1..1 per axis
    /// Touch zone as screen fractions: x, y its centre, width and height its size.
    pf::Rect touchzoneRelPos{0.25f, 1.0f, 0.5f, 1.0f};
    pf::Rect touchzoneInset{-100, -100, 200, 200};  ///< the touch zone in pixels (sized every frame)
    int touchzoneMaxMoveX = 200;        ///< farthest the finger counts from the anchor, pixels (sized every frame)
    int touchzoneMaxMoveY = 200;        ///< farthest the finger counts from the anchor, pixels (sized every frame)
    bool centerX = true;                ///< the horizontal axis springs back to 0 when released
    bool centerY = true;                ///< the vertical axis springs back to 0 when released
    float startX = 0;                   ///< start of a non-centring horizontal axis
    float startY = -1;                  ///< start of a non-centring vertical axis (the throttle)
    float timeX = 2;                    ///< positive: a horizontal reversal re-anchors the travel
    float timeY = 2;                    ///< positive: a vertical reversal re-anchors the travel
    bool lockX = false;                 ///< the horizontal axis always outputs 0
    bool lockY = false;                 ///< the vertical axis always outputs 0
    pf::Vec2 positionLeft;              ///< the position when the last finger left; travel adds to it
    int lastFingerId = -1;              ///< the latched finger, -1 for none
    pf::Handle<pf::RectTransform> gui;  ///< the knob picture (the node's own), may be null
    pf::Rect guiInset;                  ///< the knob's pixel rectangle taken at start
    pf::Vec2 guiCenter;                 ///< the stick's centre, pixels
    int xChannel = 1;                   ///< hub channel of the horizontal axis
    int yChannel = 2;                   ///< hub channel of the vertical axis
    pf::Handle<Controller> ctl;         ///< the input hub
    float diagSize = 5;                 ///< screen diagonal, inches

    bool tiltModeOn = false;  ///< the stick follows the device tilt
    float curTouch = 2;       ///< touch sensitivity: 1 low, 2 medium, 3 high
    float fixedTouch = 1;     ///< 1 floating centre, 2 fixed centre

    pf::Vec2 touchPos1;    ///< the anchor the travel is counted from, pixels
    pf::Vec2 touchPos2;    ///< the latched finger this frame, clamped to the reach around the anchor
    pf::Vec2 touchPosOld;  ///< the latched finger last frame
    bool flagX = false;    ///< the finger moved toward the anchor horizontally this frame
    bool flagY = false;    ///< the finger moved toward the anchor vertically this frame

    /// Binds the stick to its hub and puts it at its start position.
    void InitJoystick(pf::Handle<Controller> hub);
    /// Lets go of the finger: centring axes go to 0, the others stay where they were left.
    void ResetJoystick();
    bool IsFingerDown() const { return lastFingerId != -1; }
    /// Lets go when fingerId is the latched finger.
    void LatchedFinger(int fingerId);
    /// Deactivates the stick's node.
    void Disable();
    /// The screen diagonal in inches from the pixel density, at least 4; 4 without a density.
    float getDiagSize() const;
    /// Sizes the travel and the touch zone from the screen, the diagonal and the touch settings.
    void setTouchSizes();
    /// The knob's pixel rectangle for the current position.
    pf::Rect knobRect() const;

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void followTouch(const pf::Touch& touch);
    void latch(int fingerId, const pf::Vec2& at);
    void moveWith(const pf::Vec2& finger);
    void reanchor();
    void drawKnob();
    void writeTo(Controller& hub) const;
    float outputValue(float value, float zone, bool locked) const;
};

}  // namespace rcsim
