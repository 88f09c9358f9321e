#pragma once
// A test context: an Engine with a Resources module on a shipped-resources
// folder, a Context component set up on a data folder inside a temporary
// sandbox, and a sibling folder "outside" with a sentinel file. outsideData()
// snapshots everything in the sandbox except the data folder, so a test can
// check that nothing around the data folder was written or deleted.

#include "core/Context.h"
#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {
class Engine;
}

namespace rcsim::test {

class ContextFixture {
public:
    /// resources: the shipped-resources root (an empty folder in the sandbox when empty).
    explicit ContextFixture(std::filesystem::path resources = {}, std::string_view identifier = "com.larkhaven.vtall");
    ~ContextFixture();
    ContextFixture(const ContextFixture&) = delete;
    ContextFixture& operator=(const ContextFixture&) = delete;

    pf::Engine& engine() { return *engine_; }
    Context& context() { return *context_; }
    Context* operator->() { return context_; }
    const TempDir& sandbox() const { return sandbox_; }
    /// The context's data folder (sandbox/data).
    std::filesystem::path dataDir() const { return sandbox_ / "data"; }

    /// Relative path → content (folders as "<dir>", links as "-> target") of everything in the sandbox
    /// outside the data folder.
    std::map<std::string, std::string> outsideData() const;

private:
    TempDir sandbox_;
    std::unique_ptr<pf::Engine> engine_;
    Context* context_ = nullptr;
};

}  // namespace rcsim::test
