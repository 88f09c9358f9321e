#pragma once
// The spray of a stock boat: the context adds it to the root of a stock boat
// model once it has set the model controller's mType and myGA. At start it
// finds the model's splash object "Water Surface Splash" and builds
// "waterJet" jets (WaterJetSystem) from the catalogue item's keys; each frame
// it re-tunes them from the throttle axis of the input hub and the model's
// speed:
//   T = (axis tc, negated when reverse, + 1) / 2;  S = |velocity| in mph.
// For a boat whose screw is h = propLevel − waterLevel above the water
// (h > 0), T shrinks linearly to 0 at h = 0.1 m, S counts 0.4 and the splash is
// off; in the water the splash shows from 5 mph on. Without a context, an input
// hub or the model controller it does nothing.

#include "contact/WaterJetSystem.h"

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <string_view>

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ModelContext;

class WaterBlastNew : public pf::Cloneable<WaterBlastNew> {
public:
    static constexpr std::string_view kSplashName = "Water Surface Splash";
    static constexpr float kScrewClearRise = 0.1f;  ///< m of screw above the water at which the throttle is gone
    static constexpr float kAirSpeedShare = 0.4f;   ///< share of the speed that counts with the screw out
    static constexpr float kSplashSpeed = 5;        ///< mph from which the splash shows

    pf::Handle<Context> ctx;
    pf::Handle<ModelContext> mctx;  ///< the stock model's controller on the root node
    int tc = 3;                     ///< input axis of the throttle
    bool reverse = false;           ///< invert the throttle axis
    pf::Handle<pf::Node> splash;    ///< the splash object; none: no splash rules
    WaterJetSystem jets;

    /// f limited to a..b, mapped linearly onto fx1..fx2; a range with a = b is a step at a (fx2 from it on).
    static float getVal(float f, float a, float b, float fx1, float fx2);
    /// Depth first from node: the first node without children named name (nodes with children never match).
    static pf::Node* findObject(std::string_view name, pf::Node& node);

    void start() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

private:
    /// The throttle and speed with the boat's screw rules applied; switches the splash.
    void screwRules(float& throttle, float& speedMph);
};

}  // namespace rcsim
