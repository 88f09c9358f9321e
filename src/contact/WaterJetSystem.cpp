/*
 * Builds particle emitters from numbered keys and re-tunes them as throttle and speed change.
 * initJetSystem records the kind of owner, reads the keys into parallel arrays and creates one
 * child node with a particle system for each jet. setJetSystem then reduces throttle, speed and,
 * for a lifting surface, immersion to a pair of factors per jet, which retune uses to scale the
 * stored settings. Initialisation must come first, since tuning works from those arrays, and the
 * recorded owner kind decides how angles are applied.
 */
#include "contact/WaterJetSystem.h"

#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/Quat.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace rcsim {

namespace {

constexpr float kThrottleFloor = 0.02f;   ///< throttle below which mode 5 sees nothing
constexpr float kStartSpeedShare = 0.2f;  ///< share of wStartSpeed every particle gets unscaled
constexpr float kMinScreenSize = 0.01f;   ///< smallest particle, fraction of the viewport
constexpr float kMaxScreenSize = 10.0f;   ///< largest particle, fraction of the viewport
constexpr float kSpinMin = 0.5f;          ///< rad/s, slowest particle spin
constexpr float kSpinMax = 0.9f;          ///< rad/s, fastest particle spin
constexpr float kSurfaceBaseYaw = 90;     ///< degrees, a lifting surface's emitters before their own turn

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string text(const pf::Vec3& v) {
    return "(" + pf::TextNumbers::format(v.x) + ", " + pf::TextNumbers::format(v.y) + ", " +
           pf::TextNumbers::format(v.z) + ")";
}

template <class Keys>
float number(Keys& keys, float def, std::string_view key, int n) {
    const float value = keys.getParamNum(def, key, n);
    // An unusable number falls back to the default, so NaN or infinity from a key does not reach
    // the emitter settings.
    return std::isfinite(value) ? value : def;
}

template <class Keys>
pf::Vec3 vector(Keys& keys, const pf::Vec3& def, std::string_view key, int n) {
    const pf::Vec3 value = keys.getParamVect(def, key, n);
    // vErr is the record's error value, so it is treated like a missing key. The condition groups
    // as (error or non-finite) ? def : value.
    return value == ParamsRecord::vErr || !finite(value) ? def : value;
}

/// The whole number of jets, limited to 0..kMaxJets.
int jetCount(float count) {
    // Catches NaN and infinity before the integer cast, where they would be undefined; 0.9 also
    // gives no jets.
    if (!std::isfinite(count) || count < 1) return 0;
    // Comparing with the limit plus one lets a fraction above the limit truncate to it without a
    // warning.
    if (count >= static_cast<float>(WaterJetSystem::kMaxJets) + 1) {
        pf::Log::warning("WaterJet: " + pf::TextNumbers::format(count) + " jets asked, built " +
                         std::to_string(WaterJetSystem::kMaxJets));
        return WaterJetSystem::kMaxJets;
    }
    return static_cast<int>(count);
}

std::shared_ptr<pf::Material> loadMaterial(pf::Engine& engine, const std::string& name) {
    // The name comes from the keys and is appended to a folder path, so it is checked before the
    // path is formed.
    if (!WaterJetSystem::isPlainName(name)) {
        pf::Log::warning("WaterJet: particle name \"" + name + "\" is not a plain name; the jet has no material");
        return nullptr;
    }
    const std::string path = std::string(WaterJetSystem::kMaterialFolder) + name;
    pf::Log::info("Try loading material  material " + path);
    std::shared_ptr<pf::Material> material;
    try {
        // A load that throws is logged and ends in a null material, so the remaining jets are
        // still built.
        if (pf::Resources* resources = engine.module<pf::Resources>()) material = resources->load<pf::Material>(path);
    } catch (const std::exception& error) {
        pf::Log::error(std::string("Load material error:  ") + error.what());
        return nullptr;
    }
    if (!material) pf::Log::warning(" load null material " + path);
    return material;
}

/// The mode as a whole number 0..5, or -1 for any other value.
int wholeMode(float mode) {
    // NaN fails the range test and 2.5 fails the whole-number test; both give -1, which factors
    // handles in its default case.
    if (!(mode >= 0 && mode <= 5) || mode != std::trunc(mode)) return -1;
    return static_cast<int>(mode);
}

/// A lifting surface's emitter: a quarter turn about y, then the given angles in its own frame.
pf::Quat surfaceTurn(float x, float y, float z) {
    return pf::Quat::euler(0, kSurfaceBaseYaw, 0) * pf::Quat::euler(x, y, z);
}

pf::Color color(const pf::Vec3& rgb) {
    return pf::Color(rgb.x, rgb.y, rgb.z, 1);
}

}  // namespace

