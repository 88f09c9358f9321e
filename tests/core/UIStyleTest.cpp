/*
 * Checks which templates a style loads for given names and how many it reports missing in state.
 * The fixture writes a private copy of the templates, with one extra sprite, before the resources
 * module is added on that folder. The last test uses a bare engine instead, where no template can
 * be found.
 */
#include "core/UIStyle.h"

#include "core/UiSetup.h"
#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim::test {
namespace {

/// The shipped templates plus a sprite "SpriteWBTrans30" of the test's own.
class UIStyleTest : public ::testing::Test {
protected:
    UIStyleTest() {
        copyUiTemplates(resources.path());
        std::string sprite = pf::FileIO::readText(resources / "UI/UIElements/SpriteWBTrans20.prefab").value();
        // The 17 characters are the 15 of the name plus its two quotes. Only the first match is
        // replaced, and a missing name would make replace throw.
        sprite.replace(sprite.find("\"SpriteWBTrans20\""), 17, "\"SpriteWBTrans30\"");
        resources.write("UI/UIElements/SpriteWBTrans30.prefab", sprite);
        engine.addModule<pf::Resources>(resources.path());
        enableUi(engine);
    }

    pf::LogCapture log;
    TempDir resources;
    // Declared last, so the engine is destroyed before the folder its resources come from.
    pf::Engine engine;
};

TEST_F(UIStyleTest, TemplateNamesReplaceOnlyWhatIsGiven) {
    struct Row {
        // nullopt keeps the default template, while a given name is used even if nothing by that
        // name exists.
        std::optional<std::string_view> bn, tn, sn;
        int state;
        std::string button, text, sprite;  // names of the loaded templates, "" when missing
    };
    // state counts the failed loads: with only "NoSuchText" wrong it is 1 and text_ is null, while
    // the button and sprite still load.
    const std::vector<Row> rows = {
        // the defaults
        {std::nullopt, std::nullopt, std::nullopt, 0, "Button", "Text", "SpriteWBTrans20"},
        // another sprite, the default button and text
        {std::nullopt, std::nullopt, "SpriteWBTrans30", 0, "Button", "Text", "SpriteWBTrans30"},
        // a text template that does not exist counts once
        {"Button", "NoSuchText", std::nullopt, 1, "Button", "", "SpriteWBTrans20"},
        // three missing templates
        {"NoButton", "NoText", "NoSprite", 3, "", "", ""},
    };
    const auto nameOf = [](const std::shared_ptr<const pf::Prefab>& prefab) {
        return prefab ? prefab->name() : std::string();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button + "/" + row.text + "/" + row.sprite);
        const UIStyle style(engine, row.bn, row.tn, row.sn);
        EXPECT_EQ(style.state, row.state);
        EXPECT_EQ(nameOf(style.button_), row.button);
        EXPECT_EQ(nameOf(style.text_), row.text);
        EXPECT_EQ(nameOf(style.sprite_), row.sprite);
        EXPECT_EQ(nameOf(style.slider_), "Slider");
        EXPECT_EQ(nameOf(style.input_), "InputField");
        EXPECT_EQ(style.buttonImageColor, UIStyle::noColor);
    }
}

TEST_F(UIStyleTest, LoadingAgainCountsAfresh) {
    UIStyle style(engine, "NoButton", std::nullopt, std::nullopt);
    ASSERT_EQ(style.state, 1);
    // Only the name changes here; load() has to fetch the template again and count from zero,
    // giving 0 rather than keeping the earlier 1.
    style.btName = "Button";
    EXPECT_EQ(style.load(), 0);
    EXPECT_NE(style.button_, nullptr);
}

TEST(UIStyleWithoutResources, EveryTemplateIsMissing) {
    pf::Engine engine;
    // Five is one for each of button, text, sprite, slider and input.
    EXPECT_EQ(UIStyle(engine).state, 5);
}

}  // namespace
}  // namespace rcsim::test
