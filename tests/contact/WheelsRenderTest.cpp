/*
 * Checks how a visible wheel follows its raycast wheel from frame to frame: its pivot moves to the
 * height of the suspension, while the wheel itself takes the steering angle and spins. WheelScene
 * builds the chain this needs, from the context with its item and input hub to the car's wheel
 * table, and frame() advances it. A test sets the raycast wheel's state, runs frames and reads the
 * pivot and the WheelsRender fields. The link is by name: the component on LFWheel looks for
 * LFWheelCol in the table.
 */
#include "contact/WheelsRender.h"

#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;

constexpr float kRadius = 0.1f;  ///< m, the table wheel's radius
constexpr float kTravel = 0.2f;  ///< m, its suspension travel
constexpr float kPivotY = -0.05f;
constexpr float kFrame = 0.02f;  ///< s

// A stock car root at height y over the ground with its controller, the wheel "LFWheelCol" (a raycast wheel
// that stands still: it has no body to push), and the visible wheel "LFWheel" with its WheelsRender below
// its pivot; the current catalogue item has the given lines.
class WheelScene {
public:
    explicit WheelScene(float y, const std::vector<std::string>& lines = {}, bool inTable = true, bool withHub = true) {
        sim.createGround();
        context = &sim.engine.createNode("Context").addComponent<Context>();
        auto item = std::make_shared<GameItem>();
        item->paramLines = lines;
        // The lines have to be in the item before loadParams runs, as it works from them.
        item->loadParams();
        context->modelItems.push_back(item);
        context->curModel = 0;
        if (withHub) {
            Controller& hub = sim.engine.createNode("Controller2").addComponent<Controller>();
            hub.cd = std::make_shared<ControlerData>();
            context->ctl = hub.handle<Controller>();
        }
        pf::Node& root = sim.engine.createNode("Car");
        root.setPosition({0, y, 0});
        root.addComponent<pf::RigidBody>().setKinematic(true);
        model = &root.addComponent<ModelContext>();
        pf::Node& col = sim.engine.createNode("LFWheelCol", &root);
        wheel = &col.addComponent<UniversalWheel>();
        wheel->radius = kRadius;
        wheel->suspensionTravel = kTravel;
        if (inTable) model->wheels["LFWheelCol"] = wheel->handle<UniversalWheel>();
        pivot = &sim.engine.createNode("LFWheelPivot", &root);
        // The sideways offsets differ from the collider node's, which are zero, so a pivot that
        // copied x or z from it would be noticed.
        pivot->setLocalPosition({0.2f, kPivotY, 0.1f});
        render = &sim.engine.createNode("LFWheel", pivot).addComponent<WheelsRender>();
    }
    void frame() { sim.engine.runFrame(kFrame); }

    pf::test::SimTestContext sim;
    Context* context = nullptr;
    ModelContext* model = nullptr;
    UniversalWheel* wheel = nullptr;
    pf::Node* pivot = nullptr;
    WheelsRender* render = nullptr;
};

TEST(WheelsRender, ThePivotDropsToTheGroundOrHangsAtFullTravel) {
    struct Row {
        const char* what;
        float carY;  ///< m
        std::vector<std::string> lines;
        bool contact;
        float pivotY;  ///< m, expected local height of the pivot
    };
    // Travel plus radius is 0.3 m, so ground 0.25 m below is within reach and ground 1 m below is
    // not. The expected heights are -0.05 - 0.15 = -0.2, then -0.18 with the item's 0.02, and
    // -0.05 - 0.2 = -0.25 in the air.
    const Row rows[] = {
        // The ray meets the ground 0.25 m below: the wheel centre sits a radius above it.
        {"on the ground", 0.25f, {}, true, kPivotY - (0.25f - kRadius)},
        {"the item's adjCoef raises it", 0.25f, {"LFWheel.adjCoef 0.02"}, true, kPivotY - (0.25f - kRadius) + 0.02f},
        {"in the air: full travel", 1.0f, {}, false, kPivotY - kTravel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WheelScene scene(row.carY, row.lines);
        const WheelsRender* render = scene.render;
        const pf::Node* pivot = scene.pivot;
        // The second frame shows that the drop is measured from the stored start and not from the
        // pivot's current height, which would take it down twice, to -0.35 in the first row.
        scene.frame();
        scene.frame();
        EXPECT_EQ(render->colname, "LFWheelCol");
        EXPECT_EQ(render->col.get(), scene.wheel);
        EXPECT_EQ(render->floorcontact, row.contact);
        EXPECT_NEAR(pivot->localPosition().y, row.pivotY, 1e-4f);
        EXPECT_NEAR(pivot->localPosition().x, 0.2f, 1e-6f) << "only the height follows";
        EXPECT_NEAR(pivot->localPosition().z, 0.1f, 1e-6f);
        EXPECT_NEAR(render->startPos.y, kPivotY, 1e-6f) << "taken at the first frame, not moved after";
    }
}

TEST(WheelsRender, TheWheelTurnsWithTheSteeringAndSpinsWithTheRpm) {
    WheelScene scene(0.25f, {"LFWheel.rotCoef 2"});
    UniversalWheel* wheel = scene.wheel;
    const WheelsRender* render = scene.render;
    // Steering reaches the visible wheel through the collider node's rotation, so the test turns
    // that node.
    wheel->node().setLocalRotation(pf::Quat::euler(0, 25, 0));
    wheel->realRPM = 60;  // one turn a second, doubled by rotCoef
    scene.frame();
    EXPECT_FLOAT_EQ(render->rotCoef, 2);
    // One rpm is 6 degrees a second, so this frame turns the wheel by 0.02 x 60 x 2 x 6 = 14.4
    // degrees.
    EXPECT_NEAR(render->wrot, kFrame * 60 * 2 * 6, 1e-3f);
    EXPECT_LT(pf::Quat::angle(render->node().localRotation(), pf::Quat::euler(0, 25, render->wrot)), 0.05f);

    // Each frame turns it by 5000 x 6 x 2 x 0.02 = 1200 degrees, more than three turns, so adding
    // 360 once would not bring the angle back into range.
    wheel->realRPM = -5000;  // backwards, fast: the angle stays within one turn
    for (int f = 0; f < 200; ++f) {
        scene.frame();
        ASSERT_GE(render->wrot, 0.0f);
        ASSERT_LT(render->wrot, 360.0f);
    }
}

TEST(WheelsRender, WithoutItsWheelOrAHubItStaysIdle) {
    struct Row {
        const char* what;
        bool inTable;
        bool withHub;
    };
    const Row rows[] = {
        {"the table has no wheel of its name", false, true},
        {"no input hub", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WheelScene scene(0.25f, {}, row.inTable, row.withHub);
        const WheelsRender* render = scene.render;
        // At this speed a working component would turn 72 degrees a frame, so an angle of exactly
        // 0 means the spin was never applied.
        scene.wheel->realRPM = 600;
        for (int f = 0; f < 3; ++f) scene.frame();
        EXPECT_EQ(render->i, 3) << "the frames are counted";
        EXPECT_NEAR(scene.pivot->localPosition().y, kPivotY, 1e-6f);
        EXPECT_EQ(render->wrot, 0.0f);
        // The start position is still unset, so the component gave up before it took the pivot's
        // height.
        EXPECT_EQ(render->startPos.x, WheelsRender::kNotTaken);
    }
}

}  // namespace
}  // namespace rcsim
