/*
 * Drives the script through engine frames and checks that it switches its node's water effect when
 * the context's active water id starts or stops matching its own id. The fixture holds one engine
 * and one context; water() adds a node with an effect and a script. Each test sets the active id,
 * runs a frame, then reads the effect, the script's state or the log.
 */
#include "contact/EnableWaterScript.h"

#include "core/Context.h"

#include "platform/io/Log.h"
#include "platform/render/WaterEffect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

namespace rcsim {
namespace {

class EnableWaterScriptTest : public ::testing::Test {
protected:
    EnableWaterScriptTest() : context(engine.createNode("Context").addComponent<Context>()) {
        engine.setHeadless(true);
    }
    // The flag is static and outlives the fixture, so without this reset one test's debug logging
    // would carry over into the next.
    ~EnableWaterScriptTest() override { Context::debugFlag = false; }

    // A water node whose effect starts on or off, with the script for water id.
    EnableWaterScript& water(int id, bool effectOn) {
        pf::Node& node = engine.createNode("Water");
        node.addComponent<pf::WaterEffect>().setEnabled(effectOn);
        auto& script = node.addComponent<EnableWaterScript>();
        script.myWaterId = id;
        return script;
    }
    void frame() { engine.runFrame(0.02f); }

    // Must stay declared before context, whose initializer already creates a node in this engine.
    pf::Engine engine;
    Context& context;
};

TEST_F(EnableWaterScriptTest, EffectFollowsTheActiveWaterId) {
    struct Row {
        int myId;
        bool startsOn;
        int activeId;
        bool on;
        const char* why;
    };
    const Row rows[] = {
        {1, false, 1, true, "matching id switches the water on"},
        {1, true, 0, false, "another active id switches it off"},
        {1, true, 1, true, "already on and matching: left on"},
        {2, false, 1, false, "already off and not matching: left off"},
    };
    // Waters of earlier rows stay in the engine and run in later frames too, so each row checks
    // only its own script.
    for (const Row& row : rows) {
        EnableWaterScript& script = water(row.myId, row.startsOn);
        context.setActiveWaterId(row.activeId);
        frame();
        EXPECT_EQ(script.wt->enabled(), row.on) << row.why;
        EXPECT_EQ(script.state, row.on) << row.why;
    }
}

TEST_F(EnableWaterScriptTest, SwitchesOnceWhileTheIdsStayEqualAndLogsWithDebug) {
    Context::debugFlag = true;
    EnableWaterScript& script = water(1, false);
    context.setActiveWaterId(1);
    pf::LogCapture log;
    frame();
    ASSERT_TRUE(script.wt->enabled());
    EXPECT_EQ(log.count("Water id 1 enabled"), 1);

    // Turned off behind its back: the script switched already and does not switch again.
    script.wt->setEnabled(false);
    // The ids still match and the script's state is still true, so there is no change for it to
    // act on.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(script.wt->enabled());
    EXPECT_EQ(log.count("Water id 1 enabled"), 1);

    context.setActiveWaterId(0);
    // The effect is already off, yet the message is expected, because the script goes by its own
    // state and not by the effect's flag.
    frame();
    EXPECT_EQ(log.count("Water id 1 disabled"), 1);
    EXPECT_FALSE(script.state);
}

TEST_F(EnableWaterScriptTest, WithoutAnEffectNothingHappens) {
    pf::Node& node = engine.createNode("Dry");
    auto& script = node.addComponent<EnableWaterScript>();
    script.myWaterId = 1;
    context.setActiveWaterId(1);
    frame();
    EXPECT_FALSE(script.state);
    EXPECT_FALSE(script.wt);
}

}  // namespace
}  // namespace rcsim
