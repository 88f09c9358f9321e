// The aero step allocates nothing: every physical part of a plane with 10 lifting surfaces, a propeller and
// a drag sphere, and of a helicopter with a main and a tail rotor, built through the model assembly, over
// 1,000 fixed steps in a gusty wind with the sticks moving. Its own executable: operator new is replaced for
// the whole binary.

#include "aero/PhysicsProp.h"
#include "model/ModelControl.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "support/AeroModels.h"

#include "support/AllocationCounter.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace rcsim {
namespace {

using test::allocationCount;
using test::countingAllocations;

std::filesystem::path resourcesDir() {
    return test::sourceRoot() / "resources";
}

struct Case {
    const char* what;
    test::AeroModel (*spec)();
    std::size_t parts;  ///< physical parts the assembly makes
    pf::Vec3 velocity;  ///< m/s at the start
};

TEST(AeroStep, ThePhysicalPartsOfAPlaneAndAHelicopterAllocateNothing) {
    const Case cases[] = {
        {"plane", &test::tenSurfacePlane, 12, {0, 0, 15}},
        {"helicopter", &test::helicopter, 2, {2, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Engine engine;
        engine.setHeadless(true);
        engine.addModule<pf::PhysicsWorld>();
        Controller& hub = test::inputHub(engine);
        test::MarkedAeroModel marked(engine, c.spec(), {0, 60, 0}, hub);
        ModelControl* model = marked.model;
        ASSERT_NE(model, nullptr);
        model->wind = test::shippedWind(resourcesDir(), "GustyDay4");
        ASSERT_NE(model->wind->ws, nullptr);
        const std::vector<PhysicsPart*> parts = test::physicalParts(*model);
        ASSERT_EQ(parts.size(), c.parts);

        const float dt = engine.time().fixedDeltaTime();
        engine.runFrame(dt);  // start-up and a first step
        pf::RigidBody* body = model->body.get();
        ASSERT_NE(body, nullptr);
        body->setVelocity(c.velocity);
        hub.setAxis(3, 0.6f);  // throttle up, so the drives turn
        for (int i = 0; i < 50; ++i) engine.runFrame(dt);

        // Counting is on from just before the first physical part's step to just after the last one's; the
        // propellers and rotors show they stepped inside that window (each takes the step's length then).
        std::vector<PhysicsProp*> props;
        for (PhysicsPart* part : parts)
            if (auto* prop = dynamic_cast<PhysicsProp*>(part)) props.push_back(prop);
        ASSERT_FALSE(props.empty());
        int counted = 0;
        std::size_t steppedInside = 0;
        marked.beforeAero->reached = [&counted, &props] {
            ++counted;
            for (PhysicsProp* prop : props) prop->fdt = 0;
            countingAllocations = true;
        };
        marked.afterAero->reached = [&steppedInside, &props, dt] {
            countingAllocations = false;
            for (const PhysicsProp* prop : props)
                if (prop->fdt == dt) ++steppedInside;
        };
        constexpr int kSteeringSticks[] = {1, 2, 4};  // the throttle stays up
        allocationCount = 0;
        for (int i = 0; i < 1000; ++i) {
            hub.setAxis(kSteeringSticks[i % 3], 0.5f * std::sin(static_cast<float>(i) * 0.02f));
            engine.runFrame(dt);
            model->wind->calcWind(dt);
        }
        marked.beforeAero->reached = nullptr;
        marked.afterAero->reached = nullptr;
        EXPECT_EQ(counted, 1000);
        EXPECT_EQ(steppedInside, 1000 * props.size());
        EXPECT_EQ(allocationCount.load(), 0);

        // The steps did work: the drive turned the propellers and rotors and the body stayed finite.
        float fastest = 0;
        for (const PhysicsProp* prop : props) fastest = std::max(fastest, prop->propRPM);
        EXPECT_GT(fastest, 100.0f) << "rpm of the fastest propeller or rotor";
        EXPECT_TRUE(std::isfinite(body->velocity().x + body->velocity().y + body->velocity().z));
    }
}

}  // namespace
}  // namespace rcsim
