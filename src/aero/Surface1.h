#pragma once
// The older lifting surface with prop wash: a Surface whose measured area is
// scaled by wingSizeCoef and on which the slipstream of the stock propeller
// (Propeller1) on the scene object named propObjectName makes lift too.
//
// Wash: while washCoef > 0 and the propeller's thrust is not negative, the flow
// is the propeller's thrust force (world) times −propWashCoef · washCoef, taken
// as a speed; it gives lift only (no drag), by the surface's own lift rule:
//   lift = cL · liftCoef · 0.3 · model liftCoef · w · area · v²
// After a step with wash lift the angle and lift-direction fields hold the wash
// values.
//
// The propeller object is looked up by name at start and then once a frame
// while the one found is gone, renamed or without a propeller, never inside a
// physics step: when no object has the name the surface keeps the propeller it
// last found; an object without a Propeller1 gives no wash.

#include "aero/Surface.h"

#include <string>

namespace rcsim {

class Propeller1;

class Surface1 : public pf::Cloneable<Surface1, Surface> {
public:
    // --- settings (scene data may set them) ----------------------------------------------------------
    std::string propObjectName = "propeller1";  ///< scene object of the propeller whose wash blows here
    float washCoef = 0;                         ///< slipstream strength; 0 switches the wash lift off
    float wingSizeCoef = 1;                     ///< multiplier of the measured area

    // --- state ---------------------------------------------------------------------------------------
    pf::Handle<pf::Node> propObject;  ///< the propeller object last found by name
    pf::Handle<Propeller1> prop;      ///< its stock propeller (none: no wash lift)
    pf::Vec3 thrustVect;              ///< m/s (as the model takes it), world: the wash flow

    /// Wash lift of this step (see the file comment).
    void updatePropForces();

    void remapHandles(pf::HandleRemap& remap) override;

protected:
    void start() override;
    void update() override;
    void fixedUpdate() override;

private:
    /// Looks the propeller object up by name; when it exists, prop becomes its Propeller1 (possibly none).
    void findPropObject();
};

}  // namespace rcsim
