#pragma once
// Bullet's discrete dynamics world with one hook: after collision detection and
// before the contacts are solved, the physics world filters and reads the
// contact points (layers, ignored pairs, triggers, materials, events). It also
// sweeps the bodies that ask for continuous collision: Bullet does so only for
// convex shapes, and our bodies are compounds.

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
    /// Bullet's integration, then each swept body that would pass something is put back where its
    /// centre's sphere first touches it (the contact resolves in the next step).
    void integrateTransforms(btScalar timeStep) override;

private:
    struct Sweep {
        btRigidBody* body;
        btTransform start;
    };
    ContactSink& sink_;
    std::vector<Sweep> sweeps_;
};

}  // namespace rcsim::platform::detail
