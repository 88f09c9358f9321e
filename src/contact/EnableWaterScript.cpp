/*
 * Compares this node's water id with the context's active one each frame and touches the effect
 * only when the answer changes.
 */
#include "contact/EnableWaterScript.h"

#include "core/Context.h"

#include "platform/io/Log.h"
#include "platform/render/WaterEffect.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <string>

namespace rcsim {

void EnableWaterScript::start() {
    if (auto* effect = node().getComponent<pf::WaterEffect>()) {
        wt = effect->handle<pf::WaterEffect>();
        // Starting from the effect's real setting lets the first update switch it only on a
        // mismatch.
        state = effect->enabled();
    }
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
}

void EnableWaterScript::update() {
    pf::WaterEffect* effect = wt.get();
    const Context* context = ctx.get();
    // Both are looked up only in start, so if either was absent there, nothing is switched.
    if (!effect || !context) return;
    const bool active = myWaterId == context->getActiveWaterId();
    if (active != state) switchTo(*effect, active, Context::debugFlag);
}

void EnableWaterScript::switchTo(pf::WaterEffect& effect, bool on, bool debug) {
    effect.setEnabled(on);
    state = on;
    if (debug) pf::Log::debug("Water id " + std::to_string(myWaterId) + (on ? " enabled" : " disabled"));
}

void EnableWaterScript::remapHandles(pf::HandleRemap& remap) {
    remap(wt);
}

}  // namespace rcsim
