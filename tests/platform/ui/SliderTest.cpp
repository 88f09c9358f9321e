#include "UiTest.h"

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim::test {
namespace {

/// A slider across x 200..600, y 280..320 with a background image and the usual children: a fill area with
/// its fill and a handle slide area (the slider's whole rect) with its handle.
class SliderTest : public UiTest {
protected:
    SliderTest() {
        pf::Node& canvas = createCanvas();
        pf::Node& node = createElement(canvas, "Slider", {0.25f, 0.4667f}, {0.75f, 0.5333f});
        node.addComponent<pf::Image>();  // the background the pointer hits
        slider = &node.addComponent<pf::Slider>();
        pf::Node& fillArea = createElement(node, "Fill Area", {0, 0}, {1, 1});
        createElement(fillArea, "Fill", {0, 0}, {0, 1}).addComponent<pf::Image>();
        pf::Node& handleArea = createElement(node, "Handle Slide Area", {0, 0}, {1, 1});
        pf::Node& handle = createElement(handleArea, "Handle", {0, 0}, {0, 1});
        handle.getComponent<pf::RectTransform>()->setSizeDelta({20, 0});
        handle.addComponent<pf::Image>();
        slider->onValueChanged().addListener([this](float value) { changes.push_back(value); });
    }

    std::vector<float> changes;
    pf::Slider* slider = nullptr;
};

struct ValueRow {
    const char* what;
    float minValue, maxValue;
    bool wholeNumbers;
    float set;
    float expected;
};

TEST_F(SliderTest, SetValueClampsRoundsAndReportsChanges) {
    const std::vector<ValueRow> rows = {
        // Inside the range: taken as is.
        {"inside", 0, 1, false, 0.25f, 0.25f},
        // Outside: clamped to the ends.
        {"above", 0, 1, false, 3.0f, 1.0f},
        {"below", -10, 10, false, -50.0f, -10.0f},
        // Whole numbers round to the nearest integer.
        {"whole", 0, 10, true, 6.6f, 7.0f},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.what);
        slider->setWholeNumbers(false);
        slider->setMinValue(row.minValue);
        slider->setMaxValue(row.maxValue);
        slider->setWholeNumbers(row.wholeNumbers);
        changes.clear();
        slider->setValue(row.set);
        EXPECT_FLOAT_EQ(slider->value(), row.expected);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FLOAT_EQ(changes[0], row.expected);
        // The same value again is no change.
        slider->setValue(row.set);
        EXPECT_EQ(changes.size(), 1u);
    }
    slider->setValueWithoutNotify(slider->minValue());
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SliderTest, ShrinkingTheRangeMovesTheValueAndNotifies) {
    slider->setMaxValue(10);
    slider->setValue(8);
    changes.clear();
    slider->setMaxValue(5);
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    EXPECT_EQ(changes, (std::vector<float>{5.0f}));
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
    slider->setMaxValue(100);
    pointerFrame({500, 300}, true);  // three quarters along 200..600
    EXPECT_NEAR(slider->value(), 75.0f, 1e-3f);
    pointerFrame({300, 300}, true);  // dragged back to one quarter
    EXPECT_NEAR(slider->value(), 25.0f, 1e-3f);
    pointerFrame({100, 300}, true);  // past the start: clamped
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    pointerFrame({100, 300}, false);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes[0], 75.0f, 1e-3f);
}

TEST_F(SliderTest, FillAndHandleFollowTheValueAlongTheDirection) {
    slider->setValue(0.25f);
    const pf::RectTransform* fill = slider->fillRect();
    const pf::RectTransform* handle = slider->handleRect();
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);
    EXPECT_NEAR(handle->screenRect().center().x, 300.0f, 1e-3f);

    slider->setDirection(pf::SliderDirection::RightToLeft);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(handle->anchorMax().x, 0.75f);
    // Pressing at the right end now means the start of the range.
    pointerFrame({599, 300}, true);
    EXPECT_NEAR(slider->value(), 0.0f, 0.01f);
}

TEST_F(SliderTest, NavigationAlongItsAxisStepsTheValue) {
    slider->setMaxValue(10);
    slider->setWholeNumbers(true);
    slider->setValue(5);
    slider->select();
    input->axes["Horizontal"] = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 6.0f);
    input->axes["Horizontal"] = 0.0f;
    frame();
    input->axes["Horizontal"] = -1.0f;
    frame();
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
}

}  // namespace
}  // namespace rcsim::test
