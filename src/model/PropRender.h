#pragma once
// Spins a stock model's propeller mesh with the model's engine speed (the
// stock model controller's, 0..1) and fades its own renderer between a blade
// look and a disc look: alpha tr0 up to the engine speed trim, then from tr1
// just above it to tr2 at full speed. A preset number (type 1..3) chosen by
// the content replaces the spin rate and the fading when it starts.

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ModelContext;

class PropRender : public pf::Cloneable<PropRender> {
public:
    static constexpr float kMaxTrim = 0.99f;  ///< trim is held below full speed (the fade divides by 1 − trim)

    float rotspd = 666;         ///< rad/s of spin per unit of engine speed
    int type = 0;               ///< preset number; 0 keeps the fields
    float trim = 0.2f;          ///< engine speed at which the fading starts
    float tr0 = 0;              ///< alpha at or below trim
    float tr1 = 0;              ///< alpha just above trim
    float tr2 = 1;              ///< alpha at full engine speed
    pf::Vec3 rotVect{0, 1, 0};  ///< spin axis, node axes
    float t = 0;                ///< alpha of this frame
    float rot = 0;              ///< rad, spin of this frame
    pf::Handle<Context> ctx;
    pf::Handle<ModelContext> mctx;  ///< the stock controller on the top node of this tree

    /// Alpha of the "_Color" of the node's own renderer becomes alpha (red, green and blue kept).
    void setTransp(float alpha);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void applyPreset();
};

}  // namespace rcsim
