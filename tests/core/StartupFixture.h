#pragma once
// A context made the way the app makes it: a headless engine with input,
// physics, rendering, the UI, the shipped resources (the app's by default)
// with every component type the app's content carries, screens and the
// context settings on a data folder inside a temporary sandbox. The
// constructor creates the context, which runs its creation step (edition,
// bootstrap file, content address) at once; frames then run the staged
// start-up unless markStarted() skips it. The destructor resets the
// context's class-wide state.
//
// FakeWorker stands in for the start-up worker: it stores stage 2 only when
// the test calls release().

#include "core/Context.h"
#include "core/ContextSettings.h"
#include "core/ThreadedJob.h"
#include "support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rcsim::platform {
class Engine;
}

namespace rcsim::test {

class FakeWorker : public ThreadedJob {
public:
    explicit FakeWorker(Context& context) : context_(context) {}
    ~FakeWorker() override;
    /// Lets the job store stage 2 and waits until it has.
    void release();
    void ThreadFunction() override;

private:
    Context& context_;
    std::atomic<bool> released_{false};
};

class StartupFixture {
public:
    struct Options {
        std::filesystem::path resources{};  ///< empty: the app's shipped resources
        std::string identifier{};           ///< application identifier (empty: the desktop all-models edition)
        std::string contentRoot{};          ///< empty: a root where nothing listens
        bool fakeWorker = false;            ///< the start-up worker is a FakeWorker (see worker())
        bool awaitWorker = false;           ///< ContextSettings::awaitStartupWorker
        /// Runs on the data folder before the context is created (stored preferences, cached files).
        std::function<void(const std::filesystem::path& dataDir)> prepareData{};
    };

    StartupFixture();
    explicit StartupFixture(Options options);
    ~StartupFixture();
    StartupFixture(const StartupFixture&) = delete;
    StartupFixture& operator=(const StartupFixture&) = delete;

    pf::Engine& engine() { return *engine_; }
    Context& context() { return *context_; }
    Context* operator->() { return context_; }
    ContextSettings& settings() { return *settings_; }
    const TempDir& sandbox() const { return sandbox_; }
    std::filesystem::path dataDir() const { return sandbox_ / "data"; }
    /// The fake start-up worker once the first frame has made it (null before, or without fakeWorker).
    FakeWorker* worker() const { return worker_; }

    /// initState 10: the next frames do the per-frame housekeeping.
    void markStarted();
    void runFrames(int count);

private:
    TempDir sandbox_;
    std::unique_ptr<pf::Engine> engine_;
    ContextSettings* settings_ = nullptr;
    Context* context_ = nullptr;
    FakeWorker* worker_ = nullptr;
};

}  // namespace rcsim::test
