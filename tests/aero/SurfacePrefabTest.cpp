// The older mesh lift surfaces as scene content: a stock-model prefab carrying one is read with the settings
// its data gives, builds, and its surface pushes the body when the model flies.

#include "aero/Surface.h"
#include "aero/Surface1.h"
#include "aero/WaterSurface.h"
#include "core/CoreComponents.h"
#include "model/ModelContext.h"
#include "platform/io/Log.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace rcsim {
namespace {

using pf::Vec3;

/// A 2 m by 0.5 m plate (1 m²) in the x-z plane, centred on its node.
constexpr const char* kPlateObj = "v -1 0 -0.25\nv 1 0 -0.25\nv 1 0 0.25\nv -1 0 0.25\nf 1 2 3 4\n";

/// A stock model: a weightless-by-gravity body of 1 kg with its centre of mass at the origin, and a child
/// "Wing" at that origin carrying the plate and the surface type with the given settings.
std::string stockModel(const std::string& type, const std::string& fields) {
    return R"({"name": "StockPlane",
  "components": [{"type": "RigidBody", "fields": {"mass": 1, "useGravity": false, "drag": 0, "angularDrag": 0,
                  "centerOfMass": [0, 0, 0], "inertiaTensor": [1000, 1000, 1000]}}],
  "children": [{"name": "Wing", "mesh": "models/plate",
                "components": [{"type": ")" +
           type + R"(", "fields": {)" + fields + R"(}}]}]})";
}

struct Row {
    const char* type;
    const char* fields;
    float waterLevel;  ///< m, the stock model's water level
    float area;        ///< m², the measured 1 m² times wingSizeCoef
    float liftScale;   ///< what the settings and the water make of the 1 m² plate's lift
    float dragScale;   ///< and of its drag, relative to the plain plate's
};

TEST(SurfacePrefab, APrefabCarryingAnOlderSurfaceBuildsWithItsSettingsAndSteps) {
    const Row rows[] = {
        // The plain surface with twice the lift: drag unchanged.
        {"Surface", R"("liftCoef": 2)", -100, 1, 2, 1},
        // Three times the measured area scales both; the wash of a propeller that is not there adds nothing.
        {"Surface1", R"("liftCoef": 2, "wingSizeCoef": 3, "washCoef": 0.5, "propObjectName": "NoProp")", -100, 3, 6, 3},
        // Under the model's water level the water surface works by the model's water coefficient (20).
        {"WaterSurface", R"("dragCoef": 2, "inducedDragCoef": 0)", 100, 1, 20, 20 * 2 * 0.02f / (0.02f + 0.04f)},
        // Above it, as in air.
        {"WaterSurface", R"("dragCoef": 2, "inducedDragCoef": 0)", -100, 1, 1, 2 * 0.02f / (0.02f + 0.04f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.fields + " water level " + std::to_string(row.waterLevel));
        test::TempDir dir;
        dir.write("root/models/plate.obj", kPlateObj);
        dir.write("root/StockPlane.prefab", stockModel(row.type, row.fields));
        pf::test::SimTestContext sim;
        sim.engine.addModule<pf::RenderWorld>();
        auto& resources = sim.engine.addModule<pf::Resources>(dir / "root");
        pf::registerPlatformComponents(resources.components());
        pf::registerPhysicsComponents(resources.components());
        registerCoreComponents(resources.components());
        pf::LogCapture log;

        const std::shared_ptr<pf::Prefab> prefab = resources.load<pf::Prefab>("StockPlane");
        ASSERT_NE(prefab, nullptr);
        EXPECT_EQ(log.count("[warning]") + log.count("[error]"), 0) << "every type and field is known";
        pf::Node& root = prefab->instantiate(sim.engine);
        pf::Node* wing = root.find("Wing");
        ASSERT_NE(wing, nullptr);
        auto* surface = wing->getComponent<Surface>();
        ASSERT_NE(surface, nullptr);
        auto* body = root.getComponent<pf::RigidBody>();
        ASSERT_NE(body, nullptr);

        // The stock controller is the model's own code, not content: it joins before the first step.
        ModelContext& model = root.addComponent<ModelContext>();
        model.body = body->handle<pf::RigidBody>();
        model.waterLevel = row.waterLevel;

        // Forward at 10 m/s with the air meeting the plate from below at 10 degrees: cL 0.8, cD 0.02.
        const float s10 = std::sin(10 * 0.017453292f);
        const float c10 = std::cos(10 * 0.017453292f);
        body->setVelocity(Vec3{0, -s10, c10} * 10.0f);
        sim.step();  // start-up measures the mesh; the first step only records the centre
        EXPECT_FLOAT_EQ(surface->wingSize, row.area);
        const Vec3 before = body->velocity();
        sim.step();
        const Vec3 force = (body->velocity() - before) * body->mass() / sim.dt();

        const float lift = 0.8f * 0.3f * 100 * row.liftScale;
        const float drag = (0.02f * 0.3f + 0.3f * 0.04f) * 100 * row.dragScale;
        EXPECT_NEAR(surface->lift, lift, 1e-3f * lift);
        EXPECT_NEAR(surface->drag, drag, 1e-3f * drag + 1e-4f);
        // Lift across the flow towards up, drag along the flow (against the motion).
        const Vec3 expected = Vec3{0, c10, s10} * lift + Vec3{0, s10, -c10} * drag;
        EXPECT_NEAR(force.x, expected.x, 0.02f + 2e-3f * lift);
        EXPECT_NEAR(force.y, expected.y, 0.02f + 2e-3f * lift);
        EXPECT_NEAR(force.z, expected.z, 0.02f + 2e-3f * lift);
    }
}

TEST(SurfacePrefab, EveryOlderSurfaceIsRegisteredWithItsSettings) {
    pf::test::SimTestContext sim;
    auto& resources = sim.engine.addModule<pf::Resources>(".");
    registerCoreComponents(resources.components());
    const char* const common[] = {"liftCoef", "dragCoef", "inducedDragCoef"};
    const char* const wash[] = {"propObjectName", "washCoef", "wingSizeCoef"};
    for (const char* name : {"Surface", "Surface1", "WaterSurface"}) {
        SCOPED_TRACE(name);
        const pf::ComponentType* type = resources.components().find(name);
        ASSERT_NE(type, nullptr);
        for (const char* field : common) EXPECT_NE(type->findField(field), nullptr) << field;
        const bool washes = std::string(name) != "Surface";
        for (const char* field : wash) EXPECT_EQ(type->findField(field) != nullptr, washes) << field;
    }
}

}  // namespace
}  // namespace rcsim
