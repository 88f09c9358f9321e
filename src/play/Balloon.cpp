/*
 * Registers a target with the play screen at start and, on the first hit by a body, reports it
 * popped and destroys its own node.
 */
#include "play/Balloon.h"

#include "core/Context.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "radio/Controller.h"

namespace rcsim {

void Balloon::start() {
    if (pf::Node* screen = engine().find("Controller2")) screen->sendMessageUpwards("addBaloon", 1);
}

void Balloon::onTriggerEnter(pf::Collider& other) {
    if (popped || other.attachedRigidBody() == nullptr) return;  // only a moving body pops it
    // Set before the message and the destroy, so a second contact returns at the guard above.
    popped = true;
    if (const Context* ctx = Context::getContext(engine()))
        if (Controller* hub = ctx->ctl.get()) hub->node().sendMessageUpwards("popBaloon", 1);
    engine().destroy(node());
}

}  // namespace rcsim
