/*
 * Feeds queued input events through engine frames and checks how they appear as UI pointers, keys,
 * text and axes. Each frame() call replaces the queue's next events and runs one engine frame,
 * after which source is read.
 */
#include "platform/ui/InputUiSource.h"

#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "support/QueuedInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace rcsim::test {
namespace {

class InputUiSourceTest : public ::testing::Test {
protected:
    InputUiSourceTest() : input(engine.addModule<pf::Input>()), source(input) {
        auto owned = std::make_unique<QueuedInput>();
        // Ownership moves to input on the next line, so this plain pointer is kept to reach the
        // queue later.
        queue = owned.get();
        input.addSource(std::move(owned));
        engine.setHeadless(true);
    }
    void frame(std::vector<pf::InputEvent> events) {
        queue->next = std::move(events);
        engine.runFrame();
    }

    // Members are built in this order: input refers to a module of engine, and source is built
    // from input.
    pf::Engine engine;
    pf::Input& input;
    pf::InputUiSource source;
    QueuedInput* queue = nullptr;
};

TEST_F(InputUiSourceTest, TouchesArePressedPointersAndTheMouseHoversBetween) {
    frame({});
    EXPECT_TRUE(source.pointers().empty());  // the mouse has not moved yet

    frame({pf::InputEvent::mouseMove({120, 80})});
    ASSERT_EQ(source.pointers().size(), 1u);
    EXPECT_EQ(source.pointers()[0].id, pf::InputUiSource::kMousePointerId);
    EXPECT_FALSE(source.pointers()[0].pressed);
    EXPECT_EQ(source.pointers()[0].position, pf::Vec2(120, 80));

    frame({pf::InputEvent::touchDown(7, {300, 200})});
    ASSERT_EQ(source.pointers().size(), 1u);  // the hovering mouse gives way to the touch
    // A copy, because its id is compared after the next frame has changed the pointers.
    const pf::UiPointer touch = source.pointers()[0];
    EXPECT_TRUE(touch.pressed);
    EXPECT_EQ(touch.position, pf::Vec2(300, 200));

    frame({pf::InputEvent::touchUp(7, {310, 200})});
    ASSERT_EQ(source.pointers().size(), 1u);
    EXPECT_EQ(source.pointers()[0].id, touch.id);
    EXPECT_FALSE(source.pointers()[0].pressed);  // lifted this frame
}

TEST_F(InputUiSourceTest, KeysTextAndNamedAxesComeThrough) {
    frame({pf::InputEvent::keyDown(pf::KeyCode::Backspace), pf::InputEvent::typed("ab"),
           pf::InputEvent::keyDown(pf::KeyCode::RightArrow)});
    EXPECT_TRUE(source.keyDown(pf::UiKey::Backspace));
    EXPECT_FALSE(source.keyDown(pf::UiKey::Delete));
    EXPECT_EQ(source.textInput(), "ab");
    EXPECT_EQ(source.axis("Horizontal"), 1.0f);

    frame({pf::InputEvent::keyDown(pf::KeyCode::KeypadEnter)});
    EXPECT_TRUE(source.keyDown(pf::UiKey::Return));
    // One key press serves both as the Return key and as the "Submit" button.
    EXPECT_TRUE(source.buttonDown("Submit"));
    EXPECT_FALSE(source.keyDown(pf::UiKey::Backspace));  // held, not gone down again
    EXPECT_EQ(source.textInput(), "");
}

}  // namespace
}  // namespace rcsim::test
