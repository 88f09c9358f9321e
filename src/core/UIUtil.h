#pragma once
// The retained-UI builder of one screen: it builds the screen's canvas (scaled
// from an 800 × 600 reference), a full-screen transparent panel under it and
// an event system, then creates elements from the templates of an element
// style (UIStyle) placed by screen-fraction rectangles.
//
// Screen-fraction rectangle (x, y, w, h): fractions of the panel measured from
// its top-left corner, y growing downwards. An element is a wrapper node
// stretched over the whole panel (pivot at its centre, the mark the page
// banner rescale of UIMenu works with) holding the copied template, whose
// anchors span (x, 1 − y − h) to (x + w, 1 − y) with no offsets, so it covers
// that fraction of the panel at every screen size.
//
// The builder keeps no list of what it made: callers store the returned
// wrapper (as a rule in a page's goList) and destroy it. Every element
// operation but CreatePanel returns null while state is above 0, that is
// before CreateUI has built everything and loaded every default template.
// A missing template of a style the caller passes, a missing CreatePanel
// template or a CreatePanel without a panel throws std::runtime_error (the
// page tick catches and logs it).
//
// Default wrapper names are the kind's prefix followed by the shared counter
// k ("ImageObject1", "TextObject2" ...), which never resets. Main thread only.

#include "platform/math/Rect.h"
#include "platform/scene/Handle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {
class Engine;
class EventSystem;
class Node;
class Prefab;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class UIStyle;

class UIUtil {
public:
    using ButtonListener = std::function<void()>;
    using SliderListener = std::function<void(float value)>;
    using InputListener = std::function<void(const std::string& text)>;
    /// An element name; none gives the kind's counted default name.
    using Name = std::optional<std::string_view>;

    explicit UIUtil(pf::Engine& engine);

    float state = 1;                     ///< error count of the last CreateUI; 0 = ready
    pf::Handle<pf::Node> panel;          ///< the full-screen panel; every element is a child of it
    pf::Handle<pf::Node> canvas;         ///< the canvas node
    pf::Handle<pf::Node> esystem;        ///< the event-system node
    pf::Handle<pf::EventSystem> eclass;  ///< the event system of esystem
    float cwidth = 800;                  ///< reference width of the canvas scaling, canvas units
    float cheight = 600;                 ///< reference height of the canvas scaling, canvas units
    std::shared_ptr<UIStyle> defStyle;   ///< the default element style, made by CreateUI
    int k = 0;                           ///< counter of default element names, shared by all kinds

    // --- set-up ---------------------------------------------------------------------------------
    /// Destroys the old canvas, panel and event system at once (every element with them), builds new
    /// ones and a new default style; returns the new state (0: ready). Logs a line when default
    /// templates are missing.
    float CreateUI();
    /// A canvas node "Canvas" (layer 5, pixel-perfect, scaled from cwidth × cheight matching width and
    /// height by half) under parent (a root when null); also stored in canvas.
    pf::Node& CreateCanvas(pf::Node* parent);
    /// A node "Panel" stretched over parent with a fully transparent grey image.
    pf::Node& CreateTopPanel(pf::Node* parent);
    /// A node "EventSystem" with navigation on the axes "Horizontal" and "Vertical" and a drag
    /// threshold of 5 pixels.
    pf::Node& CreateEventSystem(pf::Node* parent);
    void setStyle(std::shared_ptr<UIStyle> style) { defStyle = std::move(style); }
    const std::shared_ptr<UIStyle>& getStyle() const { return defStyle; }

    // --- elements (a null style means defStyle; each returns the wrapper, or null while state > 0) ----
    /// A sliced image of the style's sprite, coloured spriteColor.
    pf::Node* CreateImage(float x, float y, float w, float h, Name name, const UIStyle* style);

    /// A copy of the style's text template showing txt, coloured textColor.
    pf::Node* CreateText(float x, float y, float w, float h, Name name, std::string_view txt, const UIStyle* style);
    pf::Node* CreateText(float x, float y, float w, float h, Name name, std::string_view txt);
    pf::Node* CreateText(const pf::Rect& rect, Name name, std::string_view txt, const UIStyle* style);
    pf::Node* CreateText(const pf::Rect& rect, Name name, std::string_view txt);
    /// Named plainly "Text" (not a counted name).
    pf::Node* CreateText(const pf::Rect& rect, std::string_view txt);

    /// A copy of the style's button template labelled txt; eventListner runs on each click. The label
    /// takes buttonTextColor, the button's own image buttonImageColor.
    pf::Node* CreateButton(float x, float y, float w, float h, Name name, std::string_view txt, const UIStyle* style,
                           ButtonListener eventListner);
    pf::Node* CreateButton(float x, float y, float w, float h, Name name, std::string_view txt,
                           ButtonListener eventListner);
    pf::Node* CreateButton(const pf::Rect& rect, Name name, std::string_view txt, const UIStyle* style,
                           ButtonListener eventListner);
    pf::Node* CreateButton(const pf::Rect& rect, Name name, std::string_view txt, ButtonListener eventListner);
    /// Named plainly "Button" (not a counted name).
    pf::Node* CreateButton(const pf::Rect& rect, std::string_view txt, const UIStyle* style,
                           ButtonListener eventListner);
    /// Named plainly "Button" (not a counted name).
    pf::Node* CreateButton(const pf::Rect& rect, std::string_view txt, ButtonListener eventListner);

    /// A copy of the style's slider template, coloured sliderColor; the listener is added before the
    /// value is set to val, so it hears val.
    pf::Node* CreateSlider(float x, float y, float w, float h, Name name, const UIStyle* style, float val,
                           SliderListener eventListner);
    /// A copy of the style's input-field template with an empty text and the placeholder showing val; the
    /// listener gets every new text.
    pf::Node* CreateInput(float x, float y, float w, float h, Name name, const UIStyle* style, std::string_view val,
                          InputListener eventListner);
    /// A copy of the prefab at templatePath in the shipped resources, without a state check; throws when
    /// there is no panel or no such prefab.
    pf::Node* CreatePanel(float x, float y, float w, float h, Name name, std::string_view templatePath);

private:
    /// The wrapper: named name or prefix + the next k, under the panel, stretched over it.
    pf::Node& createWrapper(Name name, std::string_view prefix);
    /// A copy of templ under the wrapper, named innerName and placed by the rectangle.
    pf::Node& createInner(pf::Node& wrapper, const pf::Prefab& templ, std::string_view innerName, float x, float y,
                          float w, float h);
    const UIStyle& styleOrDefault(const UIStyle* style) const;

    pf::Engine& engine_;
};

}  // namespace rcsim
