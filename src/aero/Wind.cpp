/*
 * Computes the wind vector at a point from the sources of a loaded script. calcWind() takes a
 * pending load, scrolls the curves and renews the cached turns and gusts. getWindVect() then
 * evaluates only what depends on the point, and renews the cache itself if the direction or script
 * changed in between.
 */
#include "aero/Wind.h"

#include "aero/WindReader.h"
#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/res/Resources.h"

#include <cmath>
#include <numbers>

namespace rcsim {

namespace {

bool isFinite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An empty list sums to 0, so a source without bend curves stays straight and one without gust
// curves is still.
float sumAt(const std::vector<WindCurve>& curves, float x) {
    float sum = 0;
    for (const WindCurve& curve : curves) sum += curve.getValue(x);
    return sum;
}

/// The bend angle (radians) of a bend sum: the largest angle at the clip value, linear below it.
float bendAngle(float value, float clip, float degrees) {
    // Written as a negation so that a NaN clip is caught along with 0, which would divide by zero.
    // With clip 2 and 30 degrees, a value of 1 gives 15 degrees and a value of 3 gives the full
    // 30.
    if (!(clip > 0)) return 0;
    const float clamped = std::fmax(-clip, std::fmin(clip, value));
    return clamped / clip * std::numbers::pi_v<float> * degrees / 180.0f;
}

float maskAt(const std::vector<WindCurve>& masks, std::size_t axis, float x) {
    // A missing mask counts as 1, so that axis does not weaken the blow.
    return axis < masks.size() ? masks[axis].getValue(x) : 1.0f;
}

}  // namespace

void Wind::calcWind(float dt) {
    loadWind();
    if (ws) ws->update(dt);
    turnsStale_ = true;
    refreshTurns();
}

void Wind::loadWind() {
    if (loadFlag == 0) return;
    turnsStale_ = true;
    ws = nullptr;
    // Cleared before the read, so a script that cannot be read is tried once and not again at each
    // advance.
    loadFlag = 0;
    if (windScriptName.empty()) return;
    WindReader reader(filesRoot());
    ws = reader.loadScript(windScriptName);
}

std::filesystem::path Wind::filesRoot() const {
    if (!resourcesRoot.empty()) return resourcesRoot;
    if (Context::isCreated()) {
        if (const pf::Resources* resources = Context::getContext()->resources()) return resources->root();
    }
    return ".";
}

pf::Mat4 Wind::rotXYZ(const pf::Mat4& /*m*/, const pf::Vec3& vrot) {
    const float cx = std::cos(vrot.x), sx = std::sin(vrot.x);
    const float cy = std::cos(vrot.y), sy = std::sin(vrot.y);
    const float cz = std::cos(vrot.z), sz = std::sin(vrot.z);
    // Columns of Rx * Ry * Rz.
    return pf::Mat4(pf::Vec4(cy * cz, sx * sy * cz + cx * sz, -cx * sy * cz + sx * sz, 0),
                    pf::Vec4(-cy * sz, -sx * sy * sz + cx * cz, cx * sy * sz + sx * cz, 0),
                    pf::Vec4(sy, -sx * cy, cx * cy, 0), pf::Vec4(0, 0, 0, 1));
}

void Wind::refreshTurns() {
    const std::size_t sources = ws ? ws->winDef.size() : 0;
    // The script's address and source count catch a replaced script; a scrolled curve shows in
    // neither, hence the stale flag.
    if (!turnsStale_ && turnsScript_ == ws.get() && turns_.size() == sources && turnsDir_ == windDir) return;
    windRot = rotXYZ(windRot, pf::Vec3(0, windDir * oneDeg, 0));
    turns_.resize(sources);
    for (std::size_t i = 0; i < sources; ++i) {
        const WindDef& def = ws->winDef[i];
        turns_[i].placement = rotXYZ(turns_[i].placement, def.windRotVec);
        // Taken at 0 because update() has already moved each gust curve's own offset to the
        // current time.
        turns_[i].gust = sumAt(def.winGen, 0) * def.winGenSpeed;
    }
    turnsScript_ = ws.get();
    turnsDir_ = windDir;
    turnsStale_ = false;
}

pf::Vec3 Wind::getWindVect(const pf::Vec3& position) {
    if (!isFinite(position) || !ws || ws->winDef.empty()) return zeroVect;
    refreshTurns();
    const pf::Vec3 p = windRot.transformDirection(position);
    pf::Vec3 sum;
    for (std::size_t i = 0; i < turns_.size(); ++i) {
        const WindDef& def = ws->winDef[i];
        if (def.winGenSpeed == 0) continue;
        const SourceTurn& turn = turns_[i];
        const pf::Vec3 local = turn.placement.transformDirection(p - def.windPos);
        const float dist = sumAt(def.winDist, p.z);
        // With a distance sum of 2, a scale of 10 and p.x of 5 the bend curves are read at 25.
        const float bendAt = dist * def.winDistScale + p.x;
        const float up = bendAngle(sumAt(def.winVer, bendAt), def.winVerClip, def.winVerDeg);
        const float side = bendAngle(sumAt(def.winHor, bendAt), def.winHorClip, def.winHorDeg);
        const float masks =
            maskAt(def.winMask, 2, local.z) * maskAt(def.winMask, 1, local.y) * maskAt(def.winMask, 0, local.x);
        // The source blows along its own x axis, bent up about z and sideways about y: the first column of
        // rotXYZ(0, side, up) scaled by the blow.
        const float blow = windCoef * masks * turn.gust;
        const float cosUp = up == 0 ? 1.0f : std::cos(up);  // most sources bend one way only
        const float sinUp = up == 0 ? up : std::sin(up);
        const float cosSide = side == 0 ? 1.0f : std::cos(side);
        const float sinSide = side == 0 ? side : std::sin(side);
        const pf::Vec3 bent(cosSide * cosUp * blow, sinUp * blow, -sinSide * cosUp * blow);
        sum = sum + turn.placement.transformDirection(bent);
    }
    const pf::Vec3 result = windRot.transformDirection(sum);
    // One overflowing or NaN source spoils the whole sum; the zero vector keeps non-finite values
    // from the caller.
    return isFinite(result) ? result : zeroVect;
}

}  // namespace rcsim
