#pragma once
// A yes/no exit dialog built straight from the platform's UI elements, without
// the retained-UI toolkit: a canvas under the component's node (layer 5,
// pixel-perfect, scaled from 800 × 600) with an event system and a panel
// holding a title, a question and the buttons "Yes" (quits the application)
// and "No" (removes this component; the dialog stays on screen). Built before
// the first frame; nothing happens per frame.
//
// The buttons reach the component through a handle: pressed after the
// component is gone, they do nothing.

#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"

#include <functional>
#include <string_view>

namespace rcsim::platform {
class Node;
class RectTransform;
}  // namespace rcsim::platform

namespace rcsim {

namespace pf = rcsim::platform;

class UICreator : public pf::Cloneable<UICreator> {
public:
    static constexpr int kUiLayer = 5;
    static constexpr float kReferenceWidth = 800;   ///< canvas units
    static constexpr float kReferenceHeight = 600;  ///< canvas units
    static constexpr float kButtonWidth = 160;      ///< canvas units
    static constexpr float kButtonHeight = 50;      ///< canvas units
    static constexpr float kPanelScale = 0.8f;      ///< of the canvas, both ways
    static constexpr const char* kPanelTexture = "UIPrefabs/UIPanel";
    static constexpr const char* kButtonTexture = "UIPrefabs/UIButtonDefault";

    void start() override;

    /// Quits the application.
    void OnExit();
    /// Removes this component (at the end of the frame); the dialog stays.
    void OnCancel();

    /// A text "Text" under parent at anchoredPosition (canvas units): blue, centred, free horizontal
    /// overflow, the built-in font at fontSize.
    static pf::Node& CreateText(pf::Node& parent, const pf::Vec2& position, std::string_view text, int fontSize);
    /// A button "Button" under parent of size (canvas units) at position with the picture kButtonTexture,
    /// a child text label at font size 24, and handler run on each click.
    static pf::Node& CreateButton(pf::Node& parent, const pf::Vec2& position, const pf::Vec2& size,
                                  std::string_view label, std::function<void()> handler);
    /// Gives the element size newSize (canvas units) by moving both edges by the pivot: the lower-left
    /// offset by −pivot × difference, the upper-right one by (1 − pivot) × difference, per axis.
    static void SetSize(pf::RectTransform& trans, const pf::Vec2& newSize);

private:
    /// A click handler that calls action on this component while it exists and is not being removed.
    std::function<void()> guarded(void (UICreator::*action)());
};

}  // namespace rcsim
