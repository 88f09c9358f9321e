/*
 * Takes a screenshot in two steps around one render. request() points the active cameras that have
 * no target texture at a new render target and stores target, cameras and file; finish() undoes
 * this and writes the picture. target_ doubles as the pending mark, so a second request is refused
 * until finish() has run.
 */
#include "core/ScreenCapture.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace rcsim {

bool ScreenCapture::request(pf::Engine& engine, fs::path file) {
    if (pending()) {
        pf::Log::warning("Screenshot: a capture is already pending, " + file.string() + " is not taken");
        return false;
    }
    pf::RenderWorld* render = engine.module<pf::RenderWorld>();
    if (render == nullptr) {
        pf::Log::warning("Screenshot: no render world, nothing to capture");
        return false;
    }
    std::vector<pf::Handle<pf::Camera>> cameras;
    for (const pf::Handle<pf::Camera>& handle : render->camerasByDepth()) {
        const pf::Camera* camera = handle.get();
        if (camera != nullptr && camera->isActiveAndEnabled() && !camera->targetTexture()) cameras.push_back(handle);
    }
    if (cameras.empty()) {
        pf::Log::warning("Screenshot: no camera draws to the screen, nothing to capture");
        return false;
    }
    // No camera has been touched up to here, so a failed creation needs no undoing.
    std::shared_ptr<pf::RenderTarget> target = pf::RenderTarget::create(engine.screen().width, engine.screen().height);
    if (!target) return false;
    target->setName("Screenshot");
    for (const pf::Handle<pf::Camera>& camera : cameras) camera->setTargetTexture(target);
    target_ = std::move(target);
    cameras_ = std::move(cameras);
    file_ = std::move(file);
    return true;
}

bool ScreenCapture::finish() {
    if (!pending()) return false;
    // Cameras go back before the file is written, so a failed write still restores the screen. A
    // camera destroyed since the request, or given another target, is left alone.
    for (const pf::Handle<pf::Camera>& handle : cameras_)
        if (pf::Camera* camera = handle.get(); camera != nullptr && camera->targetTexture() == target_)
            camera->setTargetTexture(nullptr);
    const bool written = pf::ImageCodec::writePng(file_, target_->pixels(), target_->width(), target_->height());
    if (written) pf::Log::info("Screenshot written to " + file_.string());
    target_.reset();
    cameras_.clear();
    return written;
}

// With shot3.png and shot4.png present, stem "shot" and n = 3 give shot5.png and n = 5. n is not
// moved past the name found, so asking again before that file exists returns the same one.
fs::path ScreenCapture::freeName(const fs::path& folder, std::string_view stem, int& n) {
    for (;; ++n) {
        fs::path file = folder / (std::string(stem) + pf::TextNumbers::format(n) + ".png");
        if (!pf::FileIO::exists(file)) return file;
    }
}

}  // namespace rcsim
