/*
 * Runs simulated pointer and axis input through whole frames and checks which drag events, clicks
 * and selection changes come out. The fixture makes a canvas, and each drag test lays a
 * DragRecorder over it, feeds positions with pointerFrame and reads the recorded names back in
 * order. Whether a drag begins depends on the press and the held positions after it, so the order
 * of frames is the real test data. The selection tests use the same frames but look at
 * events->selected().
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiEventTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim::test {
namespace {

/// Records the drag events it gets.
class DragRecorder : public pf::Cloneable<DragRecorder>, public pf::UiEventTarget {
public:
    bool wantsDrag() const override { return true; }
    void onBeginDrag(const pf::UiPointerEvent& event) override {
        events.push_back("begin");
        // This is the pointer's position in the frame that began the drag, not the position of the
        // press.
        beganAt = event.position;
    }
    void onDrag(const pf::UiPointerEvent& /*event*/) override { events.push_back("drag"); }
    void onEndDrag(const pf::UiPointerEvent& /*event*/) override { events.push_back("end"); }

    std::vector<std::string> events;
    pf::Vec2 beganAt;
};

class EventSystemTest : public UiTest {
protected:
    EventSystemTest() { canvas = &createCanvas(); }

    /// An image element over anchors with a recorder of drags.
    DragRecorder& createDragArea(pf::Node& parent, const pf::Vec2& anchorMin, const pf::Vec2& anchorMax) {
        pf::Node& area = createElement(parent, "Area", anchorMin, anchorMax);
        area.addComponent<pf::Image>();
        return area.addComponent<DragRecorder>();
    }

    pf::Node* canvas = nullptr;
};

struct DragRow {
    const char* what;
    std::vector<pf::Vec2> heldAt;  ///< pointer positions while held, after the press at (400, 300)
    bool began;
};

TEST_F(EventSystemTest, ADragBeginsOnceThePointerMovesTheThreshold) {
    // Distance is taken straight from the press: (403, 304) is 3 across and 4 up, so exactly 5
    // pixels. The jitter positions lie 3, 3 and about 2.8 pixels away, although the path between
    // them adds up to more than 9.
    const std::vector<DragRow> rows = {
        // 4 pixels: below the 5-pixel threshold.
        {"4 px", {{404, 300}}, false},
        // Exactly the threshold.
        {"5 px", {{403, 304}}, true},
        // Small steps count from the press, not from the previous frame.
        {"3 then 6 px", {{403, 300}, {406, 300}}, true},
        // Away and back: never far enough at any frame.
        {"jitter", {{403, 300}, {400, 303}, {402, 302}}, false},
    };
    for (const DragRow& row : rows) {
        SCOPED_TRACE(row.what);
        DragRecorder& recorder = createDragArea(*canvas, {0, 0}, {1, 1});
        pointerFrame({400, 300}, true);
        for (const pf::Vec2& at : row.heldAt) pointerFrame(at, true);
        // Releasing at the last held position adds no movement of its own, so only the row's
        // positions can start a drag.
        pointerFrame(row.heldAt.back(), false);
        if (row.began) {
            ASSERT_FALSE(recorder.events.empty());
            EXPECT_EQ(recorder.events.front(), "begin");
            EXPECT_EQ(recorder.events.back(), "end");
        } else {
            EXPECT_TRUE(recorder.events.empty());
        }
        // The area covers the whole canvas, so it has to go before the next row lays a fresh
        // recorder with an empty event list.
        engine.destroyImmediate(recorder.node());
    }
}

TEST_F(EventSystemTest, ADragFollowsThePointerUntilRelease) {
    DragRecorder& recorder = createDragArea(*canvas, {0, 0}, {1, 1});
    pointerFrame({400, 300}, true);
    pointerFrame({410, 300}, true);
    pointerFrame({410, 300}, true);  // no movement: no drag event
    pointerFrame({420, 300}, true);
    pointerFrame({420, 300}, false);
    // The frame at 410 crosses the threshold and gives both "begin" and "drag", the still frame
    // gives nothing, the frame at 420 gives the second "drag", and the release gives "end".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_EQ(recorder.beganAt, pf::Vec2(410, 300));
}

