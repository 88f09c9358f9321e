#pragma once
// The content browser's class-wide start values: the tabs the application
// context sets when it picks a model or a field, and the list, index and kind
// the play screen opens it on ("Try Another Model" / "Try Another Field").

#include "core/GameItem.h"
#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class PurchaseMenu : public pf::Cloneable<PurchaseMenu> {
public:
    /// Model kind the model list opens with: 1 helicopters, 2 planes, 3 boats, 4 cars.
    static inline int modelTypeStart = 0;
    /// Field kind the field list opens with: 1 general, 2 helicopter, 3 boat, 4 car fields.
    static inline int landTypeStart = 0;
    /// Index into gItems the browser opens at.
    static inline int gInd = 0;
    /// The items the browser steps through.
    static inline GameItemList gItems{};
    /// 0 models, 1 fields.
    static inline int type = 0;
};

}  // namespace rcsim
