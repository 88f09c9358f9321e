#pragma once
// The water jets of one owner: particle emitters built once as children of the
// owner's node and re-tuned every frame from a throttle value and the model's
// speed. Two owners carry one: the stock boat's spray component (keys from its
// catalogue item) and a lifting surface (keys from its own section).
//
// Keys, read once per jet n with index n ("waterJet" gives the count; the owner
// reads it): "waterLoc", "waterRot", "wControlMode" (mode, lo, hi), "wStartColor",
// "wEndColor" (triples); "wStartAlpha", "wEndAlpha", "wOption", "wGravity",
// "wConeAngle", "wEmitRadius", "wMaxPart", "wPartRate", "wStartSize",
// "wExpandRate", "wStartSpeed", "wLifetime" (numbers); "wName" (a plain name of
// a particle material in "Common/Particles/").
//
// Control factors each frame, per jet, from the throttle T (0..1) and the speed
// S (mph), with lo and hi the y and z of wControlMode: kx = (x′ − lo) / (hi − lo)
// where x′ is x limited to lo..hi, and T′ = (T″ − 0.02) / 0.98 where T″ is T
// limited to 0.02..1. The mode (a whole number) gives P for settings >= 0 and Q
// for settings < 0:
//   0: 1, 1   1: kT, kT   2: kS, kS   3: 1, kT   4: 1, kS   5: 1, max(T′, kS)
//   any other value: 1, T
// A scaled setting v applies as v·P when v ≥ 0 and |v|·Q when v < 0. On a
// lifting surface kT (modes 1, 3) and the mode-5 factor are multiplied by the
// model's screw immersion propWaterCoef, a jet with wOption > 0 is silent while
// transHullConv is 0, and jet n + 1 takes jet n's Q as its throttle.
//
// Guards: at most kMaxJets jets and kMaxParticles particles a jet (more is cut
// with a log line); a range whose lo equals hi is a step at that value (k = 1
// from it on, 0 below); hi below lo gives 0; a non-finite key value keeps the
// key's default and a non-finite throttle or speed counts as 0; a particle name
// with a path in it is refused with a log line and the jet has no material.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

#include <string>
#include <string_view>
#include <vector>

namespace rcsim {

namespace pf = rcsim::platform;

namespace platform {
class HandleRemap;
class Node;
class ParticleSystem;
class RigidBody;
}  // namespace platform

class GameItem;
class ModelControl;
class ParamsRecord;

class WaterJetSystem {
public:
    static constexpr int kMaxJets = 16;           ///< most jets one owner builds
    static constexpr int kMaxParticles = 10000;   ///< most particles alive in one jet
    static constexpr float kMphPerMs = 2.23694f;  ///< mph per m/s
    static constexpr std::string_view kMaterialFolder = "Common/Particles/";

    /// Whose jets these are: the rules for the emitter's direction and the throttle chain differ.
    enum class Owner { StockBoat, LiftSurface };

    /// The two control factors of a jet: P for settings >= 0, Q for settings < 0.
    struct Factors {
        float P = 1;
        float Q = 1;
    };

    // --- per-jet settings, one entry per jet ---------------------------------------------------
    std::vector<pf::Vec3> waterLoc;      ///< m, emitter position on the owner's node
    std::vector<pf::Vec3> waterRot;      ///< degrees, emitter direction angles
    std::vector<pf::Vec3> wControlMode;  ///< mode, lo, hi
    std::vector<pf::Vec3> wStartColor;   ///< rgb 0..1 at birth
    std::vector<pf::Vec3> wEndColor;     ///< rgb 0..1 at the end of life
    std::vector<float> wStartAlpha;
    std::vector<float> wEndAlpha;
    std::vector<float> wOption;
    std::vector<std::string> wName;                       ///< particle material name
    std::vector<float> wGravity;                          ///< m/s², world vertical
    std::vector<float> wConeAngle;                        ///< degrees; scaled
    std::vector<float> wEmitRadius;                       ///< m; scaled
    std::vector<float> wMaxPart;                          ///< particles alive at most (integer part)
    std::vector<float> wPartRate;                         ///< particles/s; scaled
    std::vector<float> wStartSize;                        ///< m
    std::vector<float> wExpandRate;                       ///< size factor at the end of life; scaled
    std::vector<float> wStartSpeed;                       ///< m/s; scaled
    std::vector<float> wLifetime;                         ///< s; scaled
    std::vector<pf::Handle<pf::Node>> waterJetObj;        ///< the emitter nodes "WaterJet1" ...
    std::vector<pf::Handle<pf::ParticleSystem>> psysArr;  ///< their particle systems
    pf::Handle<pf::ParticleSystem> psys;                  ///< the one being worked on
    int waterJet = 0;                                     ///< jet count

    /// Reads the keys of count jets from a stock boat's catalogue item and builds the emitters under owner.
    void initJetSystem(GameItem& keys, float count, pf::Node& owner);
    /// The same from a lifting surface's section.
    void initJetSystem(const ParamsRecord& keys, float count, pf::Node& owner);
    /// Whether the emitters exist (a copied owner carries its copies).
    bool built() const { return !waterJetObj.empty(); }

    /// Stock-boat form: every jet sees throttle T (0..1) and speed S (mph).
    void setJetSystem(float throttle, float speedMph);
    /// Lifting-surface form: the speed is the model body's, the model's screw immersion and hull
    /// conversion shape the factors, and each jet's throttle is the last jet's Q.
    void setJetSystem(float throttle, const ModelControl& model);

    /// mph of a body; 0 without one.
    static float speedMph(const pf::RigidBody* body);
    /// k of a value in the range lo..hi (see the header).
    static float rangeFactor(float x, float lo, float hi);
    /// T′: the throttle beyond its first 2 %, 0..1.
    static float throttleFactor(float throttle);
    /// A(v) of a scaled setting.
    static float applied(float v, const Factors& f) { return v >= 0 ? v * f.P : -v * f.Q; }
    /// Whether name can be a file name of its own (no folder parts).
    static bool isPlainName(std::string_view name);

    /// A copy of the owner points at the copied emitters.
    void remapHandles(pf::HandleRemap& remap);

private:
    /// What a lifting surface's factors read of its model.
    struct SurfaceState {
        float immersion = 0;  ///< 0..1, the model's propWaterCoef
        float hullConv = 0;   ///< the model's transHullConv
    };

    /// The factors of jet n for throttle T and speed S; surface null for a stock boat.
    Factors factors(int n, float throttle, float speedMph, const SurfaceState* surface) const;
    template <class Keys>
    void readKeys(Keys& keys, float count);
    void resize(int count);
    void buildEmitters(pf::Node& owner);
    void buildEmitter(int n, pf::Node& owner);
    void retune(int n, const Factors& f);

    Owner owner_ = Owner::StockBoat;
};

}  // namespace rcsim
