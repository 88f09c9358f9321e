/*
 * Opens a desktop window with an OpenGL context, tells the engine about its size, pause state and
 * quit requests, and lets a renderer draw through it. Native owns the SDL handles; open() either
 * completes them or closes what it had started, so once the constructor is done a non-null context
 * implies a window, and the drawing methods test the context alone. Each pollInput call pumps SDL
 * and passes window events to Native::handle, which calls back into reportScreen, setPaused or the
 * engine.
 */
#include "platform/input/SdlWindow.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/scene/Engine.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rcsim::platform {

namespace {

constexpr int kPeekBatch = 16;

/// SDL falls back to its offscreen or dummy driver when there is no display; that counts as a window only
/// when SDL_VIDEODRIVER asked for it (tests render off-screen that way).
bool isDisplayless(std::string_view driver) {
    if (driver != "offscreen" && driver != "dummy") return false;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not set, so a fallback to "offscreen" gives no window,
    // while SDL_VIDEODRIVER=offscreen lets open() go on.
    return requested == nullptr || *requested == '\0';
}

// SDL reads these attributes when it creates the window and the context, so open() calls this
// before either.
void requestCoreContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

}  // namespace

struct SdlWindow::Native {
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    ~Native() { close(); }

    void close() {
        // The context goes before its window, and video support last. Resetting the fields lets
        // open() call this after a failure and the destructor call it again without a second
        // delete or an unmatched SDL_QuitSubSystem.
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        context = nullptr;
        window = nullptr;
        videoStarted = false;
    }

    bool ours(const SDL_WindowEvent& event) const {
        return window != nullptr && event.windowID == SDL_GetWindowID(window);
    }

    static void handle(const SDL_Event& event, SdlWindow& owner) {
        if (event.type == SDL_QUIT) owner.engine().requestQuit();
        if (event.type == SDL_DISPLAYEVENT) owner.reportScreen();
        if (event.type != SDL_WINDOWEVENT || !owner.native_->ours(event.window)) return;
        const Uint8 what = event.window.event;
        if (what == SDL_WINDOWEVENT_CLOSE) owner.engine().requestQuit();
        if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_DISPLAY_CHANGED) owner.reportScreen();
        if (what == SDL_WINDOWEVENT_MINIMIZED) owner.setPaused(true);
        if (what == SDL_WINDOWEVENT_RESTORED) owner.setPaused(false);
    }
};

SdlWindow::SdlWindow(Engine& engine, WindowSettings settings)
    : EngineModule(engine), native_(std::make_unique<Native>()) {
    open(settings);
}

SdlWindow::~SdlWindow() = default;

void SdlWindow::open(const WindowSettings& settings) {
    Native& native = *native_;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::warning(std::string("SdlWindow: no video driver (") + SDL_GetError() + "); running without a window");
        return;
    }
    native.videoStarted = true;
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (isDisplayless(driver)) {
        Log::info("SdlWindow: no display (SDL offers only its " + std::string(driver) +
                  " driver); running without a window");
        native.close();
        return;
    }
    requestCoreContext();
    native.window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                         settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (native.window != nullptr) native.context = SDL_GL_CreateContext(native.window);
    // One test covers both failures, as without a window the context is still null. The message is
    // built before close(), whose SDL calls could replace the error text.
    if (native.context == nullptr) {
        Log::warning(std::string("SdlWindow: no OpenGL 3.3 core window (") + SDL_GetError() +
                     "); running without a window");
        native.close();
        return;
    }
    // The interval applies to the current context, which SDL_GL_CreateContext has just made this
    // one. A refusal is logged and the window stays in use.
    if (SDL_GL_SetSwapInterval(1) != 0) Log::info(std::string("SdlWindow: no vsync (") + SDL_GetError() + ")");
    reportScreen();
    Log::info("SdlWindow: " + TextNumbers::format(drawableWidth()) + "x" + TextNumbers::format(drawableHeight()) +
              " pixels, OpenGL 3.3 core, video driver " + std::string(driver));
}

void SdlWindow::pollInput() {
    if (!native_->videoStarted) return;
    SDL_PumpEvents();
    std::array<SDL_Event, kPeekBatch> batch;
    int count = 0;
    do {
        // This range holds quit, display and window events and stops short of the keyboard's. A
        // full batch means more may wait: 40 events come as 16, 16 and 8, and the 8 ends the loop.
        count = SDL_PeepEvents(batch.data(), kPeekBatch, SDL_GETEVENT, SDL_QUIT, SDL_SYSWMEVENT);
        for (int i = 0; i < count; ++i) Native::handle(batch[static_cast<std::size_t>(i)], *this);
    } while (count == kPeekBatch);
    // Events nobody here reads (clipboard, file drops, audio devices, render resets, user events) would
    // otherwise fill SDL's queue; the input ranges stay for SdlInput.
    SDL_FlushEvents(SDL_CLIPBOARDUPDATE, SDL_AUDIODEVICEREMOVED);
    // SDL numbers its sensor events between the two flushed ranges; a single flush across both
    // would drop readings meant for SdlInput.
    SDL_FlushEvents(SDL_RENDER_TARGETS_RESET, SDL_LASTEVENT);
}

void SdlWindow::reportScreen() {
    Native& native = *native_;
    if (native.window == nullptr) return;
    ScreenMetrics screen;
    SDL_GL_GetDrawableSize(native.window, &screen.width, &screen.height);
    if (screen.width <= 0 || screen.height <= 0) return;  // minimised
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(native.window);
    // The tests run left to right, so a negative display index never reaches SDL_GetDisplayDPI. A
    // DPI of 0 is refused and reported as kUnknownDpi.
    dpiKnown_ =
        display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && std::isfinite(dpi) && dpi > 0.0f;
    screen.dpi = dpiKnown_ ? dpi : kUnknownDpi;
    engine().setScreen(screen);
}

void SdlWindow::setPaused(bool paused) {
    // Repeated events for the same state stop here, so the engine hears of each change once.
    if (paused == paused_) return;
    paused_ = paused;
    engine().notifyApplicationPause(paused);
}

bool SdlWindow::hasContext() const {
    return native_->context != nullptr;
}

bool SdlWindow::makeCurrent() {
    Native& native = *native_;
    if (native.context == nullptr) {
        Log::warning("SdlWindow: no GL context to make current");
        return false;
    }
    if (SDL_GL_MakeCurrent(native.window, native.context) != 0) {
        Log::error(std::string("SdlWindow: GL context not made current: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SdlWindow::swapBuffers() {
    if (native_->context != nullptr) SDL_GL_SwapWindow(native_->window);
}

int SdlWindow::drawableWidth() const {
    if (native_->context == nullptr) return 0;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(native_->window, &width, &height);
    return width;
}

int SdlWindow::drawableHeight() const {
    if (native_->context == nullptr) return 0;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(native_->window, &width, &height);
    return height;
}

}  // namespace rcsim::platform