bool WaterJetSystem::isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length of 4 keeps the NUL character in the search set; without it the view
    // would end before that character.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

float WaterJetSystem::speedMph(const pf::RigidBody* body) {
    if (body == nullptr) return 0;
    const float speed = body->velocity().magnitude() * kMphPerMs;
    // An overflowing or NaN velocity counts as standstill.
    return std::isfinite(speed) ? speed : 0.0f;
}

float WaterJetSystem::rangeFactor(float x, float lo, float hi) {
    if (!std::isfinite(x)) x = 0;
    if (hi == lo) return x >= hi ? 1.0f : 0.0f;  // a range of no width is a step at its one value
    if (hi < lo) return 0;                       // the limits leave lo: nothing above it
    const float limited = std::max(std::min(x, hi), lo);
    return (limited - lo) / (hi - lo);
}

float WaterJetSystem::throttleFactor(float throttle) {
    if (!std::isfinite(throttle)) throttle = 0;
    // Shifts and stretches the throttle so that the floor gives 0 and full throttle gives 1: 0.51
    // becomes 0.49 / 0.98 = 0.5.
    return (std::clamp(throttle, kThrottleFloor, 1.0f) - kThrottleFloor) / (1.0f - kThrottleFloor);
}

// Gives the per-jet arrays one common length, waterJet, so that a jet number below it is a valid
// index in them. Old values and handles are overwritten, but the nodes behind old handles are not
// destroyed here.
void WaterJetSystem::resize(int count) {
    waterJet = count;
    const auto size = static_cast<std::size_t>(count);
    for (auto* v : {&waterLoc, &waterRot, &wControlMode, &wStartColor, &wEndColor}) v->assign(size, pf::Vec3());
    for (auto* v : {&wStartAlpha, &wEndAlpha, &wOption, &wGravity, &wConeAngle, &wEmitRadius, &wMaxPart, &wPartRate,
                    &wStartSize, &wExpandRate, &wStartSpeed, &wLifetime})
        v->assign(size, 0.0f);
    wName.assign(size, std::string());
    waterJetObj.assign(size, pf::Handle<pf::Node>());
    psysArr.assign(size, pf::Handle<pf::ParticleSystem>());
}

// One body serves both key sources, GameItem and ParamsRecord. Jet n reads entry n of a key, and
// missing entries take the defaults given here. A jet with no keys gets control mode 0, which runs
// it at constant strength.
template <class Keys>
void WaterJetSystem::readKeys(Keys& keys, float count) {
    resize(jetCount(count));
    for (int n = 0; n < waterJet; ++n) {
        const auto i = static_cast<std::size_t>(n);
        waterLoc[i] = vector(keys, pf::Vec3(), "waterLoc", n);
        waterRot[i] = vector(keys, pf::Vec3(), "waterRot", n);
        wControlMode[i] = vector(keys, pf::Vec3(), "wControlMode", n);
        wStartColor[i] = vector(keys, pf::Vec3::one(), "wStartColor", n);
        wEndColor[i] = vector(keys, pf::Vec3::one(), "wEndColor", n);
        wStartAlpha[i] = number(keys, 1, "wStartAlpha", n);
        wEndAlpha[i] = number(keys, 0.1f, "wEndAlpha", n);
        wOption[i] = number(keys, 0, "wOption", n);
        wName[i] = keys.getParamVal("Splash", "wName", n);
        wGravity[i] = number(keys, -9, "wGravity", n);
        wConeAngle[i] = number(keys, 10, "wConeAngle", n);
        wEmitRadius[i] = number(keys, 0.1f, "wEmitRadius", n);
        wMaxPart[i] = number(keys, 1000, "wMaxPart", n);
        wPartRate[i] = number(keys, 100, "wPartRate", n);
        wStartSize[i] = number(keys, 0.1f, "wStartSize", n);
        wExpandRate[i] = number(keys, 1, "wExpandRate", n);
        wStartSpeed[i] = number(keys, 6, "wStartSpeed", n);
        wLifetime[i] = number(keys, 5, "wLifetime", n);
        // The array keeps the reduced value, so later tuning works from the limited number.
        if (wMaxPart[i] > static_cast<float>(kMaxParticles)) {
            pf::Log::warning("WaterJet: wMaxPart[" + std::to_string(n) + "] " + pf::TextNumbers::format(wMaxPart[i]) +
                             " cut to " + std::to_string(kMaxParticles));
            wMaxPart[i] = static_cast<float>(kMaxParticles);
        }
        if (owner_ == Owner::StockBoat) {
            pf::Log::info("waterLoc[" + std::to_string(n) + "]=" + text(waterLoc[i]));
            pf::Log::info("wControlMode[" + std::to_string(n) + "]=" + text(wControlMode[i]));
        }
    }
}

