#pragma once
// Screenshots: for one frame every camera that draws to the screen draws into
// one off-screen target of the screen's size instead (in the same depth order,
// so the picture is the screen's 3D view without the interface); after that
// frame's render the target's pixels are written as a PNG file and the cameras
// go back to the screen.
//
//   capture.request(engine, file);  // in update(), before the render
//   capture.finish();                // in onGui(), after the render

#include "platform/scene/Handle.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace rcsim::platform {
class Camera;
class Engine;
class RenderTarget;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class ScreenCapture {
public:
    /// Redirects the screen cameras for this frame's render; false with a log line when there is no
    /// camera or a capture is already pending.
    bool request(pf::Engine& engine, std::filesystem::path file);
    /// Writes the pending capture and gives the cameras back the screen; false when nothing was pending or
    /// the file could not be written.
    bool finish();
    bool pending() const { return target_ != nullptr; }

    /// folder / (stem + n + ".png") for the first n, from n up, that names no file; n becomes that number,
    /// so a new run never writes over an earlier run's pictures.
    static std::filesystem::path freeName(const std::filesystem::path& folder, std::string_view stem, int& n);

private:
    std::shared_ptr<pf::RenderTarget> target_;
    std::vector<pf::Handle<pf::Camera>> cameras_;
    std::filesystem::path file_;
};

}  // namespace rcsim
