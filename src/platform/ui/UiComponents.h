#pragma once
// Registers the UI component types and the fields content may set (every
// type also has "enabled"); call after registerPlatformComponents, before UI
// prefabs are loaded:
//   RectTransform  anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta; one per node
//   Canvas         sortOrder, pixelPerfect; one per node
//   CanvasScaler   referenceResolution, matchWidthOrHeight; one per node
//   Image          color, raycastTarget, texture (a texture resource), type ("Simple", "Sliced"),
//                  border [left, bottom, right, top] (texture pixels)
//   Text           text, font, fontSize, color, raycastTarget, alignment ("UpperLeft" … "LowerRight"),
//                  horizontalOverflow ("Wrap", "Overflow"), verticalOverflow ("Truncate", "Overflow"),
//                  lineSpacing, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize
//   Button         interactable, normalColor, highlightedColor, pressedColor, disabledColor
//   Slider         as Button, and minValue, maxValue, wholeNumbers, value,
//                  direction ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"), fillRect, handleRect
//                  (paths below the slider's node)
//   InputField     as Button, and text, characterLimit, textComponent, placeholder (paths below the field's
//                  node), caretBlinkRate, caretColor
//   EventSystem    dragThreshold, sendNavigationEvents, horizontalAxis, verticalAxis, submitButton,
//                  inputActionsPerSecond, repeatDelay; one per node
// Prefab fields are applied in name order (JSON object keys are sorted), so a slider's value is clamped
// to the minValue and maxValue given beside it.

namespace rcsim::platform {

class ComponentRegistry;

void registerUiComponents(ComponentRegistry& registry);

}  // namespace rcsim::platform
