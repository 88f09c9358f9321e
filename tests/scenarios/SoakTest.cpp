// Soak runs of the shipped models made of files on the shipped fields: ten minutes of random sticks and
// switches (a fixed seed; a model that changes its form also has its mode buttons pressed), the model reset
// the way a fresh play screen places it after every crash, every body state finite after every step, and
// the heap flat once the first minute is over.
//
// Memory is the allocator's count of live heap bytes, not the resident size: the sanitizer build keeps
// freed blocks in its quarantine and maps shadow memory, both of which the resident size counts and which
// grow without any leak; the live count (the sanitizer allocator's own, glibc's mallinfo2 elsewhere) moves
// only with what the simulator still holds. In the sanitizer build the ten minutes take 12 to 40 s a model.

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "scenarios/ShippedScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace rcsim::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
std::size_t liveHeapBytes() {
    return __sanitizer_get_current_allocated_bytes();
}
#else
std::size_t liveHeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

constexpr int kMinutes = 10;            ///< simulated
constexpr float kStickHold = 0.5f;      ///< s, each random stick setting is held this long
constexpr float kSwitchChance = 0.1f;   ///< chance per stick setting that a switch flips
constexpr float kCrashWait = 2;         ///< s after a crash before the reset, as the crash page comes up
constexpr float kFarAway = 400;         ///< m from the start: flown out of sight, placed again
constexpr long kResetEveryMinutes = 2;  ///< a model that never crashes is placed again this often
/// Bytes the live heap may grow from minute 1 to the end: far less than a model left behind at each reset.
constexpr std::size_t kHeapGrowth = 1 << 20;

struct SoakCase {
    const char* model;  ///< folder below resources/models
    const char* field;  ///< product id of a shipped field
};

/// Every shipped model made of files; a new one is one more row.
const SoakCase kModels[] = {
    {"Quadcopter", "airfield1"}, {"Helicopter", "airfield1"}, {"Trainer", "airfield1"},
    {"Car", "carfield1"},        {"Boat", "harbour1"},        {"Convertible", "airfield1"},
};

/// Presses the mode button index (0 helicopter, 1 plane, 2 boat, 3 car, 4 drone) as the play screen's mode
/// buttons do: a mode the model has not is refused, an idle mode is requested (the others dropped), a
/// requested or running one is switched off.
void pressModeButton(ModelControl& model, Context& context, int index) {
    if ((model.modelTransCapab & (1 << index)) == 0) return;
    const std::array<float*, 5> switches = {&model.transHeliSwitch, &model.transPlaneSwitch, &model.transBoatSwitch,
                                            &model.transCarSwitch, &model.transDroneSwitch};
    float& own = *switches[static_cast<std::size_t>(index)];
    if (own != 0) {
        own = 0;
        return;
    }
    for (float* other : switches) *other = 0;
    own = 2;
    if (index > 1) return;
    context.throttleHold = 0;
    context.idleUp = static_cast<float>(index);  // the plane flies on idle-up
}

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const pf::Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// The first body in the scene whose pose or speed is not finite, by its node's name; empty when all are.
std::string firstBodyNotFinite(pf::Engine& engine) {
    for (pf::Node* root : engine.roots())
        for (pf::RigidBody* body : root->getComponentsInChildren<pf::RigidBody>(true)) {
            const pf::Node& node = body->node();
            if (!finite(node.position()) || !finite(node.rotation()) || !finite(body->velocity()) ||
                !finite(body->angularVelocity()))
                return node.name();
        }
    return {};
}

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, RandomSticksAndSwitchesKeepEveryBodyFiniteAndTheHeapFlat) {
    ShippedScene scene(GetParam().field, GetParam().model);
    ASSERT_TRUE(scene.ready());
    const pf::Vec3 start = scene.position();
    std::mt19937 random(20261228);
    std::uniform_real_distribution<float> stick(-1, 1);
    std::uniform_real_distribution<float> chance(0, 1);
    std::uniform_int_distribution<int> mode(0, 4);

    const long stepsPerHold = std::lround(kStickHold / scene.dt());
    const long stepsPerMinute = std::lround(60 / scene.dt());
    const long crashWaitSteps = std::lround(kCrashWait / scene.dt());
    long crashedSteps = 0;
    int resets = 0;
    int formChanges = 0;  ///< steps in which the model's mode state changed
    std::size_t heapAfterFirstMinute = 0;
    for (long step = 0; step < kMinutes * stepsPerMinute; ++step) {
        if (step % stepsPerHold == 0) {
            scene.setSticks({stick(random), stick(random), stick(random), stick(random)});
            if (chance(random) < kSwitchChance) scene.ctx().throttleHold = 1 - scene.ctx().throttleHold;
            if (chance(random) < kSwitchChance) scene.ctx().idleUp = 1 - scene.ctx().idleUp;
            if (scene.model().modelTransCapab > 0 && chance(random) < kSwitchChance)
                pressModeButton(scene.model(), scene.ctx(), mode(random));
        }
        const int formBefore = scene.model().modelTransState;
        scene.run(scene.dt());
        if (scene.model().modelTransState != formBefore) ++formChanges;
        const std::string notFinite = firstBodyNotFinite(scene.engine());
        ASSERT_TRUE(notFinite.empty()) << notFinite << " at step " << step << " after " << resets << " resets";

        crashedSteps = scene.crashed() ? crashedSteps + 1 : 0;
        const pf::Vec3 offset(scene.position() - start);
        // A model the random sticks never crash is placed again now and then, so that every model goes
        // through the reset path as often as the soak needs to see the heap stay flat.
        const bool placeAgain = (step + 1) % (kResetEveryMinutes * stepsPerMinute) == 0;
        if (crashedSteps > crashWaitSteps || offset.magnitude() > kFarAway || placeAgain) {
            scene.reset();
            ASSERT_TRUE(scene.ready());
            crashedSteps = 0;
            ++resets;
        }
        if (step + 1 == stepsPerMinute) heapAfterFirstMinute = liveHeapBytes();
    }
    const std::size_t heapAtEnd = liveHeapBytes();
    if (scene.model().modelTransCapab > 0) {
        EXPECT_GT(formChanges, 0) << "the mode buttons changed its form";
    }
    EXPECT_GE(resets, kMinutes / kResetEveryMinutes) << "the model was placed again after crashes and now and then";
    EXPECT_LT(heapAtEnd, heapAfterFirstMinute + kHeapGrowth)
        << "live heap after minute 1: " << heapAfterFirstMinute << " bytes, after minute " << kMinutes << ": "
        << heapAtEnd << " bytes, " << resets << " resets";
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, Soak, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace rcsim::test
