/*
 * Keeps a separate blob node under the model by casting a ray straight down in each update. start
 * creates the blob and works out scale1, which update needs for the size; without the blob update
 * does nothing, so the context's ground level is not refreshed either.
 */
#include "play/Shadow.h"

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/io/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <string>

namespace rcsim {

namespace {

constexpr pf::LayerMask kGroundLayer = pf::LayerMask{1} << 0;

// A hit whose node no longer exists counts as ground, not water.
bool namesWater(const pf::RaycastHit& hit) {
    const pf::Node* ground = hit.node.get();
    return ground != nullptr && ground->name().find("Water") != std::string::npos;
}

}  // namespace

float Shadow::blobScale(float groundScale, float topHeight, float y) {
    // The negated test also catches a height that is not a number. With ground scale 0.15 and
    // height 10, y = 4 gives 0.15 * 0.6 = 0.09, while y = 9.5 gives a share of 0.05, raised to
    // 0.1.
    if (!(topHeight > 0) || !pf::mathf::isFinite(y)) return groundScale * kSmallestShare;
    const float clamped = std::clamp(y, 0.0f, topHeight);
    return groundScale * std::max((topHeight - clamped) / topHeight, kSmallestShare);
}

void Shadow::start() {
    scale1 = scale * kGroundShare;
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    pf::Resources* resources = engine().module<pf::Resources>();
    const std::shared_ptr<pf::Prefab> blob = resources != nullptr ? resources->load<pf::Prefab>("Shadow1") : nullptr;
    if (!blob) {
        pf::Log::warning("Shadow: no resource \"Shadow1\"; " + node().name() + " has no shadow");
        return;
    }
    pf::Node& made = blob->instantiate(engine());
    made.setName(node().name() + "Shadow");
    shadow = made.handle();
}

void Shadow::update() {
    pf::Node* blob = shadow.get();
    if (blob == nullptr) return;
    const pf::Vec3 from = node().position();
    // A position that is not finite leaves the blob where it was.
    if (!pf::mathf::isFinite(from)) return;
    const std::optional<pf::RaycastHit> hit =
        pf::Physics::raycast(engine(), from, pf::Vec3::down(), kRayLength, kGroundLayer);
    if (hit) {
        const pf::Vec3& p = hit->point;
        Context* context = ctx.get();
        if (context != nullptr) context->groundLevel = p.y;
        const bool boat = context != nullptr && context->mType == ModelControl::M_BOAT;
        // Hiding only changes the blob's height; the ground level above is set over water too.
        const float y = boat || namesWater(*hit) ? kHidden : p.y + kLift;
        blob->setPosition({p.x, y, p.z});
    } else {
        blob->setPosition({kParked, kParked, kParked});
    }
    scale2 = blobScale(scale1, height, from.y);
    blob->setLocalScale({scale2, 1, scale2});
}

void Shadow::remapHandles(pf::HandleRemap& remap) {
    remap(shadow, ctx);
}

}  // namespace rcsim