void WaterJetSystem::initJetSystem(GameItem& keys, float count, pf::Node& owner) {
    // The owner kind has to be set before the keys are read and the emitters built, as both steps
    // branch on it.
    owner_ = Owner::StockBoat;
    readKeys(keys, count);
    buildEmitters(owner);
}

void WaterJetSystem::initJetSystem(const ParamsRecord& keys, float count, pf::Node& owner) {
    // Set first for the same reason: the emitters of a lifting surface get their rest turn while
    // they are built.
    owner_ = Owner::LiftSurface;
    readKeys(keys, count);
    buildEmitters(owner);
}

void WaterJetSystem::buildEmitters(pf::Node& owner) {
    for (int n = 0; n < waterJet; ++n) buildEmitter(n, owner);
}

// Creates the node and sets what is known before any throttle value. Emission rate, cone, gravity
// and colours are left to retune, as is the rotation on a stock boat.
void WaterJetSystem::buildEmitter(int n, pf::Node& owner) {
    const auto i = static_cast<std::size_t>(n);
    // Jet numbers count from 0, node names from 1.
    pf::Node& jet = owner.engine().createNode("WaterJet" + std::to_string(n + 1), &owner);
    jet.setLocalPosition(waterLoc[i]);
    if (owner_ == Owner::LiftSurface) {
        const pf::Vec3& r = waterRot[i];
        jet.setLocalRotation(surfaceTurn(-r.z, r.y, r.x));
    }
    auto& system = jet.addComponent<pf::ParticleSystem>();
    system.rendering.material = loadMaterial(owner.engine(), wName[i]);
    system.rendering.minParticleSize = kMinScreenSize;
    system.rendering.maxParticleSize = kMaxScreenSize;
    system.main.looping = true;
    system.main.startLifetime = wLifetime[i];
    system.main.startSize = wStartSize[i];
    system.main.startSpeed = wStartSpeed[i];
    // World space leaves particles behind where they were emitted instead of carrying them along
    // with the model.
    system.main.simulationSpace = pf::ParticleSimulationSpace::World;
    // Later tuning reaches the jet through these two handles.
    waterJetObj[i] = jet.handle();
    psysArr[i] = system.handle<pf::ParticleSystem>();
}

// Chooses a pair of factors from the jet's control vector: x is the mode, y and z the ends of the
// working range. Example for mode 1 with range 0.2..0.8, throttle 0.5 and immersion 0.5: the range
// factor is 0.5, and both results are 0.25.
WaterJetSystem::Factors WaterJetSystem::factors(int n, float throttle, float speedMph,
                                                const SurfaceState* surface) const {
    const auto i = static_cast<std::size_t>(n);
    const pf::Vec3& control = wControlMode[i];
    // A stock boat passes no surface state and counts as fully immersed, which leaves its factors
    // unscaled.
    const float water = surface != nullptr ? surface->immersion : 1.0f;
    // Both factors use the same two limits, so the mode decides whether these are read as throttle
    // or as mph.
    const float kT = rangeFactor(throttle, control.y, control.z);
    const float kS = rangeFactor(speedMph, control.y, control.z);
    Factors f;
    switch (wholeMode(control.x)) {
        case 0:
            f = {1, 1};
            break;
        case 1:
            f = {kT * water, kT * water};
            break;
        case 2:
            f = {kS, kS};
            break;
        case 3:
            f = {1, kT * water};
            break;
        case 4:
            f = {1, kS};
            break;
        case 5:
            // The stronger of throttle and speed wins: throttle 0.51 gives 0.5, which beats a
            // speed factor of 0.2, and immersion then scales the result. The range limits affect
            // the speed part alone.
            f = {1, std::max(throttleFactor(throttle), kS) * water};
            break;
        default:
            // An unknown or fractional mode follows the raw throttle, without range limits or
            // immersion.
            f = {1, throttle};
            break;
    }
    // Comes after the mode choice, so it silences even a constant jet. It needs a positive wOption
    // and a surface whose hullConv is exactly 0.
    if (surface != nullptr && wOption[i] > 0 && surface->hullConv == 0) f = {0, 0};
    return f;
}

