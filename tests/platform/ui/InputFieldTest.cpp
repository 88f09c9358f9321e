/*
 * Types, presses keys and clicks on an input field and checks its text, caret, focus and
 * callbacks. The fixture's listeners append each reported text to values, ended or submitted, so a
 * test can check both what was reported and how often. type() and key() each run one frame, and a
 * field takes their input only after a tap has focused it.
 */
#include "UiTest.h"

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim::test {
namespace {

/// An input field over x 200..600, y 270..330 with its text and placeholder children.
class InputFieldTest : public UiTest {
protected:
    InputFieldTest() {
        pf::Node& canvas = createCanvas();
        pf::Node& node = createElement(canvas, "InputField", {0.25f, 0.45f}, {0.75f, 0.55f});
        node.addComponent<pf::Image>();
        field = &node.addComponent<pf::InputField>();
        // Neither text is handed to the field; it finds its placeholder and its shown text among
        // its children.
        placeholder = &createElement(node, "Placeholder", {0, 0}, {1, 1}).addComponent<pf::Text>();
        placeholder->setText("Enter a name...");
        shown = &createElement(node, "Text", {0, 0}, {1, 1}).addComponent<pf::Text>();
        field->onValueChanged().addListener([this](const std::string& text) { values.push_back(text); });
        field->onEndEdit().addListener([this](const std::string& text) { ended.push_back(text); });
        field->onSubmitted().addListener([this](const std::string& text) { submitted.push_back(text); });
        frame();
    }
    void type(std::string text) {
        input->text = std::move(text);
        frame();
    }
    void key(pf::UiKey key) {
        input->keys.insert(key);
        frame();
    }

    pf::InputField* field = nullptr;
    pf::Text* placeholder = nullptr;
    pf::Text* shown = nullptr;
    std::vector<std::string> values, ended, submitted;
};

TEST_F(InputFieldTest, TypingGoesIntoTheFieldOnceClicked) {
    type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    tap({400, 300}, {400, 300});
    ASSERT_TRUE(field->isFocused());
    type("ab");
    type("c");
    EXPECT_EQ(field->text(), "abc");
    // One change is reported for each frame of typing, not for each character.
    EXPECT_EQ(values, (std::vector<std::string>{"ab", "abc"}));
    EXPECT_EQ(shown->text(), "abc");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_EQ(field->caretPosition(), 3u);
}

TEST_F(InputFieldTest, KeysEditAtTheCaret) {
    tap({400, 300}, {400, 300});
    type("abc");
    key(pf::UiKey::Backspace);
    EXPECT_EQ(field->text(), "ab");
    // The caret moves from 2 to 1, so X lands between a and b. Home then puts it at 0, where
    // Delete removes the a after it.
    key(pf::UiKey::Left);
    type("X");
    EXPECT_EQ(field->text(), "aXb");
    key(pf::UiKey::Home);
    key(pf::UiKey::Delete);
    EXPECT_EQ(field->text(), "Xb");
    key(pf::UiKey::End);
    type("\xC3\xA9");           // é, two bytes
    key(pf::UiKey::Backspace);  // removes the whole code point
    EXPECT_EQ(field->text(), "Xb");
}

TEST_F(InputFieldTest, ReturnEndsTheEditAndSubmits) {
    tap({400, 300}, {400, 300});
    type("Meadow");
    key(pf::UiKey::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Meadow"}));
    EXPECT_EQ(submitted, (std::vector<std::string>{"Meadow"}));
    type("more");
    EXPECT_EQ(field->text(), "Meadow");
}

TEST_F(InputFieldTest, EscapeRestoresAndClickingElsewhereEndsTheEdit) {
    // The text the field holds when it gains focus is what Escape brings back.
    field->setText("Field 1");
    tap({400, 300}, {400, 300});
    type(" changed");
    key(pf::UiKey::Escape);
    EXPECT_EQ(field->text(), "Field 1");
    EXPECT_EQ(ended, (std::vector<std::string>{"Field 1"}));

    tap({400, 300}, {400, 300});
    type("!");
    tap({50, 50}, {50, 50});  // elsewhere: deselected
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), "Field 1!");
    // Neither Escape nor clicking elsewhere submits, although both end the edit.
    EXPECT_TRUE(submitted.empty());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCodePoints) {
    field->setCharacterLimit(3);
    tap({400, 300}, {400, 300});
    type("\xC3\xA9t\xC3\xA9s");  // "étés": four code points, six bytes
    // Three code points are kept, which take five bytes; a limit counted in bytes would have
    // stopped after "ét".
    EXPECT_EQ(field->text(), "\xC3\xA9t\xC3\xA9");
    type("x");
    EXPECT_EQ(field->text(), "\xC3\xA9t\xC3\xA9");
    // Lowering the limit cuts the text.
    field->setCharacterLimit(1);
    EXPECT_EQ(field->text(), "\xC3\xA9");
}

TEST_F(InputFieldTest, ControlCharactersAreNotTyped) {
    tap({400, 300}, {400, 300});
    type("a\tb\x01");
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(InputFieldTest, ThePlaceholderShowsWhileTheTextIsEmpty) {
    EXPECT_TRUE(placeholder->enabled());
    // No frame runs between setText and the check, so the placeholder must switch at once.
    field->setText("x");
    EXPECT_FALSE(placeholder->enabled());
    field->setText("");
    EXPECT_TRUE(placeholder->enabled());
}

TEST_F(InputFieldTest, TheCaretBlinksInTheTextWhileFocused) {
    field->setCaretBlinkRate(1.0f);  // visible for the first half of each second
    tap({400, 300}, {400, 300});
    type("ab");
    const std::size_t withCaret = ui->uiDrawList().vertices().size();
    // At 60 frames per second 35 frames are about 0.58 s, inside the hidden half that runs from
    // 0.5 s to 1 s.
    for (int i = 0; i < 35; ++i) frame();  // past half a second since the last edit
    const std::size_t withoutCaret = ui->uiDrawList().vertices().size();
    EXPECT_EQ(withCaret, withoutCaret + 4);  // one quad less
}

}  // namespace
}  // namespace rcsim::test
