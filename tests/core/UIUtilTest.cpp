/*
 * Checks the UI builder against a real engine, canvas and element templates. The fixture settles a
 * resources folder, builds the engine on it, then the builder, and adds the UI module last;
 * CreateUI is left to the tests, because the builder's behaviour before that call is tested too. A
 * created element is a wrapper node around one inner node, the template copy, so names are read
 * off the wrapper, and components, anchors and colours off the inner node. Two kinds of failure
 * are told apart: a null result while the builder is not ready, and an exception when a template
 * or the panel is lacking.
 */
#include "core/UIUtil.h"

#include "core/ContextFixture.h"
#include "core/UIStyle.h"
#include "core/UiSetup.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

/// A builder on the shipped templates, or on a resources folder the test prepares in its scratch folder.
class UIUtilTest : public ::testing::Test {
protected:
    using Prepare = void (*)(const fs::path& root);
    // A null prepare selects the shipped resources. Otherwise prepare runs inside this
    // initialiser, before the fixture is built, because the fixture takes its resources folder as
    // a constructor argument and the files must be there by then.
    explicit UIUtilTest(Prepare prepare = nullptr)
        : fixture(prepare != nullptr ? prepared(prepare) : shippedResources()) {
        // The members, the builder among them, already exist when the UI module and the component
        // types are added here. That is early enough, since templates are first asked for in the
        // test bodies.
        enableUi(engine());
    }
    fs::path prepared(Prepare prepare) {
        prepare(scratch.path());
        return scratch.path();
    }
    pf::Engine& engine() { return fixture.engine(); }
    // Steps from the wrapper to the template copy inside it. The count is checked with EXPECT
    // because a fatal assertion returns without a value, which a function returning a reference
    // cannot do.
    pf::Node& innerOf(pf::Node& wrapper) {
        EXPECT_EQ(wrapper.childCount(), 1u);
        return *wrapper.child(0);
    }

    TempDir scratch;  // before fixture, which may use it
    ContextFixture fixture;
    // Takes its engine from the fixture, so it has to stay declared below it.
    UIUtil ui{engine()};
    pf::LogCapture log;
};

TEST_F(UIUtilTest, NothingIsCreatedBeforeCreateUI) {
    // State 1 means not ready; CreateUI turns it to 0 when it succeeds. Until then text and
    // buttons come back as null rather than throwing.
    EXPECT_EQ(ui.state, 1);
    EXPECT_EQ(ui.CreateText(0, 0, 1, 1, "Title", "Hello"), nullptr);
    EXPECT_EQ(ui.CreateButton(pf::Rect(0, 0, 1, 1), "OK", [] {}), nullptr);
    // A null result alone would not show that nothing was left behind in the scene, hence the
    // search by name.
    EXPECT_EQ(engine().find("Title"), nullptr);
    // There is no panel yet to put a custom element on.
    EXPECT_THROW(ui.CreatePanel(0, 0, 1, 1, "Custom", "UI/UIElements/Panel"), std::runtime_error);
}

TEST_F(UIUtilTest, CreateUIBuildsAScaledCanvasWithAFullScreenPanelAndEvents) {
    ASSERT_EQ(ui.CreateUI(), 0);
    EXPECT_EQ(ui.state, 0);
    ASSERT_TRUE(ui.canvas && ui.panel && ui.esystem && ui.eclass);
    EXPECT_EQ(ui.canvas->name(), "Canvas");
    EXPECT_EQ(ui.canvas->layer(), 5);
    EXPECT_EQ(ui.panel->parent(), ui.canvas.get());
    EXPECT_EQ(ui.esystem->parent(), ui.canvas.get());
    EXPECT_EQ(ui.eclass->dragThreshold(), 5);
    EXPECT_EQ(log.count("[error]"), 0);

    // The canvas follows the screen against 800 × 600, width and height weighted equally; the panel
    // covers it whole.
    ASSERT_TRUE(engine().setScreen({1600, 600, 96}));
    const auto* canvas = ui.canvas->getComponent<pf::Canvas>();
    // The width is 1600 / 800 = 2 times the reference and the height 600 / 600 = 1 times. Equal
    // weights give the geometric mean, sqrt(2 * 1), about 1.414, not the plain average 1.5.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-4f);
    const pf::Rect panel = ui.panel->getComponent<pf::RectTransform>()->screenRect();
    EXPECT_EQ(panel, pf::Rect(0, 0, 1600, 600));
}

