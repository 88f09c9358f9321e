#pragma once
// Listens to an ad service and keeps, in order, the kind and type of each event its poll() delivered.

#include "platform/services/AdService.h"

#include <utility>
#include <vector>

namespace rcsim::test {

struct AdEventLog {
    std::vector<std::pair<rcsim::platform::AdKind, rcsim::platform::AdEventType>> events;
    explicit AdEventLog(rcsim::platform::AdService& service) {
        service.setListener(
            [this](const rcsim::platform::AdEvent& event) { events.emplace_back(event.kind, event.type); });
    }
};

}  // namespace rcsim::test
