/*
 * Runs a propeller component for a few frames in a headless scene and reads the results back from
 * its fields, its node's rotation and its renderer's colour. Each test builds a PropScene, may set
 * the trim or the model's rpm, then steps the engine; the component takes the engine speed from
 * the ModelContext on the parent node. The tables check presets, spin and fading against numbers
 * worked out by hand.
 */
#include "model/PropRender.h"

#include "core/Context.h"
#include "model/ModelContext.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace rcsim {
namespace {

constexpr float kFrame = 1.0f / 60;

/// A headless scene: a stock model's top node with its controller and a drawn propeller below it.
class PropScene {
public:
    explicit PropScene(int type, bool withModel = true) {
        engine.setHeadless(true);
        pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
        pf::Node& root = engine.createNode("Model");
        if (withModel) model = &root.addComponent<ModelContext>();
        propeller = &engine.createNode("prop", &root);
        propeller->addComponent<pf::MeshFilter>().setSharedMesh(std::make_shared<pf::Mesh>());
        renderer = &propeller->addComponent<pf::MeshRenderer>();
        renderer->setSharedMaterial(std::make_shared<pf::Material>(world.shaders().find("Standard"), "Prop"));
        // The starting alpha of 0.5 matches none of the idle alphas tested below, so a test can
        // tell an untouched material from a faded one.
        renderer->sharedMaterial()->setColor(pf::Material::kColor, pf::Color(0.2f, 0.4f, 0.6f, 0.5f));
        render = &propeller->addComponent<PropRender>();
        render->type = type;
    }

    float alpha() { return renderer->material()->getColor(pf::Material::kColor).a; }
    void frame() { engine.runFrame(kFrame); }

    pf::Engine engine;
    ModelContext* model = nullptr;
    pf::Node* propeller = nullptr;
    pf::MeshRenderer* renderer = nullptr;
    PropRender* render = nullptr;
};

TEST(PropRender, PresetsSetTheSpinAndTheFading) {
    struct Row {
        int type;
        float rotspd, trim, tr0, tr1, tr2;
    };
    const Row rows[] = {
        {0, 666, 0.2f, 0, 0, 1},  // the fields as they are
        {1, 666, 0.3f, 1, 0.4f, 0.1f}, {2, 666, 0.2f, 0, 0, 0}, {3, 21, 0.1f, 0, 0.1f, 0.2f}, {7, 666, 0.2f, 0, 0, 1},
    };
    for (const Row& row : rows) {
        PropScene scene(row.type);
        scene.frame();
        const PropRender& render = *scene.render;
        EXPECT_FLOAT_EQ(render.rotspd, row.rotspd) << row.type;
        EXPECT_FLOAT_EQ(render.trim, row.trim) << row.type;
        EXPECT_FLOAT_EQ(render.tr0, row.tr0) << row.type;
        EXPECT_FLOAT_EQ(render.tr1, row.tr1) << row.type;
        EXPECT_FLOAT_EQ(render.tr2, row.tr2) << row.type;
    }
}

TEST(PropRender, AnIdleEngineStandsStillWithTheIdleLook) {
    struct Row {
        int type;
        float alpha;
    };
    // The idle alpha is the preset's tr0: 1 for type 1 and 0 for type 3, while type 0 keeps its
    // field value of 0.
    for (const Row& row : {Row{1, 1}, Row{3, 0}, Row{0, 0}}) {
        PropScene scene(row.type);
        for (int i = 0; i < 5; ++i) scene.frame();
        EXPECT_FLOAT_EQ(scene.alpha(), row.alpha) << row.type;
        EXPECT_NEAR(pf::Quat::angle(scene.propeller->localRotation(), pf::Quat::identity()), 0, 1e-5f);
        const pf::Color color = scene.renderer->material()->getColor(pf::Material::kColor);
        EXPECT_FLOAT_EQ(color.g, 0.4f) << "only the alpha changes";
    }
}

TEST(PropRender, WithoutTheStockControllerNothingChanges) {
    PropScene scene(1, false);
    scene.frame();
    EXPECT_FLOAT_EQ(scene.alpha(), 0.5f);
}

TEST(PropRender, TheTrimIsHeldBelowFullSpeed) {
    // Type 0 leaves the fields alone, so the trim set here is the value that gets clamped. The
    // second assignment shows that the clamp also runs on later frames.
    PropScene scene(0);
    scene.render->trim = 1.5f;
    scene.frame();
    EXPECT_FLOAT_EQ(scene.render->trim, PropRender::kMaxTrim);
    scene.render->trim = -1;
    scene.frame();
    EXPECT_FLOAT_EQ(scene.render->trim, 0);
}

TEST(PropRender, TheEngineSpeedSpinsAndFades) {
    struct Row {
        float rpm, alpha;
    };
    // Type 1 keeps the alpha at tr0 = 1 up to and including the trim of 0.3, drops to tr1 = 0.4
    // just above it, then runs evenly to tr2 = 0.1 at full speed. Halfway, at 0.65, it is (0.4 +
    // 0.1) / 2 = 0.25.
    const Row rows[] = {{0.3f, 1}, {0.3001f, 0.4f}, {0.65f, 0.25f}, {1, 0.1f}};
    for (const Row& row : rows) {
        PropScene scene(1);
        scene.model->rpm = row.rpm;
        scene.frame();
        EXPECT_NEAR(scene.alpha(), row.alpha, 1e-3f) << row.rpm;
        // The 666 is in radians per second at rpm 1, so a full-speed frame turns 666 / 60 = 11.1
        // rad, about 636 degrees. Only orientations are compared, so whole turns drop out.
        const float degrees = row.rpm * 666 * kFrame * 180 / 3.14159265f;
        const pf::Quat expected = pf::Quat::angleAxis(-degrees, pf::Vec3::up());
        EXPECT_NEAR(pf::Quat::angle(scene.propeller->localRotation(), expected), 0, 0.01f) << row.rpm;
    }
}

}  // namespace
}  // namespace rcsim
