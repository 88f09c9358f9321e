/*
 * Builds a yes/no exit dialog as a tree of UI nodes under the component's own node, once, in
 * start(). The helpers nest: the canvas comes first, the event system and the panel hang under it,
 * and the texts and buttons under the panel. The static CreateText, CreateButton and SetSize keep
 * no state. Clicks come back through guarded(), which leads to OnExit or OnCancel.
 */
#include "menus/UICreator.h"

#include "platform/render/Texture2D.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <utility>

namespace rcsim {

namespace {

constexpr int kLabelFontSize = 24;
constexpr int kTitleFontSize = 32;
constexpr int kQuestionFontSize = 24;

/// The texture at path in the shipped resources, or null (the image then shows its plain colour).
std::shared_ptr<pf::Texture2D> texture(pf::Engine& engine, std::string_view path) {
    auto* resources = engine.module<pf::Resources>();
    return resources != nullptr ? resources->load<pf::Texture2D>(path) : nullptr;
}

pf::Node& uiNode(pf::Node& parent, std::string name) {
    pf::Node& node = parent.engine().createNode(std::move(name), &parent);
    node.setLayer(UICreator::kUiLayer);
    return node;
}

pf::Node& createCanvas(pf::Node& parent) {
    pf::Node& node = uiNode(parent, "Canvas");
    node.addComponent<pf::RectTransform>();
    node.addComponent<pf::Canvas>().setPixelPerfect(true);
    node.addComponent<pf::CanvasScaler>().setReferenceResolution(
        {UICreator::kReferenceWidth, UICreator::kReferenceHeight});
    return node;
}

void createEventSystem(pf::Node& canvas) {
    auto& events = uiNode(canvas, "EventSystem").addComponent<pf::EventSystem>();
    events.setSendNavigationEvents(true);
    events.setDragThreshold(5);
    events.setHorizontalAxis("Horizontal");
    events.setVerticalAxis("Vertical");
}

pf::Node& createPanel(pf::Node& canvas) {
    pf::Node& node = uiNode(canvas, "Panel");
    auto& rect = node.addComponent<pf::RectTransform>();
    // Anchors at the parent's two corners with a zero size delta make the panel fill the canvas;
    // the scale then shrinks it, so at the 800 × 600 reference it covers 640 × 480. Children
    // inherit that scale: a 160 × 50 button shows as 128 × 40.
    rect.setAnchorMin(pf::Vec2::zero());
    rect.setAnchorMax(pf::Vec2::one());
    rect.setAnchoredPosition(pf::Vec2::zero());
    rect.setSizeDelta(pf::Vec2::zero());
    node.setLocalScale({UICreator::kPanelScale, UICreator::kPanelScale, 1.0f});
    node.addComponent<pf::Image>().setTexture(texture(node.engine(), UICreator::kPanelTexture));
    return node;
}

}  // namespace

void UICreator::start() {
    pf::Node& canvas = createCanvas(node());
    createEventSystem(canvas);
    pf::Node& panel = createPanel(canvas);
    CreateText(panel, {0, 100}, "Message", kTitleFontSize);
    CreateText(panel, {0, 0}, "Are you sure, you want to exit?", kQuestionFontSize);
    const pf::Vec2 buttonSize(kButtonWidth, kButtonHeight);
    // Button centres at x = −100 and 100 with a width of 160 span −180 to −20 and 20 to 180, which
    // leaves a gap of 40 between them. A wider button needs new positions too.
    CreateButton(panel, {-100, -100}, buttonSize, "Yes", guarded(&UICreator::OnExit));
    CreateButton(panel, {100, -100}, buttonSize, "No", guarded(&UICreator::OnCancel));
}

void UICreator::OnExit() {
    engine().requestQuit();
}

void UICreator::OnCancel() {
    // Destroys the component, not its node, so the canvas built under the node survives. From then
    // on both buttons are inert, "Yes" included.
    engine().destroy(*this);
}

std::function<void()> UICreator::guarded(void (UICreator::*action)()) {
    return [self = handle<UICreator>(), action] {
        // The second test covers the time between OnCancel and the end of the frame, when the
        // handle may still resolve: a further click in that frame is dropped.
        UICreator* creator = self.get();
        if (creator != nullptr && !creator->isDestroying()) (creator->*action)();
    };
}

pf::Node& UICreator::CreateText(pf::Node& parent, const pf::Vec2& position, std::string_view text, int fontSize) {
    pf::Node& node = uiNode(parent, "Text");
    node.addComponent<pf::RectTransform>().setAnchoredPosition(position);
    node.setLocalScale(pf::Vec3::one());
    auto& label = node.addComponent<pf::Text>();
    label.setText(std::string(text));
    label.setFontSize(fontSize);
    label.setFont("Arial.ttf");
    label.setAlignment(pf::TextAnchor::MiddleCenter);
    // Without wrapping, the text may run past its rectangle, whose size is not set here, and still
    // stay on one line.
    label.setHorizontalOverflow(pf::HorizontalWrapMode::Overflow);
    label.setColor(pf::Color::blue());
    return node;
}

pf::Node& UICreator::CreateButton(pf::Node& parent, const pf::Vec2& position, const pf::Vec2& size,
                                  std::string_view label, std::function<void()> handler) {
    pf::Node& node = uiNode(parent, "Button");
    auto& rect = node.addComponent<pf::RectTransform>();
    // The size is set before the position, so the anchored position written last is the one that
    // holds.
    SetSize(rect, size);
    rect.setAnchoredPosition(position);
    node.setLocalScale(pf::Vec3::one());
    node.addComponent<pf::Image>().setTexture(texture(node.engine(), kButtonTexture));
    auto& button = node.addComponent<pf::Button>();
    button.setInteractable(true);
    // An empty handler leaves a button that can be clicked but does nothing.
    if (handler) button.onClick().addListener(std::move(handler));
    CreateText(node, pf::Vec2::zero(), label, kLabelFontSize);
    return node;
}

void UICreator::SetSize(pf::RectTransform& trans, const pf::Vec2& newSize) {
    // The difference is taken once, before either edge moves, because moving the first edge
    // already changes the rectangle. From 100 × 100 to 160 × 50 with pivot (0.5, 0.5) it is (60,
    // −50): the lower-left offset moves by (−30, 25), the upper-right one by (30, −25), and the
    // pivot point stays where it was.
    const pf::Vec2 difference = newSize - trans.canvasRect().size();
    const pf::Vec2& pivot = trans.pivot();
    trans.setOffsetMin(trans.offsetMin() - pf::Vec2::scale(pivot, difference));
    trans.setOffsetMax(trans.offsetMax() + pf::Vec2::scale(pf::Vec2::one() - pivot, difference));
}

}  // namespace rcsim
