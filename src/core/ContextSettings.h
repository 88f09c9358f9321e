#pragma once
// What the desktop entry point hands the application context before the
// start screen creates it: an engine module holding the application and
// device information, the content root and the developer's start setting.
// The context runs its staged start-up only when the engine has this module
// (a context made without it, as the catalogue tests do, is set up by hand).
//
//   auto& settings = engine.addModule<ContextSettings>(appInfo);
//   settings.contentRoot = "http://127.0.0.1:8000";  // --content-root
//   settings.test = 2;                                // --screen play

#include "platform/io/AppInfo.h"
#include "platform/net/HttpOptions.h"
#include "platform/scene/EngineModule.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace rcsim {

namespace pf = rcsim::platform;

class Context;
class ThreadedJob;

class ContextSettings : public pf::EngineModule {
public:
    /// The limits of the start-up's blocking requests: short, so that a missing server costs little.
    static pf::HttpOptions defaultRequestOptions() {
        pf::HttpOptions options;
        options.connectTimeoutMs = 1500;
        options.totalTimeoutMs = 8000;
        return options;
    }

    ContextSettings(pf::Engine& engine, pf::AppInfo appInfo) : EngineModule(engine), info(std::move(appInfo)) {}
    std::string_view name() const override { return "ContextSettings"; }

    pf::AppInfo info;         ///< identifier (empty: the desktop all-models edition), version, folders, device
    std::string contentRoot;  ///< replaces the built-in content root when not empty
    int test = 0;             ///< 2: the start-up opens the play screen instead of the main menu
    std::string startModel;   ///< product id of the model the start-up picks; empty: the edition's first
    pf::HttpOptions requestOptions = defaultRequestOptions();  ///< limits of the context's blocking requests
    /// The frame that finds the start-up worker running waits for it, so that a headless run, whose frames
    /// go as fast as the CPU allows, takes the same steps in the same frames every time.
    bool awaitStartupWorker = false;
    /// Makes the start-up worker; empty: the content preload (ThreadedLoad). Tests put a fake here.
    std::function<std::unique_ptr<ThreadedJob>(Context&)> makeStartupWorker;
};

}  // namespace rcsim
