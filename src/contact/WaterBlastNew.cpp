/*
 * Drives a boat's spray: start resolves the handles and builds the jets once, and update turns the
 * input axis and body speed into the two numbers that tune them. The screw rules sit between
 * reading and tuning, so their corrections reach the jets in the same frame. They also switch the
 * splash object, which works even when the item asks for no jets.
 */
#include "contact/WaterBlastNew.h"

#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/Controller.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

float WaterBlastNew::getVal(float f, float a, float b, float fx1, float fx2) {
    return (fx2 - fx1) * WaterJetSystem::rangeFactor(f, a, b) + fx1;
}

pf::Node* WaterBlastNew::findObject(std::string_view name, pf::Node& node) {
    // A node with children is searched but not compared, so a parent of the same name is passed
    // over.
    if (node.childCount() == 0) return node.name() == name ? &node : nullptr;
    for (std::size_t i = 0; i < node.childCount(); ++i)
        if (pf::Node* found = findObject(name, *node.child(i))) return found;
    return nullptr;
}

void WaterBlastNew::start() {
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    if (auto* controller = node().root().getComponent<ModelContext>()) mctx = controller->handle<ModelContext>();
    if (pf::Node* found = findObject(kSplashName, node())) splash = found->handle();

    const ModelContext* controller = mctx.get();
    GameItem* item = controller != nullptr ? controller->myGA.get() : nullptr;
    const float read = item != nullptr ? item->getParamNum(0, "waterJet", 0) : 0.0f;
    // Drops the fraction and turns a non-finite count into 0, which builds nothing: 0.9 also
    // becomes 0.
    const float count = std::isfinite(read) ? std::trunc(read) : 0.0f;
    pf::Log::info("1waterJet=" + pf::TextNumbers::format(count));
    if (count <= 0 || item == nullptr || jets.built()) return;
    jets.initJetSystem(*item, count, node());
    // Tunes the new jets for standstill at once rather than waiting for the first update.
    jets.setJetSystem(0, 0);
}

void WaterBlastNew::update() {
    const Context* context = ctx.get();
    const Controller* hub = context != nullptr ? context->ctl.get() : nullptr;
    if (hub == nullptr || !mctx) return;
    const float axis = hub->getAxis(tc);
    // Maps the axis from -1..1 to 0..1; an axis of 0.5 gives 0.75, or 0.25 when reversed.
    float throttle = ((reverse ? -axis : axis) + 1) / 2;
    const pf::Node* model = context->modelObject.get();
    float speed = WaterJetSystem::speedMph(model != nullptr ? model->getComponent<pf::RigidBody>() : nullptr);
    screwRules(throttle, speed);
    if (jets.waterJet >= 1) jets.setJetSystem(throttle, speed);
}

void WaterBlastNew::screwRules(float& throttle, float& speedMph) {
    const ModelContext& controller = *mctx;
    if (controller.mType != static_cast<float>(ModelControl::M_BOAT)) return;
    pf::Node* splashNode = splash.get();
    const float rise = controller.propLevel - controller.waterLevel;
    if (rise > 0) {
        // With the screw 0.04 m above the water, throttle keeps a share of 0.6 and a speed of 20
        // mph counts as 8.
        throttle *= 1 - std::min(rise, kScrewClearRise) / kScrewClearRise;
        speedMph *= kAirSpeedShare;
        if (splashNode != nullptr) splashNode->setActive(false);
    } else if (splashNode != nullptr) {
        splashNode->setActive(speedMph >= kSplashSpeed);
    }
}

void WaterBlastNew::remapHandles(pf::HandleRemap& remap) {
    remap(mctx, splash);
    jets.remapHandles(remap);
}

}  // namespace rcsim
