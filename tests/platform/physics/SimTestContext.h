#pragma once
// Fixture for physics scenarios: a headless engine with the PhysicsWorld, a
// static triangle-mesh ground and helpers to make bodies and run fixed steps.

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <memory>
#include <string>

namespace rcsim::platform::test {

class SimTestContext {
public:
    SimTestContext() : world(engine.addModule<PhysicsWorld>()) { engine.setHeadless(true); }

    float dt() const { return engine.time().fixedDeltaTime(); }

    /// Square of two triangles at height y, size m across, centred on the origin, on layer 0.
    Node& createGround(float size = 200.0f, float y = 0.0f) {
        Node& ground = engine.createNode("Ground");
        const float h = size * 0.5f;
        auto mesh = std::make_shared<CollisionMesh>();
        mesh->vertices = {{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}};
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        auto& collider = ground.addComponent<MeshCollider>();
        collider.setConvex(false);
        collider.setMesh(mesh);
        return ground;
    }

    /// Dynamic box of the given full size (m) and mass (kg) at position.
    RigidBody& createBox(const std::string& name, const Vec3& position, const Vec3& size = Vec3::one(),
                         float mass = 1.0f) {
        Node& node = engine.createNode(name);
        node.setPosition(position);
        node.addComponent<BoxCollider>().setSize(size);
        auto& body = node.addComponent<RigidBody>();
        body.setMass(mass);
        return body;
    }

    RigidBody& createSphere(const std::string& name, const Vec3& position, float radius, float mass = 1.0f) {
        Node& node = engine.createNode(name);
        node.setPosition(position);
        node.addComponent<SphereCollider>().setRadius(radius);
        auto& body = node.addComponent<RigidBody>();
        body.setMass(mass);
        return body;
    }

    /// Runs frames of exactly one fixed step each.
    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.runFrame(dt());
    }
    void simulate(float seconds) { step(static_cast<int>(std::lround(seconds / dt()))); }

    Engine engine;
    PhysicsWorld& world;
};

/// Counts the collision and trigger callbacks its node receives and keeps the first enter.
class EventRecorder final : public Cloneable<EventRecorder> {
public:
    int collisionEnter = 0;
    int collisionStay = 0;
    int collisionExit = 0;
    int triggerEnter = 0;
    int triggerStay = 0;
    int triggerExit = 0;
    bool haveFirst = false;
    Vec3 firstRelativeVelocity;
    Vec3 firstNormal;
    Collider* firstOther = nullptr;
    Collider* firstSelf = nullptr;

    void onCollisionEnter(const Collision& collision) override {
        ++collisionEnter;
        if (haveFirst || collision.contacts.empty()) return;
        haveFirst = true;
        firstRelativeVelocity = collision.relativeVelocity;
        firstNormal = collision.contacts[0].normal;
        firstOther = collision.collider;
        firstSelf = collision.thisCollider;
    }
    void onCollisionStay(const Collision& /*collision*/) override { ++collisionStay; }
    void onCollisionExit(const Collision& /*collision*/) override { ++collisionExit; }
    void onTriggerEnter(Collider& /*other*/) override { ++triggerEnter; }
    void onTriggerStay(Collider& /*other*/) override { ++triggerStay; }
    void onTriggerExit(Collider& /*other*/) override { ++triggerExit; }
};

}  // namespace rcsim::platform::test
