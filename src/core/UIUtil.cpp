/*
 * Builds the canvas, panel and event system of a screen, then fills the panel with elements copied
 * from style templates. CreateUI comes first: it leaves the panel and default style that the
 * element calls work with, and its failure count in state decides whether they run. An element
 * call picks a style, checks the template, makes a wrapper under the panel and places a copy
 * inside it, then sets texts, colours and listeners on that copy. The shorter overloads only fill
 * in arguments and forward to the full ones.
 */
#include "core/UIUtil.h"

#include "core/UIStyle.h"
#include "platform/Assert.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <stdexcept>
#include <utility>

namespace rcsim {

namespace {

constexpr int kUiLayer = 5;  ///< the interface layer of every UI node

// Asks the handle again before destroying, so an unset handle, or one whose node already went with
// its parent, is skipped.
void destroyNow(pf::Engine& engine, const pf::Handle<pf::Node>& node) {
    if (pf::Node* alive = node.get()) engine.destroyImmediate(*alive);
}

// A template copy may bring its own rect, which is reused; a freshly created node gets one here.
pf::RectTransform& rectOf(pf::Node& node) {
    if (auto* rect = node.getComponent<pf::RectTransform>()) return *rect;
    return node.addComponent<pf::RectTransform>();
}

/// The screen-fraction rectangle (from the top-left, y down) as anchors of the parent (from the bottom-left), with
/// no offsets, scale 1 and the pivot at the centre.
void placeByFraction(pf::Node& node, float x, float y, float w, float h) {
    // For x 0.1, y 0.2, w 0.3, h 0.1 the lower anchor is (0.1, 1 - 0.2 - 0.1 = 0.7) and the upper
    // one (0.4, 0.8): y turns over because the anchors count from the bottom.
    pf::RectTransform& rect = rectOf(node);
    rect.setAnchorMin({x, 1.0f - y - h});
    rect.setAnchorMax({x + w, 1.0f - y});
    // A template copy arrives with its own position and size, which would add to the anchor
    // rectangle; zeroing both makes its edges coincide with the anchors.
    rect.setAnchoredPosition(pf::Vec2::zero());
    rect.setSizeDelta(pf::Vec2::zero());
    rect.setPivot({0.5f, 0.5f});
    node.setLocalScale(pf::Vec3::one());
}

/// Anchors (0, 0)–(1, 1): the node covers its parent.
void stretch(pf::Node& node) {
    placeByFraction(node, 0, 0, 1, 1);
}

/// The template, or an error naming what is missing.
const pf::Prefab& required(const std::shared_ptr<const pf::Prefab>& templ, const UIStyle& style,
                           const std::string& name) {
    // Callers run this before createWrapper, so a throw leaves no empty wrapper behind and does
    // not advance k.
    if (!templ) throw std::runtime_error("UIUtil: the style has no template " + style.path + name);
    return *templ;
}

bool overrides(const pf::Color& color) {
    return !(color == UIStyle::noColor);
}

}  // namespace

UIUtil::UIUtil(pf::Engine& engine) : engine_(engine) {}

float UIUtil::CreateUI() {
    // Panel and event system both hang under the canvas. All three go at once, not at the end of
    // the frame, so the old set is gone before the new one is built.
    destroyNow(engine_, panel);
    destroyNow(engine_, canvas);
    destroyNow(engine_, esystem);
    // state starts at 1 and so blocks the element calls until the first run; from here it counts
    // the failures of this run only. k is left as it is, so default names go on counting after a
    // rebuild.
    state = 0;
    panel.reset();
    canvas.reset();
    esystem.reset();
    eclass.reset();

    // CreateCanvas stores its handle in canvas itself; the other two builders only return their
    // nodes, so their handles are stored here.
    pf::Node& canvasNode = CreateCanvas(nullptr);
    panel = CreateTopPanel(&canvasNode).handle();
    pf::Node& eventNode = CreateEventSystem(&canvasNode);
    esystem = eventNode.handle();
    eclass = pf::Handle<pf::EventSystem>(eventNode.getComponent<pf::EventSystem>());

    // Replaces whatever style setStyle had put in place, so a screen with its own default style
    // must call setStyle after CreateUI.
    defStyle = std::make_shared<UIStyle>(engine_);
    if (defStyle->state > 0)
        pf::Log::error("**** ERROR **** UIStyle loading failed, some of prefabs ot found. state=" +
                       pf::TextNumbers::format(defStyle->state));
    // One missing template is enough to make state 1, and then the calls that test state return
    // null for every kind, including those whose template did load.
    state += static_cast<float>(defStyle->state);
    return state;
}

pf::Node& UIUtil::CreateCanvas(pf::Node* parent) {
    pf::Node& node = engine_.createNode("Canvas", parent);
    node.setLayer(kUiLayer);
    node.addComponent<pf::RectTransform>();
    node.addComponent<pf::Canvas>().setPixelPerfect(true);
    auto& scaler = node.addComponent<pf::CanvasScaler>();
    // cwidth and cheight are read only while the canvas is being built; a later change takes
    // effect with the next canvas.
    scaler.setReferenceResolution({cwidth, cheight});
    scaler.setMatchWidthOrHeight(0.5f);
    canvas = node.handle();
    return node;
}

pf::Node& UIUtil::CreateTopPanel(pf::Node* parent) {
    pf::Node& node = engine_.createNode("Panel", parent);
    node.setLayer(kUiLayer);
    stretch(node);
    node.addComponent<pf::Image>().setColor({0.5f, 0.5f, 0.5f, 0.0f});
    return node;
}

pf::Node& UIUtil::CreateEventSystem(pf::Node* parent) {
    pf::Node& node = engine_.createNode("EventSystem", parent);
    auto& events = node.addComponent<pf::EventSystem>();
    events.setSendNavigationEvents(true);
    events.setDragThreshold(5);
    events.setHorizontalAxis("Horizontal");
    events.setVerticalAxis("Vertical");
    return node;
}

pf::Node* UIUtil::CreateImage(float x, float y, float w, float h, Name name, const UIStyle* style) {
    // This test has to precede the style lookup: before CreateUI there is no default style for
    // styleOrDefault to return.
    if (state > 0) return nullptr;
    const UIStyle& s = styleOrDefault(style);
    const pf::Prefab& sprite = required(s.sprite_, s, s.sprName);
    pf::Node& wrapper = createWrapper(name, "ImageObject");
    pf::Node& inner = createInner(wrapper, sprite, "Image", x, y, w, h);
    auto* image = inner.getComponent<pf::Image>();
    // A sprite template without an Image on its root node gets one, so this kind needs no warning
    // path like the others.
    if (image == nullptr) image = &inner.addComponent<pf::Image>();
    image->setType(pf::ImageType::Sliced);
    if (overrides(s.spriteColor)) image->setColor(s.spriteColor);
    return &wrapper;
}

pf::Node* UIUtil::CreateText(float x, float y, float w, float h, Name name, std::string_view txt,
                             const UIStyle* style) {
    if (state > 0) return nullptr;
    const UIStyle& s = styleOrDefault(style);
    const pf::Prefab& templ = required(s.text_, s, s.txtName);
    pf::Node& wrapper = createWrapper(name, "TextObject");
    pf::Node& inner = createInner(wrapper, templ, "Text", x, y, w, h);
    // The search goes below the root of the copy too, so a template may keep its Text on a child.
    // Without one the caller still gets the wrapper, holding an unchanged copy.
    if (auto* text = inner.getComponentInChildren<pf::Text>(true)) {
        text->setText(std::string(txt));
        if (overrides(s.textColor)) text->setColor(s.textColor);
    } else {
        pf::Log::warning("UIUtil: the text template " + s.path + s.txtName + " has no Text");
    }
    return &wrapper;
}

pf::Node* UIUtil::CreateText(float x, float y, float w, float h, Name name, std::string_view txt) {
    return CreateText(x, y, w, h, name, txt, nullptr);
}

pf::Node* UIUtil::CreateText(const pf::Rect& rect, Name name, std::string_view txt, const UIStyle* style) {
    return CreateText(rect.x, rect.y, rect.width, rect.height, name, txt, style);
}

pf::Node* UIUtil::CreateText(const pf::Rect& rect, Name name, std::string_view txt) {
    return CreateText(rect, name, txt, nullptr);
}

pf::Node* UIUtil::CreateText(const pf::Rect& rect, std::string_view txt) {
    // A fixed name does not use up a number of k, but several such texts share it:
    // UIMenu::getObject then finds the first one in goList, while setTText changes them all.
    return CreateText(rect, "Text", txt);
}

pf::Node* UIUtil::CreateButton(float x, float y, float w, float h, Name name, std::string_view txt,
                               const UIStyle* style, ButtonListener eventListner) {
    if (state > 0) return nullptr;
    const UIStyle& s = styleOrDefault(style);
    const pf::Prefab& templ = required(s.button_, s, s.btName);
    pf::Node& wrapper = createWrapper(name, "ButtonObject");
    pf::Node& inner = createInner(wrapper, templ, "ButtonObject", x, y, w, h);
    auto* button = inner.getComponent<pf::Button>();
    if (button == nullptr) {
        pf::Log::warning("UIUtil: the button template " + s.path + s.btName + " has no Button");
        // The early return skips the listener, label and colours, yet hands over the wrapper so
        // that the caller can still store and destroy it.
        return &wrapper;
    }
    // An empty function is not registered. The listener is moved away here, so eventListner must
    // not be used below this line.
    if (eventListner) button->onClick().addListener(std::move(eventListner));
    if (pf::Text* label = button->label()) {
        label->setText(std::string(txt));
        if (overrides(s.buttonTextColor)) label->setColor(s.buttonTextColor);
    }
    if (auto* image = inner.getComponent<pf::Image>(); image != nullptr && overrides(s.buttonImageColor))
        image->setColor(s.buttonImageColor);
    return &wrapper;
}

pf::Node* UIUtil::CreateButton(float x, float y, float w, float h, Name name, std::string_view txt,
                               ButtonListener eventListner) {
    return CreateButton(x, y, w, h, name, txt, nullptr, std::move(eventListner));
}

pf::Node* UIUtil::CreateButton(const pf::Rect& rect, Name name, std::string_view txt, const UIStyle* style,
                               ButtonListener eventListner) {
    return CreateButton(rect.x, rect.y, rect.width, rect.height, name, txt, style, std::move(eventListner));
}

pf::Node* UIUtil::CreateButton(const pf::Rect& rect, Name name, std::string_view txt, ButtonListener eventListner) {
    return CreateButton(rect, name, txt, nullptr, std::move(eventListner));
}

pf::Node* UIUtil::CreateButton(const pf::Rect& rect, std::string_view txt, const UIStyle* style,
                               ButtonListener eventListner) {
    return CreateButton(rect, Name("Button"), txt, style, std::move(eventListner));
}

pf::Node* UIUtil::CreateButton(const pf::Rect& rect, std::string_view txt, ButtonListener eventListner) {
    return CreateButton(rect, Name("Button"), txt, nullptr, std::move(eventListner));
}

pf::Node* UIUtil::CreateSlider(float x, float y, float w, float h, Name name, const UIStyle* style, float val,
                               SliderListener eventListner) {
    if (state > 0) return nullptr;
    const UIStyle& s = styleOrDefault(style);
    const pf::Prefab& templ = required(s.slider_, s, s.sliderName);
    pf::Node& wrapper = createWrapper(name, "SliderObject");
    pf::Node& inner = createInner(wrapper, templ, "SliderObject", x, y, w, h);
    auto* slider = inner.getComponent<pf::Slider>();
    if (slider == nullptr) {
        pf::Log::warning("UIUtil: the slider template " + s.path + s.sliderName + " has no Slider");
        return &wrapper;
    }
    if (auto* image = inner.getComponent<pf::Image>(); image != nullptr && overrides(s.sliderColor))
        image->setColor(s.sliderColor);
    if (eventListner) slider->onValueChanged().addListener(std::move(eventListner));
    // Since the listener already hears val here, it runs before the caller has received the
    // wrapper and must not depend on it.
    slider->setValue(val);
    return &wrapper;
}

pf::Node* UIUtil::CreateInput(float x, float y, float w, float h, Name name, const UIStyle* style, std::string_view val,
                              InputListener eventListner) {
    if (state > 0) return nullptr;
    const UIStyle& s = styleOrDefault(style);
    const pf::Prefab& templ = required(s.input_, s, s.inputName);
    pf::Node& wrapper = createWrapper(name, "InputFieldObject");
    pf::Node& inner = createInner(wrapper, templ, "InputFieldObject", x, y, w, h);
    auto* field = inner.getComponent<pf::InputField>();
    if (field == nullptr) {
        pf::Log::warning("UIUtil: the input-field template " + s.path + s.inputName + " has no InputField");
        return &wrapper;
    }
    if (eventListner) field->onValueChanged().addListener(std::move(eventListner));
    // val goes only to the placeholder, not to the text of the field. The cast gives null when
    // there is no placeholder or it is not a Text, and val is then not shown.
    if (auto* placeholder = dynamic_cast<pf::Text*>(field->placeholder())) placeholder->setText(std::string(val));
    return &wrapper;
}

pf::Node* UIUtil::CreatePanel(float x, float y, float w, float h, Name name, std::string_view templatePath) {
    // No state test: a custom panel can be built even when default templates failed to load, as it
    // needs only its own prefab and the panel node.
    pf::Resources* resources = engine_.module<pf::Resources>();
    const std::shared_ptr<const pf::Prefab> templ = resources ? resources->load<pf::Prefab>(templatePath) : nullptr;
    if (!templ) throw std::runtime_error("UIUtil: no panel template " + std::string(templatePath));
    // Without this check createWrapper would pass a null parent, and the node would become a root
    // outside the canvas.
    if (!panel) throw std::runtime_error("UIUtil: CreatePanel before the panel was built");
    pf::Node& wrapper = createWrapper(name, "CustomObject");
    createInner(wrapper, *templ, "CustomObject", x, y, w, h);
    return &wrapper;
}

pf::Node& UIUtil::createWrapper(Name name, std::string_view prefix) {
    std::string wrapperName;
    // An empty string is still a given name; only an absent one draws a number. With k at 4, an
    // unnamed image becomes "ImageObject5" and the next unnamed text "TextObject6".
    if (name) {
        wrapperName = *name;
    } else {
        ++k;
        wrapperName = std::string(prefix) + pf::TextNumbers::format(k);
    }
    pf::Node& wrapper = engine_.createNode(std::move(wrapperName), panel.get());
    wrapper.setLayer(kUiLayer);
    // Covering the whole panel makes fractions of the wrapper equal fractions of the panel. It
    // also lets UIMenu shrink an element through its wrapper alone: with addScale 0.88 the
    // wrapper's top anchor drops from 1 to 0.88, and a copy whose top is at 0.8 ends at 0.8 × 0.88
    // = 0.704 of the panel.
    stretch(wrapper);
    return wrapper;
}

pf::Node& UIUtil::createInner(pf::Node& wrapper, const pf::Prefab& templ, std::string_view innerName, float x, float y,
                              float w, float h) {
    // Each call makes a new copy, so texts, colours and listeners set on it leave the shared
    // template and other elements alone.
    pf::Node& inner = templ.instantiate(engine_, &wrapper);
    inner.setName(std::string(innerName));
    placeByFraction(inner, x, y, w, h);
    return inner;
}

// The default is returned by reference, which holds only as long as defStyle keeps that style; use
// it within one call and do not store it.
const UIStyle& UIUtil::styleOrDefault(const UIStyle* style) const {
    if (style != nullptr) return *style;
    RCSIM_ASSERT(defStyle != nullptr && "an element needs a style: CreateUI makes the default one");
    return *defStyle;
}

}  // namespace rcsim