TEST_F(UIUtilTest, ScreenFractionsFromTheTopLeftBecomeAnchorsFromTheBottomLeft) {
    ASSERT_EQ(ui.CreateUI(), 0);
    struct Row {
        pf::Rect fractions;  // x, y, w, h from the top-left
        pf::Vec2 anchorMin;
        pf::Vec2 anchorMax;
        pf::Rect onScreen;  // pixels from the bottom-left at 800 × 600
    };
    // The vertical axis is flipped: anchorMin.y = 1 - y - h and anchorMax.y = 1 - y. For the third
    // row that is 1 - 0.5 - 0.1 = 0.4 and 1 - 0.5 = 0.5, hence 0.4 * 600 = 240 pixels up and 60
    // high. The second row lies symmetrically about the centre and would look the same unflipped,
    // so the third and fourth rows are the ones that prove the flip.
    const std::vector<Row> rows = {
        // the whole panel
        {{0, 0, 1, 1}, {0, 0}, {1, 1}, {0, 0, 800, 600}},
        // half the width, a fifth of the height, just below the upper two fifths
        {{0.25f, 0.4f, 0.5f, 0.2f}, {0.25f, 0.4f}, {0.75f, 0.6f}, {200, 240, 400, 120}},
        // the middle fifth of the width, the tenth of the height below the vertical centre
        {{0.4f, 0.5f, 0.2f, 0.1f}, {0.4f, 0.4f}, {0.6f, 0.5f}, {320, 240, 160, 60}},
        // a strip along the top
        {{0, 0, 1, 0.1f}, {0, 0.9f}, {1, 1}, {0, 540, 800, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fractions.x << " " << row.fractions.y);
        pf::Node* wrapper = ui.CreateText(row.fractions, "Label", "text");
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->parent(), ui.panel.get());
        // The wrapper stretches over the whole panel, so the anchors of the inner node can be read
        // as fractions of the panel.
        const auto* outer = wrapper->getComponent<pf::RectTransform>();
        EXPECT_EQ(outer->anchorMin(), pf::Vec2(0, 0));
        EXPECT_EQ(outer->anchorMax(), pf::Vec2(1, 1));
        EXPECT_EQ(outer->pivot(), pf::Vec2(0.5f, 0.5f));
        const auto* inner = innerOf(*wrapper).getComponent<pf::RectTransform>();
        EXPECT_NEAR(inner->anchorMin().x, row.anchorMin.x, 1e-6f);
        EXPECT_NEAR(inner->anchorMin().y, row.anchorMin.y, 1e-6f);
        EXPECT_NEAR(inner->anchorMax().x, row.anchorMax.x, 1e-6f);
        EXPECT_NEAR(inner->anchorMax().y, row.anchorMax.y, 1e-6f);
        // A zero size delta means the anchors alone set the size, which is what lets the element
        // follow a change of screen size.
        EXPECT_EQ(inner->sizeDelta(), pf::Vec2::zero());
        EXPECT_EQ(inner->screenRect(), row.onScreen);
    }
    // The same fractions at another screen size.
    ASSERT_TRUE(engine().setScreen({1280, 720, 96}));
    const auto* inner =
        innerOf(*ui.CreateImage(0.25f, 0.4f, 0.5f, 0.2f, "Box", nullptr)).getComponent<pf::RectTransform>();
    // 0.25 * 1280 = 320, 0.4 * 720 = 288, 0.5 * 1280 = 640 and 0.2 * 720 = 144.
    EXPECT_EQ(inner->screenRect(), pf::Rect(320, 288, 640, 144));
}

