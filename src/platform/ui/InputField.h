#pragma once
// A one-line text box. A click (or Submit while selected) focuses it; while
// focused it takes the typed text from the UiInputSource at the caret, and
// Backspace, Delete, Left, Right, Home and End edit and move the caret.
// Return ends the edit (onEndEdit, then onSubmitted); Escape restores the
// text it had when focused and ends the edit; losing the selection ends the
// edit (onEndEdit); disabling the field drops the focus silently.
// onValueChanged gets every new text. The characterLimit counts code points
// (0: none). A click puts the caret at the end of the text.
//
// The field shows its text in the Text found at textComponentPath below its
// node ("Text") and the placeholder graphic at placeholderPath
// ("Placeholder") while the text is empty; the caret blinks in the text
// while focused. Text longer than the field is not scrolled.

#include "platform/math/Color.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rcsim::platform {

class Graphic;
class Text;

class InputField : public Cloneable<InputField, Selectable> {
public:
    const std::string& text() const { return text_; }
    /// Cut to the character limit; onValueChanged runs when the text changes.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    int characterLimit() const { return characterLimit_; }
    /// 0 for none; a negative limit counts as 0. Cuts the current text (notifying).
    void setCharacterLimit(int limit);

    const std::string& textComponentPath() const { return textComponentPath_; }
    void setTextComponentPath(std::string path);
    const std::string& placeholderPath() const { return placeholderPath_; }
    void setPlaceholderPath(std::string path);
    /// Null when the path names no node with one.
    Text* textComponent() const;
    Graphic* placeholder() const;

    float caretBlinkRate() const { return caretBlinkRate_; }  ///< blinks per second; 0 = steady
    void setCaretBlinkRate(float rate);
    const Color& caretColor() const { return caretColor_; }
    void setCaretColor(const Color& color) { caretColor_ = color; }
    /// Byte offset of the caret in text() (a code point boundary).
    std::size_t caretPosition() const { return caret_; }
    void setCaretPosition(std::size_t byteOffset);

    bool isFocused() const { return focused_; }
    /// Focuses the field (caret at the end of the text).
    void activate();
    /// Ends the edit: onEndEdit with the text.
    void deactivate();

    UiEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
    UiEvent<const std::string&>& onEndEdit() { return onEndEdit_; }
    UiEvent<const std::string&>& onSubmitted() { return onSubmitted_; }

    void start() override;
    void update() override;
    void onDisable() override;
    void onPointerClick(const UiPointerEvent& event) override;
    void onSubmit() override;
    void onDeselect() override;
    bool onUpdateSelected(const UiInputSource& input) override;

private:
    void assign(std::string text, bool notify);
    void insert(std::string_view typed);
    void erase(std::size_t from, std::size_t to);
    bool handleKeys(const UiInputSource& input);
    void refreshDisplay();
    void refreshCaret();
    double now() const;

    std::string text_;
    int characterLimit_ = 0;
    std::string textComponentPath_ = "Text";
    std::string placeholderPath_ = "Placeholder";
    float caretBlinkRate_ = 0.85f;
    Color caretColor_ = Color(0.196f, 0.196f, 0.196f, 1.0f);
    std::size_t caret_ = 0;
    std::uint64_t revision_ = 0;  ///< counts text changes
    bool focused_ = false;
    std::string textAtFocus_;
    double blinkStart_ = 0.0;  ///< s, unscaled time of the last edit or focus
    UiEvent<const std::string&> onValueChanged_;
    UiEvent<const std::string&> onEndEdit_;
    UiEvent<const std::string&> onSubmitted_;
};

}  // namespace rcsim::platform
