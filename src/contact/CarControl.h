#pragma once
// The car controller of a model with a section "control.car", on the model's
// root node: mass properties, steering, a speed controller per wheel and
// anti-roll forces each physics step while the model is a car.

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim {

namespace pf = rcsim::platform;

class ModelControl;
class ParamsRecord;

class CarControl : public pf::Cloneable<CarControl> {
public:
    ParamsRecord* pr() const { return pr_; }
    void setPr(ParamsRecord* pr) { pr_ = pr; }
    /// The owning model controller, null when unset or gone.
    ModelControl* mctx() const;
    void setMctx(ModelControl* mctx);
    /// A copy made with its model refers to the copied model's controller.
    void remapHandles(pf::HandleRemap& remap) override;

private:
    ParamsRecord* pr_ = nullptr;  ///< the "control.car" section; owned by the model's parameters
    pf::Handle<ModelControl> mctx_;
};

}  // namespace rcsim