TEST_F(UIUtilTest, DefaultNamesShareOneCounterThatNeverResets) {
    ASSERT_EQ(ui.CreateUI(), 0);
    // Passing nullopt as the name draws the next number, whatever the kind of element: the image
    // takes 1 and the text after it 2, not a 1 of its own.
    EXPECT_EQ(ui.CreateImage(0, 0, 0.1f, 0.1f, std::nullopt, nullptr)->name(), "ImageObject1");
    EXPECT_EQ(ui.CreateText(0, 0, 0.1f, 0.1f, std::nullopt, "a")->name(), "TextObject2");
    // A given name and the plain rectangle names leave the counter alone.
    EXPECT_EQ(ui.CreateButton(0, 0, 0.1f, 0.1f, "Ok", "OK", [] {})->name(), "Ok");
    EXPECT_EQ(ui.CreateText(pf::Rect(0, 0, 0.1f, 0.1f), "b")->name(), "Text");
    EXPECT_EQ(ui.CreateText(pf::Rect(0, 0, 0.1f, 0.1f), "c")->name(), "Text");
    EXPECT_EQ(ui.CreateButton(pf::Rect(0, 0, 0.1f, 0.1f), "Go", [] {})->name(), "Button");
    // Still 3, although four elements with given or plain names were created since number 2.
    EXPECT_EQ(ui.CreateSlider(0, 0, 0.1f, 0.1f, std::nullopt, nullptr, 0, {})->name(), "SliderObject3");
    EXPECT_EQ(ui.CreateInput(0, 0, 0.1f, 0.1f, std::nullopt, nullptr, "", {})->name(), "InputFieldObject4");
    EXPECT_EQ(ui.CreatePanel(0, 0, 0.1f, 0.1f, std::nullopt, "UI/UIElements/Panel")->name(), "CustomObject5");

    // Rebuilding destroys the old tree at once, and the counter goes on.
    const pf::Handle<pf::Node> oldPanel = ui.panel;
    // Handles turn false once their node is destroyed, so they can be tested after the rebuild,
    // where a raw pointer would dangle.
    const pf::Handle<pf::Node> oldElement(engine().find("Ok"));
    ASSERT_EQ(ui.CreateUI(), 0);
    EXPECT_FALSE(oldPanel);
    EXPECT_FALSE(oldElement);
    EXPECT_EQ(ui.CreateText(0, 0, 0.1f, 0.1f, std::nullopt, "d")->name(), "TextObject6");
}

TEST_F(UIUtilTest, ElementsCopyTheirTemplatesAndWireTheirListeners) {
    ASSERT_EQ(ui.CreateUI(), 0);

    int clicks = 0;
    pf::Node& button = innerOf(*ui.CreateButton(0, 0, 0.2f, 0.1f, "Start", "Fly", [&] { ++clicks; }));
    EXPECT_EQ(button.name(), "ButtonObject");
    auto* control = button.getComponent<pf::Button>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->label()->text(), "Fly");
    // Invokes the click event directly, so the wiring of the listener is tested without pointer
    // input or a frame.
    control->onClick().invoke(*control);
    EXPECT_EQ(clicks, 1);

    pf::Node& text = innerOf(*ui.CreateText(0, 0, 0.2f, 0.1f, "Title", "Models"));
    EXPECT_EQ(text.name(), "Text");
    EXPECT_EQ(text.getComponent<pf::Text>()->text(), "Models");

    pf::Node& image = innerOf(*ui.CreateImage(0, 0, 0.2f, 0.1f, "Frame", nullptr));
    EXPECT_EQ(image.name(), "Image");
    ASSERT_NE(image.getComponent<pf::Image>(), nullptr);
    EXPECT_EQ(image.getComponent<pf::Image>()->type(), pf::ImageType::Sliced);
    EXPECT_NE(image.getComponent<pf::Image>()->texture(), nullptr);

    // The listener is in place before the initial value is set, so it hears it.
    std::vector<float> heard;
    pf::Node& slider = innerOf(
        *ui.CreateSlider(0, 0, 0.2f, 0.1f, "Volume", nullptr, 0.7f, [&](float value) { heard.push_back(value); }));
    EXPECT_EQ(slider.name(), "SliderObject");
    EXPECT_FLOAT_EQ(slider.getComponent<pf::Slider>()->value(), 0.7f);
    // Comparing the whole list also demands that the listener is called exactly once during
    // creation.
    EXPECT_EQ(heard, std::vector<float>{0.7f});

    // The value of an input field is its placeholder; the field itself starts empty.
    std::vector<std::string> typed;
    pf::Node& input = innerOf(*ui.CreateInput(0, 0, 0.2f, 0.1f, "Address", nullptr, "http://",
                                              [&](const std::string& value) { typed.push_back(value); }));
    EXPECT_EQ(input.name(), "InputFieldObject");
    auto* field = input.getComponent<pf::InputField>();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(dynamic_cast<pf::Text*>(field->placeholder())->text(), "http://");
    // Setting the text from code reaches the listener as typing would, once and with the full new
    // value.
    field->setText("http://example.org");
    EXPECT_EQ(typed, std::vector<std::string>{"http://example.org"});

    pf::Node& custom = innerOf(*ui.CreatePanel(0.1f, 0.1f, 0.8f, 0.8f, "Back", "UI/UIElements/Panel"));
    EXPECT_EQ(custom.name(), "CustomObject");
    EXPECT_EQ(log.count("[error]"), 0);
}

