#pragma once
// Advertising as the system sees it: request an ad, show it, hide it, and
// hear back through events. Implementations may post events from any thread;
// poll() delivers them, in order, on the thread that calls it (the main
// thread, once per frame).

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::platform {

enum class AdKind { Banner, Interstitial };

enum class AdEventType {
    Loaded,        ///< the requested ad is ready to show
    FailedToLoad,  ///< the request failed; message says why
    Opened,        ///< the ad is on screen
    Closed,        ///< the user dismissed the ad
};

struct AdEvent {
    AdKind kind = AdKind::Banner;
    AdEventType type = AdEventType::Loaded;
    std::string message;  ///< reason of a failure, else empty
};

std::string_view adKindName(AdKind kind);

class AdService {
public:
    using Listener = std::function<void(const AdEvent&)>;

    virtual ~AdService() = default;

    virtual void request(AdKind kind) = 0;
    virtual void show(AdKind kind) = 0;
    virtual void hide(AdKind kind) = 0;

    /// Receives the events delivered by poll(); without a listener they are dropped.
    void setListener(Listener listener);
    /// Delivers the events posted since the last call.
    void poll();

protected:
    /// Queues an event for the next poll(); safe from any thread.
    void post(AdEvent event);

private:
    std::mutex mutex_;
    std::vector<AdEvent> pending_;     ///< guarded by mutex_
    std::vector<AdEvent> delivering_;  ///< poll()'s own, reused to avoid allocating each frame
    Listener listener_;
};

}  // namespace rcsim::platform
