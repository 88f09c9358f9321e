#pragma once
// The ad service where there is none (the desktop): every request fails.

#include "platform/services/AdService.h"

namespace rcsim::platform {

class NullAdService final : public AdService {
public:
    /// Logs the request and posts FailedToLoad for it.
    void request(AdKind kind) override;
    void show(AdKind) override {}
    void hide(AdKind) override {}
};

}  // namespace rcsim::platform
