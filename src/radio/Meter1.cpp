// Axis meter of the game-pad calibration wizard.

#include "radio/Meter1.h"

#include "core/Context.h"
#include "platform/input/Input.h"
#include "platform/io/TextNumbers.h"
#include "radio/ControlerData.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace rcsim {

namespace pf = rcsim::platform;

namespace {

constexpr float kMinTravel = 0.2f;  // smallest held deflection that counts as a movement

std::string axisName(int index) {
    return "X" + pf::TextNumbers::format(static_cast<long long>(index) + 1);
}

std::size_t at(int i) {
    return static_cast<std::size_t>(i);
}

/// A usable time or interval: finite and not negative (a bad value reads as 0).
float sane(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

Meter1::Meter1(const pf::Input& input) {
    std::array<pf::AxisId, ctrNum> ids{};
    // Axis names are resolved once here, so later reads use only the ids. The reader keeps a
    // reference to input, not a copy.
    for (int i = 0; i < ctrNum; ++i) ids[at(i)] = input.axisId(axisName(i));
    reader_ = [&input, ids](int i) { return input.getAxis(ids[at(i)]); };
}

Meter1::Meter1(AxisReader reader) : reader_(std::move(reader)) {}

void Meter1::init(float mt, float dt) {
    dTime1 = dt;
    maxTime1 = mt;
    // Every later deflection is measured against this baseline, so the axes should be at rest when
    // init runs.
    readAll(cpos1);
    ignoreNum = 0;
    reset();
}

void Meter1::reset() {
    ready = false;
    maxTime = maxTime1;
    dTime = dTime1;
    // A zero, negative or non-finite interval takes no samples rather than dividing by it.
    const float interval = sane(dTime1);
    const float slots = interval > 0 ? sane(maxTime1) / interval : 0;
    constexpr float kMaxSlots = 1e6f;  // bounds the buffers for absurd settings
    // 5 s at 0.1 s gives 50 slots plus 10 spare, 60 in all.
    sampSize = static_cast<int>(slots < kMaxSlots ? slots : kMaxSlots) + 10;
    sampInd.assign(at(sampSize), 0);
    sampDif.assign(at(sampSize), 0);
    sampValue.assign(at(sampSize), 0);
    elapsTime = 0;
    ind = 0;
    // maxTime counts down, so sample times do too: with 5 s and 0.1 s the first is due below 4.9.
    nextTime = maxTime - dTime;
    ready = true;
    checkCode = NOT_FOUND;
}

void Meter1::update(float dt) {
    if (!ready) return;
    if (!std::isfinite(dt)) dt = 0;
    maxTime -= dt;
    if (maxTime < 0) ready = false;
    elapsTime += dt;
    // At most one sample is taken per call; after a long frame the following calls catch up.
    if (maxTime < nextTime) {
        sample();
        nextTime -= dTime;
    }
    // A found axis has an index of 0 or more, which ends the checks until the next reset.
    if (checkCode < 0) runCheck();
}

void Meter1::setChan(Context& ctx, int i) const {
    if (i < 0 || i >= ControlerData::ind || !ctx.cd) return;
    ControlerData& cd = *ctx.cd;
    const std::size_t e = at(i);
    cd.ctlChanInd[e] = chanInd;
    cd.ctlChanName[e] = axisName(chanInd);
    cd.ctlChanDir[e] = chanDir;
    cd.ctlChanPosCoef[e] = chanPosCoef;
    cd.ctlChanNegCoef[e] = chanNegCoef;
    cd.ctlChanCenter[e] = chanCenter;
}

void Meter1::readAll(std::array<float, ctrNum>& into) const {
    for (int i = 0; i < ctrNum; ++i) {
        const float value = reader_ ? reader_(i) : 0.0f;
        into[at(i)] = std::isfinite(value) ? value : 0.0f;
    }
}

bool Meter1::ignored(int axis) const {
    for (int k = 0; k < ignoreNum; ++k)
        if (ignoreInd[at(k)] == axis) return true;
    return false;
}

void Meter1::sample() {
    if (ind >= sampSize) return;
    readAll(cpos2);
    int best = 0;
    float bestDif = -1;
    for (int i = 0; i < ctrNum; ++i) {
        // Copying the baseline gives an ignored axis a change of 0, so it cannot beat one that
        // moved.
        if (ignored(i)) cpos2[at(i)] = cpos1[at(i)];
        const float dif = std::fabs(cpos2[at(i)] - cpos1[at(i)]);
        if (dif > bestDif) {  // strictly larger: the lower axis wins a tie
            best = i;
            bestDif = dif;
        }
    }
    sampInd[at(ind)] = best;
    sampDif[at(ind)] = bestDif;
    sampValue[at(ind)] = cpos2[at(best)];
    ++ind;
}

void Meter1::runCheck() {
    // The frame that uses up the time has already cleared ready, so it reports a time-out without
    // judging its own sample.
    if (!ready) {
        checkCode = TIME_OUT;
        return;
    }
    checkCode = NOT_FOUND;
    const float interval = sane(dTime);
    if (interval <= 0) return;
    const float window = sane(checkMovementInterval) / interval;      // samples in the detection window
    // A 1 s window at 0.1 s needs 10 samples. The upper bound keeps n at or below ind, so ind - n
    // is never negative.
    if (window < 1 || window >= static_cast<float>(ind) + 1) return;  // too few samples yet
    const int n = static_cast<int>(window);
    int biggest = ind - n;
    float a = sampDif[at(biggest)];
    for (int k = ind - n; k < ind; ++k) {
        if (sampDif[at(k)] > sampDif[at(biggest)]) biggest = k;
        if (sampDif[at(k)] < a) a = sampDif[at(k)];
    }
    const float b = sampDif[at(biggest)];
    // The hold counts when the largest and smallest change in the window differ by less than
    // checkMinDifference and even the smallest exceeds kMinTravel.
    if (!(b - a < checkMinDifference && a > kMinTravel)) return;
    chanInd = sampInd[at(biggest)];
    chanName = axisName(chanInd);
    chanDir = sampValue[at(biggest)] > 0 ? 1.0f : -1.0f;
    // Scales the held travel to 1: a change of 0.8 gives 1.25.
    chanPosCoef = 1 / b;  // b > 0.2 here
    chanNegCoef = chanPosCoef;
    chanCenter = cpos1[at(chanInd)];
    // Remembered across reset, so the next search passes over this axis; init clears the list.
    if (ignoreNum < ctrNum) ignoreInd[at(ignoreNum++)] = chanInd;
    checkCode = chanInd;
}

}  // namespace rcsim
