#pragma once
// An ad service driven by a test: the test says which requests load or fail
// and when the user closes the ad on screen; every call is recorded as
// "request banner", "show interstitial", "hide banner", ...
//
// show() opens an ad only when one of that kind is loaded; an interstitial
// is used up by showing it, a banner stays loaded. hide() takes an ad off
// screen without a Closed event (the app did it, not the user).

#include "platform/services/AdService.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace rcsim::platform {

class ScriptedAdService final : public AdService {
public:
    enum class Outcome { Load, Fail };

    /// Queues the outcome of the next request of this kind, in order; requests beyond the script fail.
    void script(AdKind kind, Outcome outcome);
    /// The user dismisses the ad of this kind on screen (posts Closed); false when none is shown.
    bool userCloses(AdKind kind);

    void request(AdKind kind) override;
    void show(AdKind kind) override;
    void hide(AdKind kind) override;

    const std::vector<std::string>& calls() const { return calls_; }

private:
    struct KindState {
        std::deque<Outcome> script;
        bool loaded = false;
        bool shown = false;
    };
    KindState& state(AdKind kind) { return kinds_[static_cast<std::size_t>(kind)]; }
    const KindState& state(AdKind kind) const { return kinds_[static_cast<std::size_t>(kind)]; }
    void record(std::string_view action, AdKind kind);

    std::array<KindState, 2> kinds_;
    std::vector<std::string> calls_;
};

}  // namespace rcsim::platform
