// The toolkit's three test pages: which page is open after each button, what each page builds and where, the
// page-1 style, a UI that cannot be built, and buttons pressed after the component is gone.

#include "menus/UITest2.h"

#include "core/CoreComponents.h"
#include "core/UIMenu.h"
#include "core/UiSetup.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture2D.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

namespace fs = std::filesystem;

class TestPages : public ::testing::Test {
protected:
    explicit TestPages(fs::path resources = shippedResources()) {
        engine.setHeadless(true);
        engine.addModule<pf::Input>();
        engine.addModule<pf::RenderWorld>();
        auto& res = engine.addModule<pf::Resources>(std::move(resources));
        enableUi(engine);
        registerCoreComponents(res.components());
        pages = &engine.createNode("UITest2").addComponent<UITest2>();
    }

    /// One frame: the pages are ticked in its GUI pass; closed pages' elements go at its end.
    void pass() { engine.runFrame(); }
    pf::Node* named(const char* name) { return engine.find(name); }
    pf::Button& button(const char* name) {
        pf::Node* node = named(name);
        pf::Button* b = node != nullptr ? node->getComponentInChildren<pf::Button>() : nullptr;
        if (b == nullptr) throw std::runtime_error(std::string("no button ") + name);
        return *b;
    }
    void press(const char* name) {
        pf::Button& b = button(name);
        b.onClick().invoke(b);
    }
    /// Open state of the pages 1, 3 and 5.
    std::vector<int> openPages() {
        std::vector<int> open;
        for (int i = 0; i < UITest2::menuNum; ++i) open.push_back(pages->page(i) ? pages->page(i)->state : -1);
        return open;
    }
    std::vector<std::string> texts(const char* name) {
        std::vector<std::string> out;
        for (pf::Node* node : engine.findAll(name))
            if (const auto* t = node->getComponentInChildren<pf::Text>()) out.push_back(t->text());
        return out;
    }

    pf::Engine engine;
    UITest2* pages = nullptr;
};

TEST_F(TestPages, FirstPassOpensPagesOneAndFive) {
    pass();
    EXPECT_EQ(openPages(), (std::vector<int>{1, 0, 1}));
    for (const char* name : {"panel1", "text1", "Menu1", "ButtonName3"}) EXPECT_NE(named(name), nullptr) << name;
    EXPECT_EQ(named("Menu2"), nullptr);
    EXPECT_EQ(texts("text1"), (std::vector<std::string>{"Testing New UI 1"}));
    EXPECT_EQ(button("Menu1").label()->text(), "Menu1");
    EXPECT_EQ(button("ButtonName3").label()->text(), "Menu3");
}

TEST_F(TestPages, ElementsStandAtTheirScreenFractions) {
    pass();
    press("ButtonName3");
    pass();
    struct Row {
        const char* name;
        const char* text;   ///< of the text element of that name, or null for the only one
        pf::Vec2 min, max;  ///< anchors of the placed element (from the bottom-left)
    };
    const std::vector<Row> rows = {
        {"panel1", nullptr, {0.2f, 0.2f}, {0.8f, 0.8f}},  {"text1", "Testing New UI 1", {0.2f, 0.6f}, {0.8f, 1.0f}},
        {"Menu1", nullptr, {0.0f, 0.9f}, {0.2f, 1.0f}},   {"text1", "Testing New UI 2", {0.4f, 0.7f}, {0.6f, 0.8f}},
        {"Menu2", nullptr, {0.4f, 0.45f}, {0.6f, 0.55f}}, {"ButtonName3", nullptr, {0.8f, 0.0f}, {1.0f, 0.1f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + (row.text ? row.text : ""));
        pf::Node* wrapper = nullptr;
        for (pf::Node* node : engine.findAll(row.name)) {
            const auto* t = node->getComponentInChildren<pf::Text>();
            if (row.text == nullptr || (t != nullptr && t->text() == row.text)) wrapper = node;
        }
        ASSERT_NE(wrapper, nullptr);
        ASSERT_EQ(wrapper->childCount(), 1u);
        const auto* placed = wrapper->child(0)->getComponent<pf::RectTransform>();
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->anchorMin().x, row.min.x, 1e-5f);
        EXPECT_NEAR(placed->anchorMin().y, row.min.y, 1e-5f);
        EXPECT_NEAR(placed->anchorMax().x, row.max.x, 1e-5f);
        EXPECT_NEAR(placed->anchorMax().y, row.max.y, 1e-5f);
    }
}

