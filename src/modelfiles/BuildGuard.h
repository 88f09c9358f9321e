#pragma once
// Removes a half-built node tree when a mesh build throws, so a failed build
// leaves no node behind.

#include "platform/scene/Engine.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace rcsim {

namespace pf = rcsim::platform;

class BuildGuard {
public:
    BuildGuard(pf::Engine& engine, pf::Node& root) : engine_(engine), root_(root.handle()) {}
    ~BuildGuard() {
        if (!released_ && root_) engine_.destroyImmediate(*root_);
    }
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;
    /// The build succeeded: keep the tree.
    void release() { released_ = true; }

private:
    pf::Engine& engine_;
    pf::Handle<pf::Node> root_;
    bool released_ = false;
};

}  // namespace rcsim