void WaterJetSystem::setJetSystem(float throttle, float speedMph) {
    if (!std::isfinite(throttle)) throttle = 0;
    if (!std::isfinite(speedMph)) speedMph = 0;
    // Each jet here gets the same throttle, unlike in the lifting-surface overload.
    for (int n = 0; n < waterJet; ++n) retune(n, factors(n, throttle, speedMph, nullptr));
}

void WaterJetSystem::setJetSystem(float throttle, const ModelControl& model) {
    if (!std::isfinite(throttle)) throttle = 0;
    const float speed = speedMph(model.body.get());
    // Immersion is kept from going negative, and a non-finite value counts as dry; there is no
    // upper limit.
    const SurfaceState surface{std::isfinite(model.propWaterCoef) ? std::max(model.propWaterCoef, 0.0f) : 0.0f,
                               model.transHullConv};
    for (int n = 0; n < waterJet; ++n) {
        const Factors f = factors(n, throttle, speed, &surface);
        retune(n, f);
        // The result of this jet becomes the throttle of the next one, so the order of the jets
        // matters. If a jet in mode 1 yields 0.25, the jet after it is computed from 0.25 instead
        // of the original throttle.
        throttle = f.Q;
    }
}

// Writes the full set of throttle-dependent settings from the stored key values, not from the
// emitter's current ones, so repeated calls do not accumulate.
void WaterJetSystem::retune(int n, const Factors& f) {
    const auto i = static_cast<std::size_t>(n);
    // psys is a member and still refers to the last tuned jet after the loop.
    psys = psysArr[i];
    pf::ParticleSystem* system = psys.get();
    pf::Node* jet = waterJetObj[i].get();
    // A jet whose node or particle system no longer exists is skipped, and the others are still
    // tuned.
    if (system == nullptr || jet == nullptr) return;

    const pf::Vec3& r = waterRot[i];
    if (owner_ == Owner::StockBoat)
        jet->setLocalRotation(pf::Quat::euler(-applied(r.x, f), r.y, r.z));
    else
        jet->setLocalRotation(surfaceTurn(-applied(r.z, f), r.y, r.x));

    system->forceOverLifetime.enabled = true;
    // World space keeps the pull along the vertical axis however the jet is turned; the default of
    // -9 points down.
    system->forceOverLifetime.space = pf::ParticleSimulationSpace::World;
    system->forceOverLifetime.force = pf::Vec3(0, wGravity[i], 0);
    system->shape.angle = applied(wConeAngle[i], f);
    system->shape.radius = applied(wEmitRadius[i], f);
    // Limited before the cast, so a negative count becomes 0.
    system->main.maxParticles = static_cast<int>(std::clamp(wMaxPart[i], 0.0f, static_cast<float>(kMaxParticles)));
    system->main.startSize = wStartSize[i];
    system->emission.rateOverTime = applied(wPartRate[i], f);
    // The fixed share is added on top of the scaled speed: a wStartSpeed of 6 always contributes
    // 1.2.
    system->main.startSpeed = kStartSpeedShare * wStartSpeed[i] + applied(wStartSpeed[i], f);
    system->sizeOverLifetime.enabled = true;
    system->sizeOverLifetime.size = pf::ParticleCurve{0, 1, 1, applied(wExpandRate[i], f)};
    system->main.startLifetime = applied(wLifetime[i], f);
    system->main.simulationSpace = pf::ParticleSimulationSpace::World;
    system->rotationOverLifetime.enabled = true;
    system->rotationOverLifetime.angularVelocity = pf::ParticleRange(kSpinMin, kSpinMax);
    system->colorOverLifetime.enabled = true;
    // Times 0 and 1 are the birth and the end of a particle, so colour and opacity fade from the
    // start values to the end values.
    system->colorOverLifetime.color.setKeys({{color(wStartColor[i]), 0}, {color(wEndColor[i]), 1}},
                                            {{wStartAlpha[i], 0}, {wEndAlpha[i], 1}});
}

void WaterJetSystem::remapHandles(pf::HandleRemap& remap) {
    // Covers psys as well as the two arrays, since it also holds a handle to one of the particle
    // systems.
    remap(waterJetObj, psysArr, psys);
}

}  // namespace rcsim
