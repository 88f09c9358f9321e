/*
 * Advances the wind sources one after another, in file order.
 */
#include "aero/WindScript.h"

namespace rcsim {

void WindScript::update(float dt) {
    for (WindDef& def : winDef) def.update(dt);
}

}  // namespace rcsim
