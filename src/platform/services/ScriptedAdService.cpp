/*
 * Plays an ad service from one outcome queue per kind: script() fills it, request() takes its
 * front entry and sets loaded, and show() depends on that flag. Resulting events are posted, so a
 * listener sees them only at the next poll().
 */
#include "platform/services/ScriptedAdService.h"

namespace rcsim::platform {

void ScriptedAdService::script(AdKind kind, Outcome outcome) {
    state(kind).script.push_back(outcome);
}

bool ScriptedAdService::userCloses(AdKind kind) {
    KindState& s = state(kind);
    // Only shown is cleared below, so a closed banner can be shown again without a new request.
    if (!s.shown) return false;
    s.shown = false;
    post({kind, AdEventType::Closed, {}});
    return true;
}

void ScriptedAdService::request(AdKind kind) {
    record("request", kind);
    KindState& s = state(kind);
    if (s.script.empty() || s.script.front() == Outcome::Fail) {
        // Read before the pop, which may empty the queue and make a scripted failure look
        // unscripted.
        const bool scripted = !s.script.empty();
        if (scripted) s.script.pop_front();
        // A failed request also discards an ad of this kind loaded earlier.
        s.loaded = false;
        post({kind, AdEventType::FailedToLoad, scripted ? "scripted failure" : "not scripted"});
        return;
    }
    s.script.pop_front();
    s.loaded = true;
    post({kind, AdEventType::Loaded, {}});
}

void ScriptedAdService::show(AdKind kind) {
    record("show", kind);
    KindState& s = state(kind);
    if (!s.loaded || s.shown) return;
    s.shown = true;
    if (kind == AdKind::Interstitial) s.loaded = false;
    post({kind, AdEventType::Opened, {}});
}

void ScriptedAdService::hide(AdKind kind) {
    record("hide", kind);
    state(kind).shown = false;
}

void ScriptedAdService::record(std::string_view action, AdKind kind) {
    calls_.push_back(std::string(action) + " " + std::string(adKindName(kind)));
}

}  // namespace rcsim::platform
