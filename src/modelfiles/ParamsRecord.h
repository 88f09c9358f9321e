#pragma once
// One section of a model parameter file ("#begin propeller.front" ...): key ->
// value texts, with typed getters. Every getter takes the caller's current value
// as its default, so an absent key leaves a setting unchanged; -99999 (P_ERR)
// marks a missing number. Numbers are parsed locale-independently and must be
// finite (see platform/io/TextNumbers). The model assembly binds the record to the nodes
// and the physical part of its section.

#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class PhysicsPart;

class ParamsRecord {
public:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    /// Key -> the values of its last line, in line order, without the key.
    using Table = std::unordered_map<std::string, std::vector<std::string>, KeyHash, std::equal_to<>>;

    static constexpr float P_ERR = -99999.0f;
    static inline const pf::Vec3 vErr{P_ERR, P_ERR, P_ERR};

    // Part-type codes (pType).
    static constexpr float T_PROPELLER = 0.0f;
    static constexpr float T_LIFTSURFACE = 1.0f;
    static constexpr float T_TAILROTOR = 2.0f;
    static constexpr float T_MAINROTOR = 3.0f;
    static constexpr float T_DRAGSPHERE = 4.0f;
    static constexpr float T_DUMMYSURFACE = 5.0f;  ///< a surface node present only in the "body" tree
    static constexpr float T_DUMMYPROP = 6.0f;     ///< a propeller node present only in the "body" tree

    /// While one lives, the record belongs to a running physics step: a look-up asserts in debug
    /// builds (parts read their parameters once, at set-up). Scopes nest; null records are ignored.
    class StepScope {
    public:
        explicit StepScope(const ParamsRecord* record) : record_(record) {
            if (record_ != nullptr) ++record_->stepDepth_;
        }
        ~StepScope() {
            if (record_ != nullptr) --record_->stepDepth_;
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

    private:
        const ParamsRecord* record_;
    };

    Table ht;
    bool updated = false;
    pf::Handle<pf::Node> bObj;  ///< section name + "_rot" in the "body" tree
    pf::Handle<pf::Node> cObj;  ///< the same in the collider tree
    pf::Handle<pf::Node> fObj;  ///< the same in the "fmodel" tree
    pf::Handle<PhysicsPart> pPart;
    float pType = 0.0f;

    /// Value ind of the key as a number; P_ERR when the key is absent, ind is negative or not below the
    /// value count (no clamping), or the value does not parse.
    float getParamNum(std::string_view key, int ind) const;
    /// Value 0; notFoundValue wherever the two-argument form gives P_ERR (a value written -99999 too).
    float getParamNum(float notFoundValue, std::string_view key) const;
    float getParamNum(float notFoundValue, std::string_view key, int ind) const;
    /// Triple k = min(ind, count / 3 - 1) of the values as x, y, z; notFound when the key is absent, has
    /// fewer than three values, ind is negative or one of the three does not parse.
    pf::Vec3 getParamVect(const pf::Vec3& notFound, std::string_view key, int ind) const;
    /// Value ind as written; none when the key is absent or ind is negative or not below the count.
    std::optional<std::string> getParamVal(std::string_view key, int ind) const;
    std::string getParamVal(std::string_view notFound, std::string_view key) const;
    std::string getParamVal(std::string_view notFound, std::string_view key, int ind) const;

    /// The values of a key, or null when absent.
    const std::vector<std::string>* values(std::string_view key) const;

private:
    mutable int stepDepth_ = 0;  ///< live StepScopes
};

}  // namespace rcsim
