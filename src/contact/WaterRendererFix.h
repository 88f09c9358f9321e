#pragma once
// Gives the material of this node's renderer the water shader "FX/Water" when
// the scene starts (templates whose water was made with another shader).

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class WaterRendererFix : public pf::Cloneable<WaterRendererFix> {
public:
    void start() override;
};

}  // namespace rcsim
