/*
 * Runs each part's step under the engine's fixed tick and keeps the owning controller as a handle,
 * so that a copied model can redirect it.
 */
#include "aero/PhysicsPart.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"

namespace rcsim {

ModelControl* PhysicsPart::mctx() const {
    return mctx_.get();
}

void PhysicsPart::setMctx(ModelControl* mctx) {
    mctx_ = pf::Handle<ModelControl>(mctx);
}

void PhysicsPart::fixedUpdate() {
    // Named, so that it lives until physicsStep returns.
    const ParamsRecord::StepScope closed(pr_);
    physicsStep(engine().time().deltaTime());
}

void PhysicsPart::remapHandles(pf::HandleRemap& remap) { remap(mctx_); }

}  // namespace rcsim
