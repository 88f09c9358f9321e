// Cost of one fixed step (0.01 s) of a model-like body through the engine layer,
// next to a bare Bullet world with the same shapes and the same work, stepped
// directly. The scene: one body made of 20 convex parts (on child nodes) resting
// on a static triangle-mesh ground; per step 4 ray casts, 20 forces at points and
// the mass properties set again (unchanged, as a model sets them every step).
// Report: time per step of each and, in a summary at the end, each one's
// real-time factor (simulated seconds per wall-clock second) and the ratio
// ours / bare (target: at most 1.3).
//
// Second case: ray casts over 2,000 static box colliders with nothing moving,
// through PhysicsWorld::raycast and through a bare Bullet rayTest on the same
// boxes (target: ours at most 2x bare). The boxes hang from one root, as a
// landscape prefab builds them; a variant with every box a root of its own shows
// the cost of checking many trees.

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "support/StepBench.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pf = rcsim::platform;
using rcsim::bench::StepTimeReporter;

constexpr float kStep = 0.01f;
constexpr double kTargetRatio = 1.3;  ///< ours / bare
constexpr int kParts = 20;
constexpr float kGroundHalf = 100.0f;
constexpr double kTargetRayRatio = 2.0;  ///< ours / bare
constexpr int kStaticBoxes = 2000;       ///< a 50 × 40 grid, 2 m apart
constexpr int kGridColumns = 50;
constexpr int kRayCount = 64;

/// Corners of a part: a squashed box as a hull of 8 points.
std::vector<pf::Vec3> partHull() {
    std::vector<pf::Vec3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({(i & 1) != 0 ? 0.15f : -0.15f, (i & 2) != 0 ? 0.05f : -0.05f, (i & 4) != 0 ? 0.1f : -0.1f});
    return points;
}

/// Local position of part i: a 5 × 4 grid under the body, the lowest row touching the ground.
pf::Vec3 partPosition(int i) {
    return {static_cast<float>(i % 5) * 0.32f - 0.64f, -0.05f * static_cast<float>(i / 5 % 2),
            static_cast<float>(i / 5) * 0.22f - 0.33f};
}

const std::array<pf::Vec3, 4> kRayOrigins = {{{0.5f, 2, 0.5f}, {-0.5f, 2, 0.5f}, {0.5f, 2, -0.5f}, {-0.5f, 2, -0.5f}}};

struct OurScene {
    OurScene() {
        engine.setHeadless(true);
        world = &engine.addModule<pf::PhysicsWorld>();
        pf::Node& ground = engine.createNode("Ground");
        auto mesh = std::make_shared<pf::CollisionMesh>();
        mesh->vertices = {{-kGroundHalf, 0, -kGroundHalf},
                          {kGroundHalf, 0, -kGroundHalf},
                          {kGroundHalf, 0, kGroundHalf},
                          {-kGroundHalf, 0, kGroundHalf}};
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        auto& groundCollider = ground.addComponent<pf::MeshCollider>();
        groundCollider.setConvex(false);
        groundCollider.setMesh(mesh);

        pf::Node& model = engine.createNode("Model");
        model.setPosition({0, 0.1f, 0});
        auto hull = std::make_shared<pf::CollisionMesh>();
        hull->vertices = partHull();
        for (int i = 0; i < kParts; ++i) {
            pf::Node& part = engine.createNode("part", &model);
            part.setLocalPosition(partPosition(i));
            part.addComponent<pf::MeshCollider>().setMesh(hull);
        }
        body = &model.addComponent<pf::RigidBody>();
        // Let it settle so both worlds start from a resting contact.
        for (int i = 0; i < 200; ++i) engine.runFrame(kStep);
    }

