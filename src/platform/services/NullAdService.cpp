/*
 * Answers each request with a queued failure, so a listener hears of it from poll(), not from
 * inside request().
 */
#include "platform/services/NullAdService.h"

#include "platform/io/Log.h"

namespace rcsim::platform {

void NullAdService::request(AdKind kind) {
    Log::info("ads: no ad service here; the " + std::string(adKindName(kind)) + " request fails");
    post({kind, AdEventType::FailedToLoad, "no ad service"});
}

}  // namespace rcsim::platform
