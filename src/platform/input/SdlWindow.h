#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (vsync on, resizable, high-DPI
// aware), as an engine module. Add it before the renderer, which draws through it as a GlSurface:
//   auto& window = engine.addModule<SdlWindow>(WindowSettings{...});
//   if (!window.hasContext()) engine.setHeadless(true);
// When no video driver works (no display, or only SDL's offscreen or dummy driver without SDL_VIDEODRIVER
// asking for it) or GL 3.3 core is missing, it logs why and stays closed; the program then runs headless.
//
// In its pollInput hook it handles the window's own events (SDL_QUIT and window events; input events are
// SdlInput's): the close button calls engine.requestQuit(), minimising and restoring call
// engine.notifyApplicationPause(true / false), and a resize or a move to another display reports the new
// drawable size and DPI to engine.setScreen. A display that reports no DPI gives kUnknownDpi.

#include "platform/render/GlSurface.h"
#include "platform/scene/EngineModule.h"

#include <memory>
#include <string>
#include <string_view>

namespace rcsim::platform {

struct WindowSettings {
    std::string title = "rcsim";
    int width = 1280;  ///< window points (pixels on a normal-density screen)
    int height = 720;  ///< window points
};

class SdlWindow final : public EngineModule, public GlSurface {
public:
    static constexpr float kUnknownDpi = -1.0f;  ///< reported when the display gives no dots per inch

    explicit SdlWindow(Engine& engine, WindowSettings settings = {});
    ~SdlWindow() override;

    std::string_view name() const override { return "SdlWindow"; }
    void pollInput() override;

    bool hasContext() const override;
    bool makeCurrent() override;
    void swapBuffers() override;
    int drawableWidth() const override;   ///< pixels
    int drawableHeight() const override;  ///< pixels

    /// False when the display reported no DPI (the engine's screen then holds kUnknownDpi).
    bool dpiKnown() const { return dpiKnown_; }

private:
    struct Native;

    void open(const WindowSettings& settings);
    void reportScreen();
    void setPaused(bool paused);

    std::unique_ptr<Native> native_;
    bool dpiKnown_ = false;
    bool paused_ = false;
};

}  // namespace rcsim::platform
