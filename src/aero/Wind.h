#pragma once
// The wind field of the flying field: the sum of the sources of the chosen
// wind script, turned by the user's wind direction about the vertical and
// scaled by the user's wind strength. The context creates it with a script
// name and its load flag set, gives it the direction and strength every frame
// and advances it by the frame time; the parts of a model ask it for the wind
// vector at their world position each physics step. The vector points towards
// where the wind comes from: a part's velocity through the air is its velocity
// over the ground plus this vector.
//
// What depends on time only (the direction's turn, each source's placement
// turn and gust) is taken once per advance, direction or script, so the many
// queries of one step pay only for what depends on the point. A script's
// sources changed in place take effect at the next advance.

#include "aero/WindScript.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace rcsim {

class Wind {
public:
    virtual ~Wind() = default;

    float oneDeg = 0.017453292f;                ///< radians per degree
    float loadFlag = 0;                         ///< 1: the next advance (re)loads the script
    std::string windPath = "wind";              ///< resource folder of the wind files as the context sets it
    std::string windScriptName = "SummerDay3";  ///< script to load, without extension
    float windDir = 0;                          ///< direction, degrees about the vertical
    float windCoef = 1;                         ///< strength factor of the wind vector
    std::unique_ptr<WindScript> ws;             ///< the loaded script; null: no wind
    pf::Vec3 zeroVect;                          ///< the answer when there is no wind
    pf::Mat4 windRot;                           ///< the turn of windDir about the vertical
    /// Folder holding the "wind" resources; empty: the context's resources folder.
    std::filesystem::path resourcesRoot;

    /// Takes a pending load request, then advances every source by dt (s).
    virtual void calcWind(float dt);
    /// When loadFlag is set: clears it and reads windScriptName (ws stays null when it cannot be read).
    virtual void loadWind();
    /// The wind vector at a world position (m/s); (0, 0, 0) without a script or for a non-finite position.
    virtual pf::Vec3 getWindVect(const pf::Vec3& position);

    /// Turn by the angles of vrot (radians): about x, then y, then z, the z turn acting first on a vector.
    /// m is not used.
    static pf::Mat4 rotXYZ(const pf::Mat4& m, const pf::Vec3& vrot);

private:
    /// A source's answer as far as it depends on time only.
    struct SourceTurn {
        pf::Mat4 placement;  ///< the source's turn by its windRotVec
        float gust = 0;      ///< its gust curves' sum at the current time times its speed
    };

    std::filesystem::path filesRoot() const;
    /// Takes the direction's turn and every source's turn afresh when the time, direction or script changed.
    void refreshTurns();

    std::vector<SourceTurn> turns_;            ///< one per source of ws, in order
    const WindScript* turnsScript_ = nullptr;  ///< the script turns_ was taken from
    float turnsDir_ = 0;                       ///< windDir then
    bool turnsStale_ = true;                   ///< set by an advance or a load
};

}  // namespace rcsim