TEST_F(UIUtilTest, StyleColoursApplyUnlessTheyAreTheNoColourSentinel) {
    ASSERT_EQ(ui.CreateUI(), 0);
    // The colour the template itself brings, taken from a button made without a style. It is the
    // yardstick for the styled button below, whose image colour is left unset.
    const pf::Color templateImage =
        innerOf(*ui.CreateButton(0, 0, 0.2f, 0.1f, "Plain", "A", {})).getComponent<pf::Image>()->color();

    UIStyle style(engine());
    style.buttonTextColor = pf::Color::red();  // buttonImageColor stays noColor
    style.textColor = pf::Color::green();
    style.spriteColor = pf::Color::blue();
    style.sliderColor = pf::Color::yellow();
    pf::Node& button = innerOf(*ui.CreateButton(0, 0, 0.2f, 0.1f, "Styled", "B", &style, {}));
    // Label and image are coloured independently: the label turns red while the image keeps the
    // template's colour.
    EXPECT_EQ(button.getComponent<pf::Button>()->label()->color(), pf::Color::red());
    EXPECT_EQ(button.getComponent<pf::Image>()->color(), templateImage);
    EXPECT_EQ(innerOf(*ui.CreateText(0, 0, 0.2f, 0.1f, "T", "t", &style)).getComponent<pf::Text>()->color(),
              pf::Color::green());
    EXPECT_EQ(innerOf(*ui.CreateImage(0, 0, 0.2f, 0.1f, "I", &style)).getComponent<pf::Image>()->color(),
              pf::Color::blue());
    EXPECT_EQ(innerOf(*ui.CreateSlider(0, 0, 0.2f, 0.1f, "S", &style, 0, {})).getComponent<pf::Image>()->color(),
              pf::Color::yellow());

    // The same style object is changed and used again, which shows that its colours are looked up
    // when an element is created.
    style.buttonImageColor = pf::Color::black();
    EXPECT_EQ(innerOf(*ui.CreateButton(0, 0, 0.2f, 0.1f, "Dark", "C", &style, {})).getComponent<pf::Image>()->color(),
              pf::Color::black());
}

TEST_F(UIUtilTest, AMissingTemplateOfTheCallersStyleFailsWithoutCreatingAnything) {
    ASSERT_EQ(ui.CreateUI(), 0);
    // Only the button template is replaced by a name that does not exist; state 1 reports that the
    // style is incomplete before any element uses it.
    const UIStyle style(engine(), "NoSuchButton", std::nullopt, std::nullopt);
    ASSERT_EQ(style.state, 1);
    // Counted after CreateUI, so that a half-built wrapper left on the panel by either throwing
    // call would show as a difference.
    const std::size_t before = ui.panel->childCount();
    // The builder itself is ready here, so the failure comes from the caller's style and is
    // thrown, unlike the null result of a builder that is not ready.
    EXPECT_THROW(ui.CreateButton(0, 0, 0.2f, 0.1f, std::nullopt, "A", &style, {}), std::runtime_error);
    EXPECT_THROW(ui.CreatePanel(0, 0, 0.2f, 0.1f, std::nullopt, "UI/UIElements/NoSuchPanel"), std::runtime_error);
    EXPECT_EQ(ui.panel->childCount(), before);
    EXPECT_EQ(ui.k, 0);
}

/// A resources folder whose templates lack the slider.
class UIUtilWithoutSliderTest : public UIUtilTest {
protected:
    // The lambda captures nothing, so it converts to the plain function pointer the base class
    // expects. It must work on the copied templates: the base runs it on the scratch folder, and
    // the shipped resources stay as they are.
    UIUtilWithoutSliderTest()
        : UIUtilTest([](const fs::path& root) {
              copyUiTemplates(root);
              fs::remove(root / "UI/UIElements/Slider.prefab");
          }) {}
};

TEST_F(UIUtilWithoutSliderTest, AMissingDefaultTemplateLeavesOnlyCustomPanels) {
    // One missing template makes CreateUI report 1 without throwing, and the builder then refuses
    // text and buttons too, although their own templates are present.
    EXPECT_EQ(ui.CreateUI(), 1);
    EXPECT_TRUE(log.contains("**** ERROR **** UIStyle loading failed, some of prefabs ot found. state=1"));
    EXPECT_EQ(ui.CreateText(0, 0, 1, 1, "Title", "Hello"), nullptr);
    EXPECT_EQ(ui.CreateButton(pf::Rect(0, 0, 1, 1), "OK", [] {}), nullptr);
    // Works because a custom panel names its own template and CreateUI has made the parent panel
    // despite its failure; before CreateUI the same call throws.
    pf::Node* custom = ui.CreatePanel(0, 0, 1, 1, std::nullopt, "UI/UIElements/Panel");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->parent(), ui.panel.get());
}

}  // namespace
}  // namespace rcsim::test
