#pragma once
// The content browser's class-wide start tabs, which the application context
// sets when it picks a model or a field.

#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class PurchaseMenu : public pf::Cloneable<PurchaseMenu> {
public:
    /// Model kind the model list opens with: 1 helicopters, 2 planes, 3 boats, 4 cars.
    static inline int modelTypeStart = 0;
    /// Field kind the field list opens with: 1 general, 2 helicopter, 3 boat, 4 car fields.
    static inline int landTypeStart = 0;
};

}  // namespace rcsim
