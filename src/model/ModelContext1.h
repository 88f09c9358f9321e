#pragma once
// A controller kind some stock scene objects carry in place of ModelContext:
// it has no fields, and its start and splashFix do nothing.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class ModelContext1 : public pf::Cloneable<ModelContext1> {
public:
    void start() override {}
    void splashFix() {}
};

}  // namespace rcsim
