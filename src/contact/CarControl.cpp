#include "contact/CarControl.h"

#include "model/ModelControl.h"
#include "platform/scene/HandleRemap.h"

namespace rcsim {

ModelControl* CarControl::mctx() const {
    return mctx_.get();
}

void CarControl::setMctx(ModelControl* mctx) {
    mctx_ = pf::Handle<ModelControl>(mctx);
}

void CarControl::remapHandles(pf::HandleRemap& remap) { remap(mctx_); }

}  // namespace rcsim
