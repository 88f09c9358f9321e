// rcsim's desktop entry point: reads the command line, finds the data and
// resources folders, builds the engine with its modules and runs frames until
// asked to stop (quit, --frames, --seconds).

#include "AppComponents.h"
#include "CommandLine.h"
#include "FlightReport.h"
#include "QuitOnEscape.h"

#include "core/Context.h"
#include "core/ContextSettings.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/input/SdlWindow.h"
#include "platform/io/AppInfo.h"
#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/res/Resources.h"
#include "platform/res/Screens.h"
#include "platform/scene/Engine.h"
#include "platform/ui/InputUiSource.h"
#include "platform/ui/UiSystem.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kStartScreen = 0;
// Whole-number division: 16666 microseconds.
constexpr auto kFramePeriod = std::chrono::microseconds(1'000'000 / 60);  // 60 fps cap

// Asked before each frame, so --frames 3 lets the counts 0, 1 and 2 through and stops at 3, and
// --frames 0 runs no frame at all.
bool shouldStop(const pf::Engine& engine, const rcsim::app::LaunchOptions& options, long framesRun) {
    if (engine.quitRequested()) return true;
    if (options.frames && framesRun >= *options.frames) return true;
    return options.seconds && engine.time().unscaledTime() >= *options.seconds;
}

/// Runs frames until asked to stop; false when the application context refused to start.
bool run(pf::Engine& engine, const rcsim::app::LaunchOptions& options) {
    long framesRun = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    while (!shouldStop(engine, options, framesRun)) {
        engine.runFrame();
        ++framesRun;
        // Looked at after each frame, ahead of the wait and the closing log line, so a refused
        // start leaves at once.
        if (rcsim::Context::noStart) return false;
        if (!engine.headless()) {
            // The deadline moves on by a fixed period and not from the present time, so small
            // delays in waking don't add up. After a 50 ms frame it lies in the past, sleep_until
            // returns at once and the next frames run without a pause until they have caught up.
            nextFrame += kFramePeriod;
            std::this_thread::sleep_until(nextFrame);
        }
    }
    pf::Log::info("rcsim: stopped after " + std::to_string(framesRun) + " frames");
    return true;
}

}  // namespace

// Exit codes: 0 after a normal stop or --help, 1 when the data folder, input script or start
// screen can't be had, 2 for a bad command line, 3 when the application context refused to start.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = rcsim::app::parseCommandLine(args, std::getenv("RCSIM_APP_ID"));
    if (!parsed.options) {
        std::cerr << "rcsim: " << parsed.error << '\n' << rcsim::app::usageText();
        return 2;
    }
    const rcsim::app::LaunchOptions& options = *parsed.options;
    if (options.showHelp) {
        std::cout << rcsim::app::usageText();
        return 0;
    }

    const auto info = pf::AppInfo::detect({options.appId, options.dataDir, options.resourcesDir});
    if (!info) {
        std::cerr << "rcsim: no usable data folder (set --data-dir)\n";
        return 1;
    }
    pf::Log::setFile(info->dataFolder / "rcsim.log");
    pf::Log::info("rcsim " + info->version + ": data " + info->dataFolder.string() + ", resources " +
                  info->resourcesFolder.string());

    pf::Engine engine;
    engine.setHeadless(options.headless);
    pf::SdlWindow* window = nullptr;
    if (!options.headless) {
        window = &engine.addModule<pf::SdlWindow>(pf::WindowSettings{"rcsim", 1280, 720});
        // Falls back to a headless run. The null window keeps the renderer from being added, and
        // from here on engine.headless() must be asked instead of options.headless, since the two
        // now differ.
        if (!window->hasContext()) {
            pf::Log::info("rcsim: no window could be opened; running headless");
            engine.setHeadless(true);
            window = nullptr;
        }
    }
    auto& input = engine.addModule<pf::Input>();
    if (!engine.headless()) input.addSource(std::make_unique<pf::SdlInput>());  // headless runs stay deterministic
    // A script is also played in a run with a window, as a second source beside SdlInput.
    if (!options.inputScript.empty()) {
        auto script = pf::ScriptedInput::load(options.inputScript);
        if (!script) {
            std::cerr << "rcsim: cannot read the input script " << options.inputScript << '\n';
            return 1;
        }
        input.addSource(std::move(script));
    }
    // QuitOnEscape keeps a reference to input, so the Input module has to be added before it.
    engine.addModule<rcsim::app::QuitOnEscape>(input);
    engine.addModule<pf::Audio>(pf::AudioOptions{.forceNullBackend = engine.headless()});
    engine.addModule<pf::PhysicsWorld>();
    engine.addModule<pf::RenderWorld>();
    if (window) engine.addModule<pf::GlRenderer>(*window);
    engine.addModule<pf::UiSystem>(std::make_unique<pf::InputUiSource>(input));
    auto& resources = engine.addModule<pf::Resources>(info->resourcesFolder);
    // Must come before screens.load() below, so that the component types are known by the time
    // content is loaded.
    rcsim::app::registerAllComponents(resources.components());
    // What the start screen's application context starts from.
    auto& settings = engine.addModule<rcsim::ContextSettings>(*info);
    settings.contentRoot = options.contentRoot;
    settings.test = options.screen == "play" ? 2 : 0;
    settings.startModel = options.model;
    // Follows the engine's state, so a run whose window failed to open waits as well.
    settings.awaitStartupWorker = engine.headless();
    // The engine holds the module; this reference serves to read the summary after the last frame,
    // while the engine is still alive.
    auto& report = engine.addModule<rcsim::app::FlightReport>();
    auto& screens = engine.addModule<pf::Screens>(resources);
    if (!screens.load(kStartScreen)) {
        pf::Log::error("rcsim: the start screen is missing from " + info->resourcesFolder.string());
        return 1;
    }

    const bool ran = run(engine, options);
    // Standard output gets the report only from a headless run on the play screen, including one
    // that became headless for want of a window.
    if (ran && engine.headless() && options.screen == "play") std::cout << report.summary() << '\n';
    if (!ran) {
        std::cerr << "rcsim: the application identifier \"" << info->identifier
                  << "\" names no edition (--app-id or RCSIM_APP_ID); see " << (info->dataFolder / "rcsim.log").string()
                  << '\n';
        return 3;
    }
    return 0;
}
