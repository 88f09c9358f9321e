/*
 * Drives a button with simulated pointer and submit input, and checks its clicks, its state
 * colours and its handling of listeners that throw. A press and release travel through the UI
 * raycast to the topmost target, then to the button, whose onClick listeners run in turn. The
 * fixture's own listener is added first and counts clicks, so the tests can tell a missing click
 * from a failing listener.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace rcsim::test {
namespace {

/// A button over the middle of the screen: x 300..500, y 250..350 (pixels at 800 × 600).
class ButtonTest : public UiTest {
protected:
    // Anchors are fractions of the parent: 0.375 × 800 = 300 and 0.625 × 800 = 500. The label
    // fills the whole button and lies above its image, so the pointer hits the label and the click
    // has to reach the button from there.
    ButtonTest() {
        pf::Node& canvas = createCanvas();
        pf::Node& node = createElement(canvas, "Button", {0.375f, 0.4167f}, {0.625f, 0.5833f});
        node.addComponent<pf::Image>();
        button = &node.addComponent<pf::Button>();
        button->onClick().addListener([this] { ++clicks; });
        pf::Node& label = createElement(node, "Text", {0, 0}, {1, 1});
        label.addComponent<pf::Text>().setText("Fly");
    }

    pf::Button* button = nullptr;
    int clicks = 0;
};

struct TapRow {
    const char* what;
    pf::Vec2 pressAt, releaseAt;
    int clicks;
};

TEST_F(ButtonTest, ClicksOnlyWhenPressedAndReleasedOverIt) {
    const std::vector<TapRow> rows = {
        {"inside", {400, 300}, {400, 300}, 1},
        // Moving inside the button between press and release still clicks (the label is hit, not the image).
        {"inside, moved", {320, 260}, {480, 340}, 1},
        {"outside", {100, 100}, {100, 100}, 0},
        {"pressed inside, released outside", {400, 300}, {600, 300}, 0},
        {"pressed outside, released inside", {600, 300}, {400, 300}, 0},
        // Just past the right edge (the max edges are outside).
        {"at the right edge", {500, 300}, {500, 300}, 0},
    };
    for (const TapRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The fixture is shared by all rows, so the count starts again for each.
        clicks = 0;
        tap(row.pressAt, row.releaseAt);
        EXPECT_EQ(clicks, row.clicks);
    }
}

TEST_F(ButtonTest, ANonInteractableButtonDoesNotClickAndShowsDisabled) {
    button->setInteractable(false);
    tap({400, 300}, {400, 300});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->currentState(), pf::SelectionState::Disabled);
    // The state must also show on the target graphic, not only in currentState().
    EXPECT_EQ(button->targetGraphic()->tint(), button->disabledColor());
}

TEST_F(ButtonTest, StateColoursFollowThePointer) {
    // Starts away from the button, so the next frame shows the pointer entering it.
    pointerFrame({100, 100}, false);
    EXPECT_EQ(button->currentState(), pf::SelectionState::Normal);
    pointerFrame({400, 300}, false);
    EXPECT_EQ(button->currentState(), pf::SelectionState::Highlighted);
    EXPECT_EQ(button->targetGraphic()->tint(), button->highlightedColor());
    pointerFrame({400, 300}, true);
    EXPECT_EQ(button->currentState(), pf::SelectionState::Pressed);
    EXPECT_EQ(button->targetGraphic()->tint(), button->pressedColor());
    // Dragged out while held: no longer pressed-looking; still selected, so highlighted.
    pointerFrame({700, 300}, true);
    EXPECT_EQ(button->currentState(), pf::SelectionState::Highlighted);
    // The press selected the button, and dragging out does not undo that.
    EXPECT_TRUE(button->isSelected());
}

TEST_F(ButtonTest, TheTopmostElementTakesThePointer) {
    // A later sibling over the button's left half catches the pointer there.
    pf::Node& cover = createElement(*engine.find("Canvas"), "Cover", {0, 0}, {0.5f, 1});
    auto& coverImage = cover.addComponent<pf::Image>();
    // The cover spans x 0..400, so it hides the button at 350 but not at 450.
    tap({350, 300}, {350, 300});
    EXPECT_EQ(clicks, 0);
    tap({450, 300}, {450, 300});
    EXPECT_EQ(clicks, 1);
    // Not a raycast target: the pointer goes through to the button.
    coverImage.setRaycastTarget(false);
    tap({350, 300}, {350, 300});
    EXPECT_EQ(clicks, 2);
    // With the cover out of the way, the ray hits the label, the button's topmost child.
    EXPECT_EQ(ui->raycast({350, 300}), button->label());
}

TEST_F(ButtonTest, SubmitClicksTheSelectedButton) {
    input->buttons.insert("Submit");
    frame();
    EXPECT_EQ(clicks, 0);  // nothing selected yet
    // Submit has no position; it goes to whichever element is selected.
    button->select();
    input->buttons.insert("Submit");
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheLabelIsTheFirstTextBelow) {
    ASSERT_NE(button->label(), nullptr);
    EXPECT_EQ(button->label()->text(), "Fly");
}

TEST_F(ButtonTest, AThrowingListenerFiresOnceAndIsLoggedOnce) {
    int thrown = 0;
    button->onClick().addListener([&] {
        ++thrown;
        throw std::runtime_error("listener failed");
    });
    tap({400, 300}, {400, 300});
    // Idle frames over the button would reveal a click that is delivered again after the
    // exception.
    for (int idle = 0; idle < 5; ++idle) pointerFrame({400, 300}, false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(thrown, 1);
    // The exception is caught and logged with the component and node name; it does not reach the
    // test.
    EXPECT_EQ(log.count("listener failed"), 1);
    EXPECT_EQ(log.count("Button on node 'Button'"), 1);

    // A listener added after the throwing one still runs on the next tap.
    int later = 0;
    button->onClick().addListener([&] { ++later; });
    tap({400, 300}, {400, 300});
    EXPECT_EQ(clicks, 2);
    // The earlier listener throws on this tap too, yet the ones after it still run.
    EXPECT_EQ(later, 1);
}

// Logging once must apply to each button separately, so a failure on one does not hide a failure
// on another.
TEST_F(ButtonTest, ASecondThrowingListenerElsewhereIsLoggedToo) {
    button->onClick().addListener([] { throw std::runtime_error("first failed"); });
    // Covers x 0..200 and y 0..150, clear of the first button, so the tap at (100, 75) hits only
    // this one.
    pf::Node& other = createElement(*engine.find("Canvas"), "Other", {0.0f, 0.0f}, {0.25f, 0.25f});
    other.addComponent<pf::Image>();
    int otherClicks = 0;
    other.addComponent<pf::Button>().onClick().addListener([&] {
        ++otherClicks;
        throw std::runtime_error("second failed");
    });
    tap({400, 300}, {400, 300});
    tap({100, 75}, {100, 75});
    // One more frame without a press, to show that the second listener does not fire again.
    pointerFrame({100, 75}, false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(log.count("first failed"), 1);
    EXPECT_EQ(log.count("second failed"), 1);
    EXPECT_TRUE(log.contains("Button on node 'Other'"));
}

}  // namespace
}  // namespace rcsim::test
