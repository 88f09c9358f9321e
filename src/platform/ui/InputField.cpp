/*
 * Edits one UTF-8 string and mirrors it into components found by path. Setters, typing and editing
 * keys all change the text through assign, which applies the limit, counts the change, updates the
 * display and notifies. While the field is focused, onUpdateSelected feeds in typed text and then
 * keys, and update keeps the caret blinking between edits. The caret is a byte offset, so moves go
 * through the utf8 helpers to stay on code point boundaries.
 */
#include "platform/ui/InputField.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInputSource.h"
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim::platform {

namespace {

bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F;
}

}  // namespace

void InputField::setText(std::string text) {
    assign(std::move(text), true);
}

void InputField::setTextWithoutNotify(std::string text) {
    assign(std::move(text), false);
}

void InputField::assign(std::string text, bool notify) {
    if (characterLimit_ > 0) text.resize(utf8::prefixBytes(text, static_cast<std::size_t>(characterLimit_)));
    const bool changed = text != text_;
    // Lets onUpdateSelected notice an edit that leaves the caret where it was, such as Delete.
    if (changed) ++revision_;
    text_ = std::move(text);
    caret_ = utf8::snap(text_, caret_);
    refreshDisplay();
    // Runs last, so listeners already find the new text stored and displayed. Assigning an equal
    // text refreshes the display but notifies nobody.
    if (changed && notify) onValueChanged_.invoke(*this, text_);
}

void InputField::setCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    assign(text_, true);
}

void InputField::setTextComponentPath(std::string path) {
    textComponentPath_ = std::move(path);
    refreshDisplay();
}

void InputField::setPlaceholderPath(std::string path) {
    placeholderPath_ = std::move(path);
    refreshDisplay();
}

Text* InputField::textComponent() const {
    const Node* found = textComponentPath_.empty() ? nullptr : node().find(textComponentPath_);
    return found != nullptr ? found->getComponent<Text>() : nullptr;
}

Graphic* InputField::placeholder() const {
    const Node* found = placeholderPath_.empty() ? nullptr : node().find(placeholderPath_);
    return found != nullptr ? found->getComponent<Graphic>() : nullptr;
}

void InputField::setCaretBlinkRate(float rate) {
    caretBlinkRate_ = std::isfinite(rate) ? std::max(0.0f, rate) : 0.0f;
}

void InputField::setCaretPosition(std::size_t byteOffset) {
    caret_ = utf8::snap(text_, byteOffset);
    refreshCaret();
}

double InputField::now() const {
    return engine().time().unscaledTime();
}

void InputField::activate() {
    if (focused_ || !interactable()) return;
    focused_ = true;
    textAtFocus_ = text_;
    caret_ = text_.size();
    // Restarting the blink here makes the caret visible at once.
    blinkStart_ = now();
    refreshCaret();
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before the event, so a later onDeselect after Return or Escape returns early and
    // onEndEdit is not sent twice.
    focused_ = false;
    refreshCaret();
    onEndEdit_.invoke(*this, text_);
}

void InputField::insert(std::string_view typed) {
    std::string accepted;
    for (std::size_t offset = 0; offset < typed.size();) {
        const std::size_t start = offset;
        // decode moves offset past one code point, and the original bytes from start are copied
        // unless it is a control character; Backspace or Return arriving as text is thus dropped
        // here and handled as a key.
        if (!isControl(utf8::decode(typed, offset))) accepted.append(typed.substr(start, offset - start));
    }
    // Cuts the typed part, not the joined text: otherwise assign would drop existing characters
    // behind the caret. With a limit of 5 and 3 code points present, 2 typed ones fit; the
    // comparison keeps the unsigned subtraction from wrapping.
    if (characterLimit_ > 0) {
        const auto limit = static_cast<std::size_t>(characterLimit_);
        const std::size_t used = utf8::length(text_);
        accepted.resize(utf8::prefixBytes(accepted, used < limit ? limit - used : 0));
    }
    if (accepted.empty()) return;
    std::string edited = text_;
    edited.insert(caret_, accepted);
    const std::size_t caret = caret_ + accepted.size();
    assign(std::move(edited), true);
    caret_ = caret;
}

// Removes the bytes [from, to); an empty range, as with nothing left to delete, changes nothing.
// Backspace in "abc" with the caret at 3 gives the range 2 to 3, leaving "ab" and the caret at 2.
void InputField::erase(std::size_t from, std::size_t to) {
    if (from >= to) return;
    std::string edited = text_;
    edited.erase(from, to - from);
    assign(std::move(edited), true);
    caret_ = from;
}

bool InputField::handleKeys(const UiInputSource& input) {
    if (input.keyDown(UiKey::Escape)) {
        // Restored before deactivate, so onEndEdit receives the old text.
        assign(textAtFocus_, true);
        deactivate();
        return false;
    }
    if (input.keyDown(UiKey::Return)) {
        deactivate();
        onSubmitted_.invoke(*this, text_);
        return false;
    }
    if (input.keyDown(UiKey::Backspace)) erase(utf8::previous(text_, caret_), caret_);
    if (input.keyDown(UiKey::Delete)) erase(caret_, utf8::next(text_, caret_));
    if (input.keyDown(UiKey::Left)) caret_ = utf8::previous(text_, caret_);
    if (input.keyDown(UiKey::Right)) caret_ = utf8::next(text_, caret_);
    if (input.keyDown(UiKey::Home)) caret_ = 0;
    if (input.keyDown(UiKey::End)) caret_ = text_.size();
    return true;
}

bool InputField::onUpdateSelected(const UiInputSource& input) {
    if (!focused_) return false;
    const std::size_t caretBefore = caret_;
    const std::uint64_t revisionBefore = revision_;
    insert(input.textInput());
    if (!handleKeys(input)) return true;
    if (caret_ != caretBefore || revision_ != revisionBefore) blinkStart_ = now();
    refreshCaret();
    return true;
}

void InputField::refreshDisplay() {
    if (Text* shown = textComponent()) shown->setText(text_);
    if (Graphic* hint = placeholder()) hint->setEnabled(text_.empty());
}

void InputField::refreshCaret() {
    Text* shown = textComponent();
    if (shown == nullptr) return;
    bool visible = focused_;
    if (visible && caretBlinkRate_ > 0.0f) {
        // At 0.85 blinks per second the period is about 1.18 s, and the caret shows for the first
        // 0.59 s of it.
        const double period = 1.0 / caretBlinkRate_;
        visible = std::fmod(now() - blinkStart_, period) < period * 0.5;
    }
    shown->setCaret(visible ? std::optional<std::size_t>(caret_) : std::nullopt, caretColor_);
}

void InputField::start() {
    refreshDisplay();
}

void InputField::update() {
    if (focused_) refreshCaret();
}

void InputField::onDisable() {
    focused_ = false;  // no onEndEdit: the listeners' objects may be going away with this one
    refreshCaret();
    Selectable::onDisable();
}

void InputField::onPointerClick(const UiPointerEvent& /*event*/) {
    activate();
}

void InputField::onSubmit() {
    activate();
}

void InputField::onDeselect() {
    deactivate();
    Selectable::onDeselect();
}

}  // namespace rcsim::platform