    void step() {
        for (const pf::Vec3& origin : kRayOrigins)
            benchmark::DoNotOptimize(world->raycast(origin, pf::Vec3::down(), 5.0f, pf::PhysicsWorld::kAllLayers));
        for (int i = 0; i < kParts; ++i)
            body->addForceAtPosition({0, 0.2f, 0}, body->node().transformPoint(partPosition(i)));
        body->setMass(12.0f);
        body->setCenterOfMass({0, 0, 0});
        body->setInertiaTensor({1, 1, 1});
        body->setInertiaTensorRotation(pf::Quat::identity());
        engine.runFrame(kStep);
    }

    pf::Engine engine;
    pf::PhysicsWorld* world = nullptr;
    pf::RigidBody* body = nullptr;
};

struct BareScene {
    BareScene() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        const btVector3 corners[4] = {{-kGroundHalf, 0, -kGroundHalf},
                                      {kGroundHalf, 0, -kGroundHalf},
                                      {kGroundHalf, 0, kGroundHalf},
                                      {-kGroundHalf, 0, kGroundHalf}};
        triangles.addTriangle(corners[0], corners[2], corners[1]);
        triangles.addTriangle(corners[0], corners[3], corners[2]);
        groundShape = std::make_unique<btBvhTriangleMeshShape>(&triangles, true);
        ground.setCollisionShape(groundShape.get());
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);

        for (int i = 0; i < kParts; ++i) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const pf::Vec3& p : partHull()) hull->addPoint(btVector3(p.x, p.y, p.z), false);
            hull->optimizeConvexHull();
            hull->setMargin(0.005f);
            hull->recalcLocalAabb();
            const pf::Vec3 at = partPosition(i);
            compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)), hull.get());
            hulls.push_back(std::move(hull));
        }
        btRigidBody::btRigidBodyConstructionInfo info(12.0f, nullptr, &compound, btVector3(1, 1, 1));
        body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.1f, 0)));
        body->setFlags(0);
        world.addRigidBody(body.get());
        for (int i = 0; i < 200; ++i) world.stepSimulation(kStep, 0, kStep);
    }

    void step() {
        for (const pf::Vec3& origin : kRayOrigins) {
            const btVector3 from(origin.x, origin.y, origin.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, from - btVector3(0, 5, 0));
            world.rayTest(from, from - btVector3(0, 5, 0), callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
        const btTransform& pose = body->getWorldTransform();
        for (int i = 0; i < kParts; ++i) {
            const pf::Vec3 at = partPosition(i);
            body->applyForce(btVector3(0, 0.2f, 0), pose.getBasis() * btVector3(at.x, at.y, at.z));
        }
        body->activate();  // forces wake a body, as the engine layer's do
        body->setMassProps(12.0f, btVector3(1, 1, 1));
        body->updateInertiaTensor();
        world.stepSimulation(kStep, 0, kStep);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    btCollisionObject ground;
    std::vector<std::unique_ptr<btConvexHullShape>> hulls;
    btCompoundShape compound;
    std::unique_ptr<btRigidBody> body;
};

pf::Vec3 boxPosition(int i) {
    return {static_cast<float>(i % kGridColumns) * 2.0f - 49.0f, 0.5f,
            static_cast<float>(i / kGridColumns) * 2.0f - 39.0f};
}

/// Ray origins 10 m up over the grid, on boxes and between them (a fixed sequence, the same for both).
std::array<pf::Vec3, kRayCount> rayOrigins() {
    std::array<pf::Vec3, kRayCount> origins{};
    std::uint32_t seed = 12345u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (pf::Vec3& origin : origins) origin = {next() * 100.0f - 50.0f, 10.0f, next() * 80.0f - 40.0f};
    return origins;
}

struct OurRayScene {
    explicit OurRayScene(bool oneTree) : origins(rayOrigins()) {
        engine.setHeadless(true);
        world = &engine.addModule<pf::PhysicsWorld>();
        pf::Node* landscape = oneTree ? &engine.createNode("Landscape") : nullptr;
        for (int i = 0; i < kStaticBoxes; ++i) {
            pf::Node& box = engine.createNode("box", landscape);
            box.setPosition(boxPosition(i));
            box.addComponent<pf::BoxCollider>();
        }
        engine.runFrame(kStep);
    }

    void cast() {
        benchmark::DoNotOptimize(world->raycast(origins[next], pf::Vec3::down(), 20.0f));
        next = (next + 1) % kRayCount;
    }

    pf::Engine engine;
    pf::PhysicsWorld* world = nullptr;
    std::array<pf::Vec3, kRayCount> origins;
    int next = 0;
};

struct BareRayScene {
    BareRayScene()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration), origins(rayOrigins()) {
        objects.reserve(kStaticBoxes);
        for (int i = 0; i < kStaticBoxes; ++i) {
            auto& object = objects.emplace_back(std::make_unique<btCollisionObject>());
            const pf::Vec3 at = boxPosition(i);
            object->setCollisionShape(&box);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        }
        broadphase.optimize();  // balanced trees, as the engine layer leaves them after a large rebuild
    }

    void cast() {
        const pf::Vec3& origin = origins[next];
        const btVector3 from(origin.x, origin.y, origin.z);
        const btVector3 to = from - btVector3(0, 20, 0);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        world.rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
        next = (next + 1) % kRayCount;
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::array<pf::Vec3, kRayCount> origins;
    int next = 0;
};

void BM_BareBulletRay(benchmark::State& state) {
    BareRayScene scene;
    for (auto _ : state) scene.cast();
}

void BM_PhysicsWorldRay(benchmark::State& state) {
    OurRayScene scene(true);
    for (auto _ : state) scene.cast();
}

void BM_PhysicsWorldRayManyRoots(benchmark::State& state) {
    OurRayScene scene(false);
    for (auto _ : state) scene.cast();
}

BENCHMARK(BM_BareBulletRay)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PhysicsWorldRay)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PhysicsWorldRayManyRoots)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

