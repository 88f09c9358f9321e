/*
 * Detects the model crossing a gate tile and moves the tile's two bars. update() reduces the
 * model's world position to one coordinate along the course and hands it to observe(), which marks
 * the two halves of the band and latches a finished crossing in triggerCount. The flags then hold
 * until clearGateState(), so a caller must clear them before another crossing can be told apart.
 * The bar methods share stored positions and call getGates() first to find bars not yet known.
 */
#include "play/GateControl.h"

#include "core/Context.h"
#include "play/TileObject.h"
#include "play/WorldControl.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "platform/scene/Space.h"

#include <algorithm>

namespace rcsim {

void GateControl::awake() {
    triggerCount = flagPos = flagNeg = 0;
}

void GateControl::remapHandles(pf::HandleRemap& remap) {
    remap(lGate, rGate);
}

void GateControl::clearGateState() {
    triggerCount = flagPos = flagNeg = 0;
}

void GateControl::update() {
    const Context* ctx = Context::getContext();
    const WorldControl* world = ctx != nullptr && ctx->gx ? ctx->gx->wc.get() : nullptr;
    const TileObject* here = world != nullptr ? world->curentTile.get() : nullptr;
    const pf::Node* hereNode = here != nullptr ? here->tile.get() : nullptr;
    const pf::Node* body = ctx != nullptr ? ctx->mobj.get() : nullptr;
    if (hereNode == nullptr || body == nullptr || hereNode->name() != node().name()) {
        // Without this, the first sweep of the next visit would reach back to where the model left
        // the tile and could mark halves it never met.
        forgetSample();
        return;
    }
    const pf::Vec3 local = hereNode->inverseTransformPoint(body->position());
    observe(here->getEntryAxis().x == 1 ? local.z : local.x);
}

void GateControl::markPos() {
    // A half already marked keeps its number, so turning back inside the band does not change the
    // recorded order.
    if (flagPos == 0) flagPos = flagNeg == 0 ? 1 : 2;
}

void GateControl::markNeg() {
    if (flagNeg == 0) flagNeg = flagPos == 0 ? 1 : 2;
}

void GateControl::observe(float w) {
    // The first sample has no predecessor and sweeps from itself.
    const float from = hasSample_ ? lastW_ : w;
    hasSample_ = true;
    lastW_ = w;
    const float low = std::min(from, w);
    const float high = std::max(from, w);
    // A step from -1.5 to 1.5 has low -1.5 and high 1.5 and so meets both halves at once.
    const bool metPos = low < kBandHalfWidth && high > 0;
    const bool metNeg = low < 0 && high > -kBandHalfWidth;
    // Along the motion: moving toward +w meets the negative half first.
    if (w >= from) {
        // For that step flagNeg becomes 1 and then flagPos 2, so getGateState() reports 2.
        if (metNeg) markNeg();
        if (metPos) markPos();
    } else {
        if (metPos) markPos();
        if (metNeg) markNeg();
    }
    // The product is above 0 only when both flags are set.
    if ((w > kBandHalfWidth || w < -kBandHalfWidth) && flagPos * flagNeg > 0 && triggerCount == 0) triggerCount = 1;
}

void GateControl::getGates() {
    const bool debug = Context::debugFlag;
    if (!lGate) {
        if (pf::Node* bar = node().find("TileObjects/LGate")) {
            lGate = bar->handle();
            // Stored on finding the bar, so a close call that comes before an open one puts it
            // back where it stood.
            lGatePos = bar->position();
            if (debug) pf::Log::debug("found lgate");
        } else {
            pf::Log::debug("not found");
        }
    }
    if (!rGate) {
        if (pf::Node* bar = node().find("TileObjects/RGate")) {
            rGate = bar->handle();
            rGatePos = bar->position();
            if (debug) pf::Log::debug("found rgate");
        }
    }
}

void GateControl::openRGate() {
    getGates();
    pf::Node* bar = rGate.get();
    if (bar == nullptr) return;
    if (Context::debugFlag) pf::Log::debug("----- Open RGate ------------");
    rGatePos = bar->position();
    const pf::Vec3 local = bar->localPosition();
    bar->setLocalPosition({local.x, kOpenBarHeight, local.z});
}

void GateControl::closeRGate() {
    getGates();
    if (pf::Node* bar = rGate.get()) bar->setPosition(rGatePos);
}

void GateControl::openLGate() {
    getGates();
    pf::Node* bar = lGate.get();
    if (bar == nullptr) return;
    lGatePos = bar->position();
    const pf::Vec3 local = bar->localPosition();
    bar->setLocalPosition({local.x, kOpenBarHeight, local.z});
}

void GateControl::closeLGate() {
    getGates();
    if (pf::Node* bar = lGate.get()) bar->setPosition(lGatePos);
}

void GateControl::rotRGate(float rate) {
    getGates();
    pf::Node* bar = rGate.get();
    if (rate == 0 || bar == nullptr) return;
    bar->rotate({rate * engine().time().deltaTime(), 0, 0}, pf::Space::Self);
}

}  // namespace rcsim
