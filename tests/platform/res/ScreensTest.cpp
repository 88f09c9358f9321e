/*
 * Drives scene files through the screen module and checks what the engine holds before and after
 * the frame that applies a request. The fixture writes the scene files into the test's resources;
 * load() answers at once whether it takes a request, and the following runFrame() replaces the
 * node trees or, when the scene cannot be built, leaves the old ones and logs why. Handles taken
 * before a switch show which nodes outlived it.
 */
#include "ResourcesFixture.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/Screens.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rcsim::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ScreensTest : public ResourcesFixture {
protected:
    ScreensTest() : screens(engine.addModule<pf::Screens>(*resources)) {
        write("screens/1.scene", R"({"name": "Menu", "roots": [{"name": "Menu Root", "children": [{"name": "Button"}]},
                                                                {"name": "Menu Camera",
                                                                 "components": [{"type": "Camera"}]}]})");
        write("screens/2.scene", R"({"name": "Play", "roots": [{"name": "Field"}]})");
        write("screens/3.scene", R"({"name": "Broken", "roots": [)");
    }

    /// Loads screen n and runs the frame that applies it.
    void switchTo(int screen) {
        // A failed ASSERT returns from this helper alone, so the calling test would go on with the
        // old screen.
        ASSERT_TRUE(screens.load(screen));
        engine.runFrame(kFrame);
        ASSERT_EQ(screens.current(), screen);
    }

    pf::Screens& screens;
};

TEST_F(ScreensTest, LoadTakesEffectAtTheEndOfTheFrame) {
    EXPECT_EQ(screens.current(), pf::Screens::kNoScreen);
    switchTo(1);
    const pf::Handle<pf::Node> menu = engine.find("Menu Root")->handle();
    ASSERT_NE(engine.find("Button"), nullptr);
    ASSERT_NE(engine.find("Menu Camera")->getComponent<pf::Camera>(), nullptr);

    ASSERT_TRUE(screens.load(2));
    EXPECT_EQ(screens.current(), 1);  // nothing changes before the frame ends
    EXPECT_TRUE(menu);
    EXPECT_EQ(engine.find("Field"), nullptr);

    engine.runFrame(kFrame);
    EXPECT_EQ(screens.current(), 2);
    EXPECT_FALSE(menu);  // the old screen's roots are gone
    EXPECT_EQ(engine.find("Button"), nullptr);
    EXPECT_NE(engine.find("Field"), nullptr);
    // Screen 1 had two roots, so a count of one shows that the camera's root went as well as the
    // menu's.
    EXPECT_EQ(engine.roots().size(), 1u);
}

TEST_F(ScreensTest, KeptTreesSurviveScreenChanges) {
    switchTo(1);
    pf::Node& music = engine.createNode("Music");
    pf::Node& player = engine.createNode("Player", &music);
    ASSERT_TRUE(pf::Screens::keepAlive(player));  // a child keeps its whole tree
    const pf::Handle<pf::Node> musicHandle = music.handle();
    const pf::Handle<pf::Node> playerHandle = player.handle();

    switchTo(2);
    // Screen 1 is built a second time here; one Menu Root afterwards means its first copy was not
    // kept along with the music.
    switchTo(1);
    EXPECT_TRUE(musicHandle);
    EXPECT_TRUE(playerHandle);
    EXPECT_EQ(playerHandle->parent(), musicHandle.get());
    EXPECT_EQ(engine.findAll("Menu Root").size(), 1u);
}

TEST_F(ScreensTest, AScreenThatCannotBeLoadedKeepsTheCurrentOne) {
    switchTo(1);
    const pf::Handle<pf::Node> menu = engine.find("Menu Root")->handle();
    struct Row {
        const char* comment;
        int screen;
        bool accepted;  ///< load() takes the request (the file exists)
        const char* logged;
    };
    const std::vector<Row> rows{
        {"no scene file", 7, false, "there is no screen 7"},
        {"negative number", -1, false, "there is no screen -1"},
        {"malformed scene file", 3, true, "malformed JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.comment);
        log.clear();
        EXPECT_EQ(screens.load(row.screen), row.accepted);
        // The malformed file passes load() because it exists; the parse error appears in this
        // frame, so the log is read after it. The cleared log keeps an earlier row's message from
        // matching.
        engine.runFrame(kFrame);
        EXPECT_TRUE(log.contains(row.logged));
        EXPECT_EQ(screens.current(), 1);
        EXPECT_TRUE(menu);
    }
}

TEST_F(ScreensTest, TheLastRequestOfAFrameWins) {
    ASSERT_TRUE(screens.load(1));
    ASSERT_TRUE(screens.load(2));
    engine.runFrame(kFrame);
    EXPECT_EQ(screens.current(), 2);
    EXPECT_EQ(engine.find("Menu Root"), nullptr);
}

TEST_F(ScreensTest, ASceneWithABadRootIsRefusedWhole) {
    switchTo(1);
    std::string deep = R"({"name": "Deep"})";
    // Each pass wraps the object in one more parent, so after 64 passes Deep lies 64 levels below
    // its root. The first root is well formed, and the test expects it to be dropped along with
    // the second, which the log names by its zero-based index.
    for (int i = 0; i < 64; ++i) deep = R"({"children": [)" + deep + "]}";
    write("screens/4.scene", R"({"roots": [{"name": "Fine"}, )" + deep + "]}");
    ASSERT_TRUE(screens.load(4));
    engine.runFrame(kFrame);
    EXPECT_EQ(screens.current(), 1);
    EXPECT_EQ(engine.find("Fine"), nullptr);
    EXPECT_TRUE(log.contains("\"/roots/1"));
}

/// Looks up, when it is created, the node a screen names as its input hub.
class HubFinder : public pf::Cloneable<HubFinder> {
public:
    pf::Node* hubSeenByAwake = nullptr;
    void awake() override { hubSeenByAwake = engine().find("Controller2"); }
};

TEST_F(ScreensTest, AwakeOfEveryRootRunsOnceTheWholeScreenIsBuilt) {
    // The scene names the type by this string, so it is registered before the screen is loaded.
    resources->components().add<HubFinder>("HubFinder");
    // The finder's root comes first; the hub it looks for sits in the last root.
    write("screens/4.scene", R"({"name": "Play", "roots": [
        {"name": "Context", "components": [{"type": "HubFinder"}]},
        {"name": "Field"},
        {"name": "Controls", "children": [{"name": "Controller2"}]}
    ]})");
    switchTo(4);
    const auto* finder = engine.find("Context")->getComponent<HubFinder>();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->hubSeenByAwake, engine.find("Controller2"));
    // Two null pointers would also compare equal above; this rules that case out.
    EXPECT_NE(finder->hubSeenByAwake, nullptr);
}

}  // namespace
}  // namespace rcsim::test