template <class Scene>
void runSteps(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.step();
}

void BM_BareBulletStep(benchmark::State& state) {
    runSteps<BareScene>(state);
}

void BM_PhysicsWorldStep(benchmark::State& state) {
    runSteps<OurScene>(state);
}

BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void printSummary(const StepTimeReporter& reporter) {
    const double bare = reporter.secondsPerStep("BM_BareBulletStep");
    const double ours = reporter.secondsPerStep("BM_PhysicsWorldStep");
    std::printf("\n%-22s %12s %16s\n", "world", "us per step", "real-time factor");
    for (const auto& [name, seconds] : {std::pair{"bare Bullet", bare}, std::pair{"PhysicsWorld", ours}})
        if (seconds > 0.0) std::printf("%-22s %12.2f %15.0fx\n", name, seconds * 1e6, kStep / seconds);
    if (bare > 0.0 && ours > 0.0) {
        const double ratio = ours / bare;
        std::printf("ours / bare: %.3f (target at most %.1f: %s)\n", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "ok" : "MISSED");
        rcsim::bench::printRatioLine("step", ours * 1e6, bare * 1e6, kTargetRatio, 1);
    }
    const double bareRay = reporter.secondsPerStep("BM_BareBulletRay");
    const double ourRay = reporter.secondsPerStep("BM_PhysicsWorldRay");
    const double manyRoots = reporter.secondsPerStep("BM_PhysicsWorldRayManyRoots");
    if (bareRay > 0.0 && ourRay > 0.0) {
        std::printf("ray ours / bare: %.3f\n", ourRay / bareRay);
        rcsim::bench::printRatioLine("ray", ourRay * 1e6, bareRay * 1e6, kTargetRayRatio, 1);
    }
    if (bareRay > 0.0 && manyRoots > 0.0)
        rcsim::bench::printRatioLine("ray, every box a root", manyRoots * 1e6, bareRay * 1e6, kTargetRayRatio, 1);
}

}  // namespace

int main(int argc, char** argv) {
    StepTimeReporter reporter(StepTimeReporter::Measure::MeanWallClock);
    return rcsim::bench::runBenchmarks(argc, argv, rcsim::bench::Order::AsRegistered, reporter,
                                       [&reporter] { printSummary(reporter); });
}
