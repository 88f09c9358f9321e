/*
 * Binds the UI component classes to the names content uses for them: a type name is paired with a
 * class, and a field name with the setter that receives its value. registerUiComponents hands one
 * registry to three helpers, for layout, graphics and controls, and the results live in that
 * registry alone. The strings are the contract with prefab content: a setter or enumerator can be
 * renamed in C++ without touching content, while a changed string breaks the prefabs that use it.
 */
#include "platform/ui/UiComponents.h"

#include "platform/res/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace rcsim::platform {

namespace {

// Adds the fields that the controls share through Selectable. The builder comes in by reference,
// so the caller can go on adding its own fields to the same type. T has to derive from Selectable,
// because the setters are pointers to members of that base.
template <class T>
void addSelectableFields(ComponentTypeBuilder<T>& type) {
    type.field("interactable", &Selectable::setInteractable)
        .field("normalColor", &Selectable::setNormalColor)
        .field("highlightedColor", &Selectable::setHighlightedColor)
        .field("pressedColor", &Selectable::setPressedColor)
        .field("disabledColor", &Selectable::setDisabledColor);
}

void registerLayout(ComponentRegistry& registry) {
    // The layout pass in UiSystem looks up a single RectTransform per node, which unique() matches
    // here.
    registry.add<RectTransform>("RectTransform")
        .unique()
        .field("anchorMin", &RectTransform::setAnchorMin)
        .field("anchorMax", &RectTransform::setAnchorMax)
        .field("pivot", &RectTransform::setPivot)
        .field("anchoredPosition", &RectTransform::setAnchoredPosition)
        .field("sizeDelta", &RectTransform::setSizeDelta);
    registry.add<Canvas>("Canvas")
        .unique()
        .field("sortOrder", &Canvas::setSortOrder)
        .field("pixelPerfect", &Canvas::setPixelPerfect);
    registry.add<CanvasScaler>("CanvasScaler")
        .unique()
        .field("referenceResolution", &CanvasScaler::setReferenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::setMatchWidthOrHeight);
}

void registerGraphics(ComponentRegistry& registry) {
    // The color and raycastTarget setters come from Graphic, the base of Image and Text, so both
    // names mean the same in either type. The layout pass picks up one Graphic per node, so an
    // Image and a Text that must both show belong on separate nodes.
    registry.add<Image>("Image")
        .field("color", &Graphic::setColor)
        .field("raycastTarget", &Graphic::setRaycastTarget)
        .field("texture", &Image::setTexture)
        .enumField("type", &Image::setType, {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}})
        .field("border", &Image::setBorder);
    // An enumField lists the accepted spellings beside their values, so a new enumerator is out of
    // reach for content until it has an entry here. "Overflow" appears in both wrap lists but maps
    // to a different enum in each.
    registry.add<Text>("Text")
        .field("text", &Text::setText)
        .field("font", &Text::setFont)
        .field("fontSize", &Text::setFontSize)
        .field("color", &Graphic::setColor)
        .field("raycastTarget", &Graphic::setRaycastTarget)
        .enumField("alignment", &Text::setAlignment,
                   {{"UpperLeft", TextAnchor::UpperLeft},
                    {"UpperCenter", TextAnchor::UpperCenter},
                    {"UpperRight", TextAnchor::UpperRight},
                    {"MiddleLeft", TextAnchor::MiddleLeft},
                    {"MiddleCenter", TextAnchor::MiddleCenter},
                    {"MiddleRight", TextAnchor::MiddleRight},
                    {"LowerLeft", TextAnchor::LowerLeft},
                    {"LowerCenter", TextAnchor::LowerCenter},
                    {"LowerRight", TextAnchor::LowerRight}})
        .enumField("horizontalOverflow", &Text::setHorizontalOverflow,
                   {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
        .enumField("verticalOverflow", &Text::setVerticalOverflow,
                   {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
        .field("lineSpacing", &Text::setLineSpacing)
        .field("resizeTextForBestFit", &Text::setResizeTextForBestFit)
        .field("resizeTextMinSize", &Text::setResizeTextMinSize)
        .field("resizeTextMaxSize", &Text::setResizeTextMaxSize);
}

void registerControls(ComponentRegistry& registry) {
    // Keeping the builder in a variable gives addSelectableFields something its non-const
    // reference can bind to.
    auto button = registry.add<Button>("Button");
    addSelectableFields(button);

    auto slider = registry.add<Slider>("Slider");
    addSelectableFields(slider);
    // "maxValue" and "minValue" sort before "value", so the range is in place when the value
    // arrives, whatever the order of these calls: with a range of 0 to 10, a value of 15 ends as
    // 10. Renaming "value" to something that sorts before "maxValue" would break this.
    slider.field("minValue", &Slider::setMinValue)
        .field("maxValue", &Slider::setMaxValue)
        .field("wholeNumbers", &Slider::setWholeNumbers)
        .field("value", &Slider::setValue)
        .enumField("direction", &Slider::setDirection,
                   {{"LeftToRight", SliderDirection::LeftToRight},
                    {"RightToLeft", SliderDirection::RightToLeft},
                    {"BottomToTop", SliderDirection::BottomToTop},
                    {"TopToBottom", SliderDirection::TopToBottom}})
        .field("fillRect", &Slider::setFillRectPath)
        .field("handleRect", &Slider::setHandleRectPath);

    auto input = registry.add<InputField>("InputField");
    addSelectableFields(input);
    // "characterLimit" sorts before "text", so the limit is set before the text from the same
    // prefab arrives.
    input.field("text", &InputField::setText)
        .field("characterLimit", &InputField::setCharacterLimit)
        .field("textComponent", &InputField::setTextComponentPath)
        .field("placeholder", &InputField::setPlaceholderPath)
        .field("caretBlinkRate", &InputField::setCaretBlinkRate)
        .field("caretColor", &InputField::setCaretColor);

    // unique() holds per node only; when several nodes carry an event system,
    // UiSystem::eventSystem() chooses among them.
    registry.add<EventSystem>("EventSystem")
        .unique()
        .field("dragThreshold", &EventSystem::setDragThreshold)
        .field("sendNavigationEvents", &EventSystem::setSendNavigationEvents)
        .field("horizontalAxis", &EventSystem::setHorizontalAxis)
        .field("verticalAxis", &EventSystem::setVerticalAxis)
        .field("submitButton", &EventSystem::setSubmitButton)
        .field("inputActionsPerSecond", &EventSystem::setInputActionsPerSecond)
        .field("repeatDelay", &EventSystem::setRepeatDelay);
}

}  // namespace

// A new UI type needs an entry in one of these helpers before content can name it.
void registerUiComponents(ComponentRegistry& registry) {
    registerLayout(registry);
    registerGraphics(registry);
    registerControls(registry);
}

}  // namespace rcsim::platform
