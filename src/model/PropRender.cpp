/*
 * Turns the node about rotVect by the engine speed read from the ModelContext on the tree's top
 * node, then writes an alpha based on the same speed into the material of the node's own renderer.
 * start() finds that controller and applies the preset, which overwrites the tuning fields when
 * type is in the table. Without a controller, update() changes neither spin nor alpha.
 */
#include "model/PropRender.h"

#include "core/Context.h"
#include "model/ModelContext.h"
#include "model/Propeller1.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <numbers>

namespace rcsim {

namespace {

struct Preset {
    float rotspd, trim, tr0, tr1, tr2;
};

constexpr Preset kPresets[] = {
    {666, 0.3f, 1, 0.4f, 0.1f},  // 1: an opaque blade that turns into a faint disc
    {666, 0.2f, 0, 0, 0},        // 2: never drawn
    {21, 0.1f, 0, 0.1f, 0.2f},   // 3: a slow, faint disc
};

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

}  // namespace

void PropRender::start() {
    if (Context* context = Context::getContext()) ctx = context->handle<Context>();
    if (auto* model = node().root().getComponent<ModelContext>()) mctx = model->handle<ModelContext>();
    applyPreset();
}

void PropRender::applyPreset() {
    // Other numbers leave the fields as set, and the test keeps type - 1 a valid index.
    if (type < 1 || type > static_cast<int>(std::size(kPresets))) return;
    const Preset& preset = kPresets[static_cast<std::size_t>(type - 1)];
    rotspd = preset.rotspd;
    trim = preset.trim;
    tr0 = preset.tr0;
    tr1 = preset.tr1;
    tr2 = preset.tr2;
}

void PropRender::update() {
    const ModelContext* model = mctx.get();
    if (model == nullptr) return;
    const float rpm = model->rpm;
    rot = rpm * rotspd * engine().time().deltaTime();
    pf::Node& own = node();
    own.setLocalRotation(own.localRotation() * pf::Quat::angleAxis(-rot * kDegreesPerRadian, rotVect));
    trim = std::clamp(trim, 0.0f, kMaxTrim);
    // With preset 1, speeds up to 0.3 give alpha 1; speed 0.65 is halfway through the fade, so 0.4
    // - 0.3 * 0.5 = 0.25.
    t = rpm <= trim ? tr0 : tr1 + (tr2 - tr1) * (rpm - trim) / (1 - trim);
    setTransp(t);
}

void PropRender::setTransp(float alpha) {
    pf::MeshRenderer* renderer = node().getComponent<pf::MeshRenderer>();
    if (renderer == nullptr) return;
    const std::shared_ptr<pf::Material> material = renderer->material();
    if (!material) return;
    pf::Color color = material->getColor(pf::Material::kColor);
    color.a = alpha;
    material->setColor(pf::Material::kColor, color);
}

void PropRender::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, mctx);
}

}  // namespace rcsim
