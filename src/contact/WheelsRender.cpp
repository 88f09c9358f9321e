/*
 * Poses a visible wheel each frame from the physics wheel registered in the model's table. start()
 * resolves the context and model and reads the item's coefficients; update() looks the wheel up,
 * measures its drop with a ray, lowers the parent pivot and turns this node. Each height is
 * computed from startPos, not from the last pose, so drops do not add up over frames.
 */
#include "contact/WheelsRender.h"

#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "radio/Controller.h"

#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace rcsim {

namespace {

// fmod keeps the sign of its input, so -30 stays -30 and is lifted to 330, while 725 gives 5.
float wrap360(float degrees) {
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

/// degrees, the wheel node's turn about its local vertical, -180..180.
float steeringAngle(const pf::Node& wheelNode) {
    const float yaw = wheelNode.localRotation().eulerAngles().y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
}

}  // namespace

void WheelsRender::start() {
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    if (auto* model = node().root().getComponent<ModelContext>()) mctx = model->handle<ModelContext>();
    colname = node().name() + "Col";
    rotCoef = 1;
    if (Context* context = ctx.get()) readItemKeys(*context);
}

void WheelsRender::readItemKeys(Context& context) {
    const std::shared_ptr<GameItem> item = context.getModelGameItem(context.curModel);
    if (!item) return;
    const auto read = [&](const char* suffix, float& field) {
        const float value = item->getParamNum(node().name() + suffix, 0);
        // A value not above P_ERR, or not finite, leaves the field's default in place.
        if (value > GameItem::P_ERR && std::isfinite(value)) field = value;
    };
    read(".rotCoef", rotCoef);
    read(".movCoef", movCoef);
    read(".adjCoef", adjCoef);
}

void WheelsRender::update() {
    ++i;
    const Context* context = ctx.get();
    ModelContext* model = mctx.get();
    if (context == nullptr || !context->ctl || model == nullptr) return;
    const auto entry = model->wheels.find(colname);
    // A name no longer in the table clears the handle, so the wheel of an earlier frame is not
    // followed.
    col = entry != model->wheels.end() ? entry->second : pf::Handle<UniversalWheel>();
    const UniversalWheel* wheel = col.get();
    pf::Node* pivot = node().parent();
    if (wheel == nullptr || pivot == nullptr) return;

    // Taken on the first frame that finds a wheel, before the pivot is moved; testing x alone is
    // enough because the three components are set together.
    if (startPos.x == kNotTaken) startPos = pivot->localPosition();
    const float h = dropToGround(*wheel);
    lp = {startPos.x, startPos.y - h + adjCoef, startPos.z};
    if (pf::mathf::isFinite(lp)) pivot->setLocalPosition(lp);

    // 360/60 turns rpm into degrees per second: 120 rpm over 0.02 s adds 14.4 degrees at rotCoef
    // 1.
    const float turned = wrot + engine().time().deltaTime() * wheel->realRPM * rotCoef * 360.0f / 60.0f;
    if (std::isfinite(turned)) wrot = wrap360(turned);
    node().setLocalRotation(pf::Quat::euler(0.0f, steeringAngle(wheel->node()), wrot));
}

// The ray reaches the tyre's bottom at full travel. With travel 0.05 and radius 0.03, a hit at
// 0.06 gives a drop of 0.03 and no hit gives 0.05. A hit nearer than the radius gives a negative
// drop, which raises the pivot above its start.
float WheelsRender::dropToGround(const UniversalWheel& wheel) {
    const pf::Node& wheelNode = wheel.node();
    const pf::Vec3 origin = wheelNode.position();
    const auto ground = pf::Physics::raycast(engine(), origin, -wheelNode.up(), wheel.suspensionTravel + wheel.radius);
    floorcontact = ground.has_value();
    if (!ground) return wheel.suspensionTravel;
    hit1 = *ground;
    return pf::Vec3::distance(origin, ground->point) - wheel.radius;
}

void WheelsRender::remapHandles(pf::HandleRemap& remap) {
    remap(col, ctx, mctx);
}

}  // namespace rcsim
