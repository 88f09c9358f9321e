#pragma once
// Animates a stock model's visible wheel from a wheel of the stock controller's
// wheel table (ModelContext::wheels, keyed by this node's name + "Col"): each
// frame the parent pivot is lowered to where the wheel meets the ground (or
// hangs at its full suspension travel) and this node is steered by the wheel's
// steering angle and spun by its speed. The table starts empty and nothing in
// the system fills it, so on today's models the component stays idle.
//
// The item keys "<name>.rotCoef", "<name>.movCoef" and "<name>.adjCoef" of the
// current catalogue item set rotCoef, movCoef and adjCoef when present.

#include "platform/math/Vec3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <string>

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ModelContext;
class UniversalWheel;

class WheelsRender : public pf::Cloneable<WheelsRender> {
public:
    static constexpr float kNotTaken = 999;  ///< startPos components until the pivot's pose is taken

    pf::Handle<UniversalWheel> col;  ///< the wheel of the table, looked up each frame
    pf::Handle<Context> ctx;
    pf::Handle<ModelContext> mctx;
    std::string colname;  ///< own name + "Col"
    int i = 0;            ///< frames counted
    bool floorcontact = false;
    pf::Vec3 startPos{kNotTaken, kNotTaken, kNotTaken};  ///< m, the parent's local position at the first frame
    pf::Vec3 lp;                                         ///< m, the parent's local position this frame
    float wrot = 0;                                      ///< degrees, 0..360
    float rotCoef = 1;                                   ///< scale of the spin
    float movCoef = 1;                                   ///< read from the item, not used
    float radius = 0.03f;                                ///< m, not used (the wheel's own radius is)
    float adjCoef = 0;                                   ///< m, added to the pivot's height
    pf::RaycastHit hit1;                                 ///< the ground ray's last hit

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    void readItemKeys(Context& context);
    /// m the pivot hangs below its start: to the ground, or the full travel without one.
    float dropToGround(const UniversalWheel& wheel);
};

}  // namespace rcsim
