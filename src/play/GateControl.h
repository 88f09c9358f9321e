#pragma once
// The gate of a course gate tile: a component on the root of the gate's
// resource tile. It notices the model passing through the gate and in which
// direction, and moves the gate's two bars "TileObjects/LGate" (the side the
// course comes from) and "TileObjects/RGate" (the side it goes to).
//
// Gate band: the strip from -1 to +1 m along the direction the course runs
// through the tile, in the tile root's frame (the local z when the tile's
// entry axis is (1, 0, 0), else the local x). Each frame the model is on this
// tile (the course world names it the current tile), its position w across the
// band marks the half it is in: flagPos for 0 < w < 1, flagNeg for -1 < w < 0,
// each 1 when that half was met first and 2 when the other had been met
// before. Once both are set and the model is outside the band (|w| > 1),
// triggerCount becomes 1 and getGateState() reports flagPos: 2 a crossing from
// the negative to the positive side, 1 the other way. A frame step sweeps the
// stretch between the last and this frame's w, so a model that jumps over a
// half in one step has visited it (halves met in the order of the motion).
// Touching one half and leaving keeps that flag until clearGateState().

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace rcsim::platform {
class Node;
}
namespace pf = rcsim::platform;

namespace rcsim {

class GateControl : public pf::Cloneable<GateControl> {
public:
    static constexpr float kBandHalfWidth = 1;   ///< m, the band runs from -1 to +1
    static constexpr float kOpenBarHeight = -4;  ///< m, local height of a lowered bar

    pf::Handle<pf::Node> lGate;
    pf::Handle<pf::Node> rGate;
    pf::Vec3 lGatePos;  ///< m, world position of the closed L bar
    pf::Vec3 rGatePos;  ///< m, world position of the closed R bar
    float flagPos = 0;
    float flagNeg = 0;
    float triggerCount = 0;

    void awake() override;
    void update() override;
    void remapHandles(pf::HandleRemap& remap) override;

    /// flagPos once the model has crossed and left the band, else 0.
    float getGateState() const { return triggerCount == 1 ? flagPos : 0; }
    void clearGateState();
    /// Takes one sample of the model's position across the band (m), sweeping from the last sample.
    void observe(float w);
    /// Forgets the last sample (the model was not on this tile).
    void forgetSample() { hasSample_ = false; }

    void getGates();
    void openRGate();
    void closeRGate();
    void openLGate();
    void closeLGate();
    /// Turns the R bar about its own x axis by rate (degrees per second) times the frame time.
    void rotRGate(float rate);

private:
    void markPos();
    void markNeg();

    bool hasSample_ = false;
    float lastW_ = 0;
};

}  // namespace rcsim
