#pragma once
// Bullet's discrete dynamics world with one hook: after collision detection and
// before the contacts are solved, the physics world filters and reads the
// contact points (layers, ignored pairs, triggers, materials, events). It also
// sweeps the bodies that ask for continuous collision (Bullet does so only for
// convex shapes, and our bodies are compounds), and turns fast-spinning bodies
// by their full ω·dt: Bullet limits a step's rotation to 45°.

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <vector>

namespace rcsim::platform::detail {

class ContactSink {
public:
    virtual void beforeSolve(btDispatcher& dispatcher) = 0;

protected:
    ~ContactSink() = default;
};

class SimulationWorld final : public btDiscreteDynamicsWorld {
public:
    SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* configuration, ContactSink& sink)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), sink_(sink) {}

    void solveConstraints(btContactSolverInfo& solverInfo) override {
        sink_.beforeSolve(*getDispatcher());
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    }

protected:
    /// Bullet's integration; then each body spinning past Bullet's limit gets the rotation its ω gives,
    /// and each swept body that would pass something is put back where its centre's sphere first touches it
    /// (the contact resolves in the next step).
    void integrateTransforms(btScalar timeStep) override;

private:
    /// A body and its pose before the integration.
    struct Start {
        btRigidBody* body;
        btTransform pose;
    };
    ContactSink& sink_;
    std::vector<Start> sweeps_;
    std::vector<Start> fastSpins_;
};

}  // namespace rcsim::platform::detail
