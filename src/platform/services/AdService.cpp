/*
 * Passes events from posting threads to the polling thread by swapping two vectors under a lock.
 */
#include "platform/services/AdService.h"

#include <utility>

namespace rcsim::platform {

std::string_view adKindName(AdKind kind) {
    return kind == AdKind::Banner ? "banner" : "interstitial";
}

void AdService::setListener(Listener listener) {
    listener_ = std::move(listener);
}

void AdService::poll() {
    {
        std::lock_guard lock(mutex_);
        delivering_.swap(pending_);
    }
    // The lock is already released, so a listener may cause another post() without deadlock; that
    // event waits in pending_ for the next poll().
    if (listener_)
        for (const AdEvent& event : delivering_) listener_(event);
    delivering_.clear();
}

void AdService::post(AdEvent event) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(event));
}

}  // namespace rcsim::platform
