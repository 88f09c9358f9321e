#include "core/UIMenu.h"

#include "core/AddManager.h"
#include "core/ContextFixture.h"
#include "core/UIUtil.h"
#include "core/UiSetup.h"
#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim::test {
namespace {

/// A page 3 whose callbacks note what ran ("c", "u", "d") and whose create builds two texts.
class UIMenuTest : public ::testing::Test {
protected:
    UIMenuTest() {
        enableUi(engine());
        ui.CreateUI();
    }
    pf::Engine& engine() { return fixture.engine(); }
    UIMenu makePage() {
        return UIMenu(
            3,
            [this](UIMenu& uim) {
                calls += "c";
                uim.goList.push_back(ui.CreateText(0, 0, 1, 0.5f, "Title", "Top")->handle());
                uim.goList.push_back(ui.CreateText(0, 0.5f, 1, 0.5f, "Status", "Bottom")->handle());
                uim.ht["shown"] = 1;
            },
            [this](UIMenu&) { calls += "u"; }, [this](UIMenu&) { calls += "d"; });
    }
    pf::RectTransform& wrapperRect(UIMenu& page, const char* name) {
        return *page.getObject(name)->getComponent<pf::RectTransform>();
    }

    ContextFixture fixture{shippedResources()};
    UIUtil ui{engine()};
    std::string calls;
    pf::LogCapture log;
};

TEST_F(UIMenuTest, APageOpensUpdatesAndClosesWithThePageNumber) {
    UIMenu page = makePage();
    struct Row {
        int number;
        std::string calls;  // callbacks run by this tick
        int state;
    };
    const std::vector<Row> rows = {
        {0, "", 0},                // another page while closed: nothing
        {3, "c", 1},               // requested: opens and only builds
        {3, "u", 1},               // open: updates from the next tick on
        {3, "u", 1}, {5, "d", 0},  // another page: closes
        {5, "", 0},                // closed: nothing
        {3, "c", 1},               // opens again
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        calls.clear();
        page.update(rows[i].number);
        EXPECT_EQ(calls, rows[i].calls);
        EXPECT_EQ(page.state, rows[i].state);
        EXPECT_EQ(page.onFlag, rows[i].number);
    }
}

TEST_F(UIMenuTest, ClosingDestroysThePagesNodesAndClearsItsTable) {
    UIMenu page = makePage();
    page.update(3);
    ASSERT_EQ(page.goList.size(), 2u);
    const std::vector<pf::Handle<pf::Node>> nodes = page.goList;
    page.update(4);
    EXPECT_TRUE(page.goList.empty());
    EXPECT_TRUE(page.ht.empty());
    engine().runFrame();  // destroys take effect at the end of the frame
    for (const pf::Handle<pf::Node>& node : nodes) EXPECT_FALSE(node);
}

TEST_F(UIMenuTest, AFailingDestroyCallbackStillRemovesTheElements) {
    UIMenu page = makePage();
    page.destroyPtr = [](UIMenu&) { throw std::runtime_error("page gone wrong"); };
    page.update(3);
    const std::vector<pf::Handle<pf::Node>> nodes = page.goList;
    page.update(0);
    EXPECT_TRUE(log.contains("UIMenu update Exeption ex=page gone wrong"));
    EXPECT_EQ(page.state, 0);
    EXPECT_TRUE(page.goList.empty());
    EXPECT_TRUE(page.ht.empty());
    engine().runFrame();
    for (const pf::Handle<pf::Node>& node : nodes) EXPECT_FALSE(node);
}

TEST_F(UIMenuTest, AFailingCreateIsLoggedAndThePageStaysOpen) {
    UIMenu page(
        3, [](UIMenu&) { throw std::runtime_error("no template"); }, [this](UIMenu&) { calls += "u"; }, nullptr);
    page.update(3);
    EXPECT_TRUE(log.contains("UIMenu update Exeption ex=no template"));
    EXPECT_EQ(page.state, 1);
    page.update(3);
    EXPECT_EQ(calls, "u");
}

TEST_F(UIMenuTest, LookupsTakeTheFirstNodeAndSettersEveryNodeOfTheName) {
    UIMenu page(1, nullptr, nullptr, nullptr);
    page.update(1);
    page.goList.push_back(ui.CreateText(pf::Rect(0, 0, 0.5f, 0.1f), "one")->handle());
    page.goList.push_back(ui.CreateText(pf::Rect(0, 0.1f, 0.5f, 0.1f), "two")->handle());
    page.goList.push_back(ui.CreateButton(pf::Rect(0, 0.2f, 0.5f, 0.1f), "Ok", "OK", [] {})->handle());

    ASSERT_NE(page.getTextObject("Text"), nullptr);
    EXPECT_EQ(page.getTextObject("Text")->text(), "one");
    ASSERT_NE(page.getButtonObject("Ok"), nullptr);
    EXPECT_EQ(page.getButtonObject("Text"), nullptr);  // a text holds no button
    EXPECT_EQ(page.getObject("Missing"), nullptr);
    EXPECT_EQ(page.getTextObject("Missing"), nullptr);

    page.setTText("Text", "both");
    EXPECT_EQ(page.goList[0]->getComponentInChildren<pf::Text>()->text(), "both");
    EXPECT_EQ(page.goList[1]->getComponentInChildren<pf::Text>()->text(), "both");
    page.setBText("Ok", "Fly");
    page.setBColor("Ok", pf::Color::red());
    EXPECT_EQ(page.getButtonObject("Ok")->label()->text(), "Fly");
    EXPECT_EQ(page.getButtonObject("Ok")->label()->color(), pf::Color::red());
    page.setTText("Missing", "nothing");  // no node: nothing happens
}

TEST_F(UIMenuTest, UnderABannerThePageShrinksIntoTheLowerPartAndComesBack) {
    UIMenu page = makePage();
    page.update(3);
    pf::RectTransform& wrapper = wrapperRect(page, "Title");
    const pf::RectTransform& title = *page.getObject("Title")->child(0)->getComponent<pf::RectTransform>();

    // Banner shown: the top half now covers 0.44 .. 0.88 of the panel height (from the bottom).
    UIMenu::scaleUIForBanner(page, 1);
    EXPECT_NEAR(wrapper.anchorMax().y, 0.88f, 1e-6f);
    EXPECT_EQ(wrapper.anchorMin(), pf::Vec2(0, 0));
    EXPECT_EQ(wrapper.anchorMax().x, 1);
    EXPECT_NEAR(title.screenRect().y, 0.44f * 600, 1e-3f);
    EXPECT_NEAR(title.screenRect().height, 0.44f * 600, 1e-3f);
    UIMenu::scaleUIForBanner(page, 1);  // already shrunk: unchanged
    EXPECT_NEAR(wrapper.anchorMax().y, 0.88f, 1e-6f);

    // Banner gone: back to the whole panel, once.
    UIMenu::scaleUIForBanner(page, 0);
    EXPECT_NEAR(wrapper.anchorMax().y, 1.0f, 1e-6f);
    EXPECT_EQ(wrapper.pivot(), pf::Vec2(0.5f, 0.5f));
    UIMenu::scaleUIForBanner(page, 0);
    EXPECT_NEAR(wrapper.anchorMax().y, 1.0f, 1e-6f);
    EXPECT_NEAR(title.screenRect().y, 300, 1e-3f);

    // A node placed some other way is left alone.
    wrapper.setPivot({0, 0});
    UIMenu::scaleUIForBanner(page, 1);
    EXPECT_NEAR(wrapper.anchorMax().y, 1.0f, 1e-6f);
}

TEST_F(UIMenuTest, TheTickFollowsTheSchedulersBanner) {
    fixture->addMan = std::make_unique<AddManager>(fixture.context());
    UIMenu page = makePage();
    page.update(3);  // opening tick: builds only
    fixture->addMan->bannerShown = 1;
    page.update(3);
    EXPECT_NEAR(wrapperRect(page, "Status").anchorMax().y, 0.88f, 1e-6f);
    fixture->addMan->bannerShown = 0;
    page.update(3);
    EXPECT_NEAR(wrapperRect(page, "Status").anchorMax().y, 1.0f, 1e-6f);
}

TEST(UIMenuLayout, HelpersSpreadButtonsBetweenTheMargins) {
    UIMenu page(1, nullptr, nullptr, nullptr);
    struct Row {
        const char* what;
        pf::Rect got;
        pf::Rect expected;
    };
    UIMenu spread = page;
    spread.lMargin = spread.rMargin = 0.19f;
    const std::vector<Row> rows = {
        // a row of three between margins of 0.19: first on the left margin, last on the right one
        {"hor 1/3", spread.getHorSpaced(1, 3), {0.19f, 0.01f, 0.2f, 0.1f}},
        {"hor 2/3", spread.getHorSpaced(2, 3), {0.4f, 0.01f, 0.2f, 0.1f}},
        {"hor 3/3", spread.getHorSpaced(3, 3), {0.61f, 0.01f, 0.2f, 0.1f}},
        // one button alone is centred
        {"hor 1/1", page.getHorSpaced(1, 1), {0.4f, 0.01f, 0.2f, 0.1f}},
        // an index below 1 counts as 1
        {"hor 0/3", spread.getHorSpaced(0, 3), {0.19f, 0.01f, 0.2f, 0.1f}},
        // a column of two from the top to the bottom margin, centred across
        {"ver 2/2", page.getVerSpaced(2, 2), {0.4f, 0.89f, 0.2f, 0.1f}},
        {"ver 1/1", page.getVerSpaced(1, 1), {0.4f, 0.45f, 0.2f, 0.1f}},
        // side columns: left, right, and button 2 one height and gap lower
        {"vrect 1 left", page.getVRect(1, 0), {0.01f, 0.01f, 0.14f, 0.07f}},
        {"vrect 0 left", page.getVRect(0, 0), {0.01f, 0.01f, 0.14f, 0.07f}},
        {"vrect 2 right", page.getVRect(2, 1), {0.85f, 0.085f, 0.14f, 0.07f}},
        {"vrect other", page.getVRect(1, 2), {0, 0.01f, 0.14f, 0.07f}},
        // bottom row: from the left, and from the right margin leftwards
        {"hrect 2 left", page.getHRect(2, 0), {0.13f, 0.94f, 0.1f, 0.05f}},
        {"hrect 1 right", page.getHRect(1, 1), {0.89f, 0.94f, 0.1f, 0.05f}},
        {"hrect 2 right", page.getHRect(2, 1), {0.77f, 0.94f, 0.1f, 0.05f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(row.got.x, row.expected.x, 1e-5f);
        EXPECT_NEAR(row.got.y, row.expected.y, 1e-5f);
        EXPECT_NEAR(row.got.width, row.expected.width, 1e-6f);
        EXPECT_NEAR(row.got.height, row.expected.height, 1e-6f);
    }
}

}  // namespace
}  // namespace rcsim::test