TEST_F(EventSystemTest, ADragTakenByAParentCancelsTheClick) {
    DragRecorder& recorder = createDragArea(*canvas, {0, 0}, {1, 1});
    // The button is a child of the recorder's node and covers the middle half of it, so the press
    // at (400, 300) lands on the button while the drag goes to its parent.
    pf::Node& buttonNode = createElement(recorder.node(), "Button", {0.25f, 0.25f}, {0.75f, 0.75f});
    buttonNode.addComponent<pf::Image>();
    int clicks = 0;
    buttonNode.addComponent<pf::Button>().onClick().addListener([&] { ++clicks; });

    tap({400, 300}, {402, 300});  // below the threshold: a click
    EXPECT_EQ(clicks, 1);
    pointerFrame({400, 300}, true);
    pointerFrame({420, 300}, true);  // the parent takes the drag
    // The release is back on the press point, over the button, so only the drag in between can be
    // what stops a second click.
    pointerFrame({400, 300}, false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(recorder.events.front(), "begin");
}

TEST_F(EventSystemTest, NavigationMovesTheSelectionAndRepeatsWhileHeld) {
    std::vector<pf::Button*> buttons;
    for (int i = 0; i < 3; ++i) {
        // The left edges are 0.1, 0.4 and 0.7 and each button is 0.2 wide, which makes a row with
        // gaps of 0.1.
        const float left = 0.1f + 0.3f * static_cast<float>(i);
        pf::Node& node = createElement(*canvas, "Button" + std::to_string(i), {left, 0.4f}, {left + 0.2f, 0.6f});
        node.addComponent<pf::Image>();
        buttons.push_back(&node.addComponent<pf::Button>());
    }
    frame();
    buttons[0]->select();
    input->axes["Horizontal"] = 1.0f;
    frame();
    EXPECT_EQ(events->selected(), buttons[1]);
    frame();  // held, but the repeat delay (0.5 s) has not passed
    EXPECT_EQ(events->selected(), buttons[1]);
    for (int i = 0; i < 30; ++i) frame();  // 0.5 s at 60 frames per second
    EXPECT_EQ(events->selected(), buttons[2]);
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_FALSE(buttons[1]->isSelected());

    // A frame at zero lets go of the axis; the push to the left then moves the selection in a
    // single frame, without waiting for the repeat delay.
    input->axes["Horizontal"] = 0.0f;
    frame();
    input->axes["Horizontal"] = -1.0f;
    frame();
    EXPECT_EQ(events->selected(), buttons[1]);
    // Up: there is nothing above, the selection stays.
    input->axes["Horizontal"] = 0.0f;
    input->axes["Vertical"] = 1.0f;
    frame();
    EXPECT_EQ(events->selected(), buttons[1]);
}

TEST_F(EventSystemTest, PressingEmptySpaceClearsTheSelection) {
    pf::Node& node = createElement(*canvas, "Button", {0.4f, 0.4f}, {0.6f, 0.6f});
    node.addComponent<pf::Image>();
    auto& button = node.addComponent<pf::Button>();
    tap({400, 300}, {400, 300});
    EXPECT_EQ(events->selected(), &button);
    tap({50, 50}, {50, 50});
    EXPECT_EQ(events->selected(), nullptr);
    EXPECT_FALSE(button.isSelected());
}

TEST_F(EventSystemTest, OnlyTheFirstEventSystemWorks) {
    pf::Node& second = engine.createNode("EventSystem2");
    auto& spare = second.addComponent<pf::EventSystem>();
    EXPECT_EQ(ui->eventSystem(), events);
    // The spare takes over once the first system is gone. From here on events points to a
    // destroyed component and must not be used.
    engine.destroyImmediate(events->node());
    EXPECT_EQ(ui->eventSystem(), &spare);
}

}  // namespace
}  // namespace rcsim::test