TEST_F(TestPages, PageOneTakesItsStyleAndThePanelTemplate) {
    pass();
    EXPECT_EQ(named("text1")->getComponentInChildren<pf::Text>()->color(), pf::Color::yellow());
    pf::Button& menu1 = button("Menu1");
    EXPECT_EQ(menu1.label()->color(), pf::Color::blue());
    EXPECT_EQ(menu1.node().getComponent<pf::Image>()->color(), pf::Color(1, 0, 0, 0.5f));
    // Page 3 and 5 keep the default style: the template's own colours.
    press("ButtonName3");
    pass();
    EXPECT_NE(button("Menu2").label()->color(), pf::Color::blue());
    EXPECT_NE(button("ButtonName3").node().getComponent<pf::Image>()->color(), pf::Color(1, 0, 0, 0.5f));

    const auto* panelImage = named("panel1")->getComponentInChildren<pf::Image>();
    ASSERT_NE(panelImage, nullptr);
    EXPECT_EQ(panelImage->texture(), engine.module<pf::Resources>()->load<pf::Texture2D>("UIPrefabs/UIPanel"));
}

TEST_F(TestPages, Menu1ClosesPageOneOnTheNextPassAndMenu3BuildsItAgainWithPageThree) {
    pass();
    pf::LogCapture log;
    press("Menu1");
    EXPECT_TRUE(log.contains("UITest2Menu1 button pressed"));
    EXPECT_NE(named("Menu1"), nullptr) << "closed only by the next pass";
    pass();
    EXPECT_EQ(openPages(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(log.count("User level destroy menu called"), 1);
    for (const char* name : {"panel1", "text1", "Menu1"}) EXPECT_EQ(named(name), nullptr) << name;
    EXPECT_NE(named("ButtonName3"), nullptr);

    press("ButtonName3");
    EXPECT_TRUE(log.contains("UITest2Menu3 button pressed"));
    pass();
    EXPECT_EQ(openPages(), (std::vector<int>{1, 1, 1}));
    for (const char* name : {"panel1", "Menu1", "Menu2", "ButtonName3"}) EXPECT_NE(named(name), nullptr) << name;
    EXPECT_EQ(texts("text1"), (std::vector<std::string>{"Testing New UI 1", "Testing New UI 2"}));
    EXPECT_EQ(engine.findAll("ButtonName3").size(), 1u) << "the open page 5 is not built twice";
}

TEST_F(TestPages, Menu2ClosesPageThreeOnly) {
    pass();
    press("ButtonName3");
    pass();
    pf::LogCapture log;
    press("Menu2");
    EXPECT_TRUE(log.contains("UITest2Menu2 button pressed"));
    pass();
    EXPECT_EQ(openPages(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(named("Menu2"), nullptr);
    EXPECT_EQ(texts("text1"), (std::vector<std::string>{"Testing New UI 1"}));
    EXPECT_EQ(log.count("User level destroy menu called"), 1);
}

// The elements live on the builder's own canvas, which stays when the component goes: their buttons must not
// reach the component any more (the sanitizer build sees any use of the freed component).
TEST_F(TestPages, ButtonsPressedAfterTheComponentIsGoneDoNothing) {
    pass();
    press("ButtonName3");
    pass();
    pf::Button& menu1 = button("Menu1");
    pf::Button& menu2 = button("Menu2");
    pf::Button& menu3 = button("ButtonName3");
    engine.destroy(*pages);
    pf::LogCapture log;
    menu1.onClick().invoke(menu1);  // the component is being removed at the end of this frame
    pass();
    ASSERT_EQ(named("UITest2")->getComponent<UITest2>(), nullptr);
    ASSERT_NE(named("Menu2"), nullptr) << "the page elements stay on screen";
    for (pf::Button* b : {&menu1, &menu2, &menu3}) b->onClick().invoke(*b);
    pass();
    EXPECT_FALSE(log.contains("button pressed"));
    EXPECT_FALSE(log.contains("message handler")) << "a handler failed";
    EXPECT_NE(named("Menu1"), nullptr) << "nothing closes the pages any more";
}

/// An empty folder, made before the engine that reads it.
struct EmptyResources {
    TempDir folder;
};

/// The same component on resources without the element templates.
class TestPagesWithoutTemplates : private EmptyResources, public TestPages {
protected:
    TestPagesWithoutTemplates() : TestPages(folder.path()) {}
};

TEST_F(TestPagesWithoutTemplates, UiThatCannotBeBuiltIsLoggedAndNoPageIsTicked) {
    pf::LogCapture log;
    pass();
    pass();
    EXPECT_TRUE(log.contains("Unable to init UI - state=5"));
    EXPECT_EQ(openPages(), (std::vector<int>{-1, -1, -1}));
    for (const char* name : {"panel1", "Menu1", "ButtonName3"}) EXPECT_EQ(named(name), nullptr) << name;
}

}  // namespace
}  // namespace rcsim::test
