/*
 * Loads the user interface templates from the source tree and checks that they work without
 * further setup. The fixture registers the component types, makes a canvas and places instances of
 * the templates under it. The tests then look up the components on an instance and drive them with
 * simulated pointer and text input.
 */
#include "UiTest.h"

#include "platform/render/Texture2D.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rcsim::test {
namespace {

/// The shipped element templates, loaded as the app loads them.
class UiComponentsTest : public UiTest {
protected:
    // The component types must be registered before a template is loaded, since the templates are
    // built from them by the resources module. The null check comes first because constructing a
    // path from a null pointer is undefined.
    void SetUp() override {
        const char* source = std::getenv("RCSIM_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "RCSIM_SOURCE_DIR is set for tests";
        resources = &engine.addModule<pf::Resources>(std::filesystem::path(source) / "resources");
        pf::registerPlatformComponents(resources->components());
        pf::registerUiComponents(resources->components());
        canvas = &createCanvas();
    }
    // Throws when a template is missing because GoogleTest's ASSERT macros only work in functions
    // returning void, and this one returns a reference. GoogleTest reports the exception as a
    // failure of the calling test.
    pf::Node& instantiate(const std::string& name) {
        const auto prefab = resources->load<pf::Prefab>("UI/UIElements/" + name);
        if (prefab == nullptr) throw std::runtime_error("missing template " + name);
        return prefab->instantiate(engine, canvas);
    }

    // Both are owned by the engine.
    pf::Resources* resources = nullptr;
    pf::Node* canvas = nullptr;
};

TEST_F(UiComponentsTest, EveryTemplateLoadsWithoutComplaint) {
    for (const char* name : {"Button", "Text", "Image", "Slider", "InputField", "Panel", "SpriteWBTrans20"}) {
        SCOPED_TRACE(name);
        pf::Node& element = instantiate(name);
        EXPECT_EQ(element.layer(), 5);
        EXPECT_NE(element.getComponent<pf::RectTransform>(), nullptr);
    }
    // The frame lets the new elements update and draw, so complaints made then are counted along
    // with those made while loading.
    frame();
    EXPECT_EQ(log.count("[warning]"), 0);
    EXPECT_EQ(log.count("[error]"), 0);
}

TEST_F(UiComponentsTest, TheButtonTemplateHasASlicedSpriteAndALabel) {
    pf::Node& element = instantiate("Button");
    const auto* image = element.getComponent<pf::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->texture(), nullptr);
    EXPECT_EQ(image->type(), pf::ImageType::Sliced);
    EXPECT_EQ(image->border(), pf::Vec4(10, 10, 10, 10));
    auto* button = element.getComponent<pf::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->label(), nullptr);
    EXPECT_EQ(button->label()->text(), "Button");
    EXPECT_EQ(button->label()->alignment(), pf::TextAnchor::MiddleCenter);

    // Placed and clicked like any button: the template is 160 × 30 at the canvas centre.
    int clicks = 0;
    button->onClick().addListener([&] { ++clicks; });
    // Press and release are both at (400, 300), the middle of the 800 × 600 screen and so inside
    // the template.
    tap({400, 300}, {400, 300});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiComponentsTest, TheSliderTemplateFindsItsFillAndHandle) {
    pf::Node& element = instantiate("Slider");
    auto* slider = element.getComponent<pf::Slider>();
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->fillRect(), nullptr);
    ASSERT_NE(slider->handleRect(), nullptr);
    frame();
    slider->setValue(0.5f);
    EXPECT_FLOAT_EQ(slider->handleRect()->anchorMin().x, 0.5f);
    // The handle is at half of a slider centred on the screen, so its centre is at 800 / 2 = 400.
    EXPECT_NEAR(slider->handleRect()->screenRect().center().x, 400.0f, 1e-3f);
}

TEST_F(UiComponentsTest, TheInputFieldTemplateShowsItsPlaceholderAndTakesText) {
    pf::Node& element = instantiate("InputField");
    auto* field = element.getComponent<pf::InputField>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->textComponent(), nullptr);
    ASSERT_NE(field->placeholder(), nullptr);
    frame();
    EXPECT_TRUE(field->placeholder()->enabled());
    // The tap gives the field the focus, without which the typed text would not go to it. The text
    // is then supplied for one frame, and the placeholder's component is switched off as soon as
    // the field is no longer empty.
    tap({400, 300}, {400, 300});
    input->text = "Meadow";
    frame();
    EXPECT_EQ(field->textComponent()->text(), "Meadow");
    EXPECT_FALSE(field->placeholder()->enabled());
}

}  // namespace
}  // namespace rcsim::test
