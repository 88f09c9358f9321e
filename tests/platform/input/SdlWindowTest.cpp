/*
 * Opens real windows on SDL's off-screen driver and checks the GL context, the size passed on to
 * the engine, and how window events turn into pause and quit calls. SDL's queue carries the
 * events: a test pushes or causes one, runs a frame, then reads the window or engine. Helpers find
 * the window and the GL functions through the current context, so a test makes it current before
 * using them. The last test covers drivers that give no window, where the engine must run on.
 */
#include "platform/input/SdlWindow.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace pf = rcsim::platform;

namespace {

/// Real GL with no display, as CI runs it.
void useOffscreenVideo() {
    // Replaces any value already set. SDL reads it when video starts, so call this before adding
    // the window module.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// Keeps each call in order, so a missing, doubled or swapped pause shows when the lists are
// compared.
struct PauseRecorder : pf::Cloneable<PauseRecorder> {
    std::vector<bool> calls;
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

void pushWindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    // Events are matched to a window by id, which is looked up through the current context; call
    // makeCurrent first.
    event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

/// "4.5 (Core Profile) Mesa ..." → 45; read through SDL's loader, so no GL header is needed here.
int glVersionOfCurrentContext() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlVersion = 0x1F02;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // 0 stands for an unreadable version and fails the caller's check for at least 33.
    if (getString == nullptr) return 0;
    const auto* version = reinterpret_cast<const char*>(getString(kGlVersion));
    if (version == nullptr || version[0] < '0' || version[0] > '9' || version[1] != '.') return 0;
    // Takes one digit on each side of the dot: '4' and '5' give 4 * 10 + 5 = 45.
    return (version[0] - '0') * 10 + (version[2] - '0');
}

bool coreProfileOfCurrentContext() {
    using GetIntegerv = void (*)(unsigned int, int*);
    constexpr unsigned int kProfileMask = 0x9126;
    constexpr int kCoreBit = 0x1;
    auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    // Stays 0 if the function cannot be found, so the answer is then false.
    int mask = 0;
    if (getIntegerv != nullptr) getIntegerv(kProfileMask, &mask);
    return (mask & kCoreBit) != 0;
}

}  // namespace

TEST(SdlWindow, OpensAGl33CoreContextOfTheAskedSize) {
    useOffscreenVideo();
    pf::Engine engine;
    auto& window = engine.addModule<pf::SdlWindow>(pf::WindowSettings{"test", 320, 240});
    // A missing context is a failure here, never a skip: CI has Mesa's off-screen GL.
    ASSERT_TRUE(window.hasContext());
    EXPECT_EQ(window.drawableWidth(), 320);
    EXPECT_EQ(window.drawableHeight(), 240);
    EXPECT_EQ(engine.screen().width, 320);
    EXPECT_EQ(engine.screen().height, 240);
    // The dpi may be unknown off screen; the engine must then hold no positive value rather than
    // an invented one.
    EXPECT_TRUE(window.dpiKnown() ? engine.screen().dpi > 0.0f : engine.screen().dpi <= 0.0f);
    ASSERT_TRUE(window.makeCurrent());
    // A driver may hand out a newer context than the 3.3 asked for, so this is a lower bound.
    EXPECT_GE(glVersionOfCurrentContext(), 33);
    EXPECT_TRUE(coreProfileOfCurrentContext());
    window.swapBuffers();
}

TEST(SdlWindow, ResizeReportsTheNewDrawableSizeToTheEngine) {
    useOffscreenVideo();
    pf::Engine engine;
    auto& window = engine.addModule<pf::SdlWindow>(pf::WindowSettings{"test", 320, 240});
    ASSERT_TRUE(window.hasContext());
    ASSERT_TRUE(window.makeCurrent());
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
    // The new size reaches the window module and the engine only when a frame handles SDL's
    // events.
    engine.runFrame(0.01f);
    EXPECT_EQ(window.drawableWidth(), 400);
    EXPECT_EQ(engine.screen().width, 400);
    EXPECT_EQ(engine.screen().height, 300);
}

TEST(SdlWindow, MinimisingPausesAndTheCloseButtonQuits) {
    useOffscreenVideo();
    pf::Engine engine;
    auto& window = engine.addModule<pf::SdlWindow>(pf::WindowSettings{"test", 320, 240});
    ASSERT_TRUE(window.hasContext());
    ASSERT_TRUE(window.makeCurrent());
    auto& recorder = engine.createNode("n").addComponent<PauseRecorder>();
    // Lets events left from opening the window pass before the ones under test are pushed.
    engine.runFrame(0.01f);

    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    engine.runFrame(0.01f);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);  // restored from maximised: no second resume
    engine.runFrame(0.01f);
    // Two restore events follow one minimise, yet only one resume may be reported.
    EXPECT_EQ(recorder.calls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(engine.quitRequested());

    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    engine.runFrame(0.01f);
    EXPECT_TRUE(engine.quitRequested());
}

// Each row makes the window fail at a different stage; both must leave an object whose methods can
// still be called, with no size and no context.
TEST(SdlWindow, WithoutAWorkingVideoDriverItStaysClosedWithALogLine) {
    struct Row {
        const char* driver;
        const char* logged;
    };
    const std::vector<Row> rows = {
        {"dummy", "no OpenGL 3.3 core window"},  // a driver without GL
        {"no-such-driver", "no video driver"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.driver);
        setenv("SDL_VIDEODRIVER", row.driver, 1);
        pf::LogCapture log;
        pf::Engine engine;
        auto& window = engine.addModule<pf::SdlWindow>();
        EXPECT_FALSE(window.hasContext());
        EXPECT_TRUE(log.contains(row.logged));
        EXPECT_EQ(window.drawableWidth(), 0);
        EXPECT_FALSE(window.makeCurrent());
        window.swapBuffers();
        engine.runFrame(0.01f);  // the loop goes on headless
        // With no window to report a size, the engine keeps its default screen width.
        EXPECT_EQ(engine.screen().width, pf::ScreenMetrics{}.width);
    }
    // The variable belongs to the whole process, so the bad driver name must not stay for tests
    // that run later.
    useOffscreenVideo();
}
