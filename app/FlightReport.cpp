/*
 * Adds up a run's flight frame by frame from the application context. Each frame looks for a
 * change of model, then for a crash, and only an uncrashed frame adds time, height and distance.
 * The totals carry on across resets and model changes.
 */
#include "FlightReport.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace rcsim::app {

void FlightReport::endOfFrame() {
    Context* ctx = Context::getContext();
    pf::Node* model = ctx != nullptr ? ctx->model.get() : nullptr;
    if (model == nullptr) return;
    if (model != tracked_) {  // a new model, or the same one built again after a reset
        tracked_ = model;
        // Otherwise the jump to the new model's starting place would count as distance.
        last_.reset();
        crashed_ = false;
        if (const auto item = ctx->getModelGameItem(ctx->curModel)) title_ = item->title;
    }
    const ModelControl* control = ctx->getModelControl();
    const bool crashed = (control != nullptr && control->modelCrashFlag != 0) || ctx->crashFlag != 0;
    // Counts the change into the crashed state, so a flag held for 50 frames adds one crash.
    if (crashed && !crashed_) ++crashes_;
    crashed_ = crashed;
    if (crashed) return;

    flown_ += engine().time().deltaTime();
    // One infinite reading would remain the greatest height for good.
    if (std::isfinite(ctx->groundDistance)) greatestHeight_ = std::max(greatestHeight_, ctx->groundDistance);
    const pf::Vec3 at = model->position();
    if (last_ && pf::mathf::isFinite(at)) distance_ += pf::Vec3(at.x - last_->x, 0, at.z - last_->z).magnitude();
    last_ = at;
}

std::string FlightReport::summary() const {
    if (title_.empty()) return "no model flew";
    const auto fixed = [](double value) { return pf::TextNumbers::formatFixed(static_cast<float>(value), 1); };
    return title_ + ": flown " + fixed(flown_) + " s, greatest height " + fixed(greatestHeight_) + " m, distance " +
           fixed(distance_) + " m, crashes " + pf::TextNumbers::format(crashes_);
}

}  // namespace rcsim::app
