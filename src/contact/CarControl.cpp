#include "contact/CarControl.h"

#include "model/ModelControl.h"

namespace rcsim {

ModelControl* CarControl::mctx() const {
    return mctx_.get();
}

void CarControl::setMctx(ModelControl* mctx) {
    mctx_ = pf::Handle<ModelControl>(mctx);
}

}  // namespace rcsim
