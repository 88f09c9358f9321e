#include "aero/PhysicsPart.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/scene/Engine.h"

namespace rcsim {

ModelControl* PhysicsPart::mctx() const {
    return mctx_.get();
}

void PhysicsPart::setMctx(ModelControl* mctx) {
    mctx_ = pf::Handle<ModelControl>(mctx);
}

void PhysicsPart::fixedUpdate() {
    const ParamsRecord::StepScope closed(pr_);
    physicsStep(engine().time().deltaTime());
}

}  // namespace rcsim
