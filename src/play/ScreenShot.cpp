/*
 * Takes a still by lending the node's camera an off-screen target for one draw, then encoding the
 * pixels and writing them to disk. onEndOfFrame is the trigger: it turns a key press or a pending
 * takeHiResShot into one call of capture. capture checks the camera and the size first, gives the
 * camera its former target back right after the draw, and asks ScreenShotName and freeName for a
 * path only once the picture is encoded. A failure up to that point therefore touches nothing on
 * disk.
 */
#include "play/ScreenShot.h"

#include "core/Context.h"
#include "core/FileUtils.h"
#include "platform/input/Input.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTarget.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <chrono>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim {

namespace {

// Limit for either side on its own: capture accepts 1 to 16384 inclusive for width and for height.
constexpr int kLargestSide = 16384;  ///< pixels

// Pads to two places, so 7 gives "07" and 12 gives "12"; value must not be negative.
std::string twoDigits(int value) {
    return (value < 10 ? "0" : "") + pf::TextNumbers::format(value);
}

// localtime_r fills the caller's struct, so the result does not depend on the shared buffer that
// localtime uses.
std::tm localNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

/// The camera's pixels as an opaque RGB picture (the sky's clear colour has alpha 0).
std::vector<pf::Rgba8> opaque(const std::vector<pf::Rgba8>& pixels) {
    // Works on a copy, so the caller's pixels keep their alpha.
    std::vector<pf::Rgba8> result = pixels;
    for (pf::Rgba8& pixel : result) pixel.a = 255;
    return result;
}

}  // namespace

std::string ScreenShot::ScreenShotName(const std::string& dataFolder, int width, int height, const std::tm& local) {
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: a tm_mon of 4 prints as
    // "05". Running from year down to second with padded fields, the names of stills of one size
    // sort by time.
    const std::string stamp = pf::TextNumbers::format(local.tm_year + 1900) + "-" + twoDigits(local.tm_mon + 1) + "-" +
                              twoDigits(local.tm_mday) + "_" + twoDigits(local.tm_hour) + "-" +
                              twoDigits(local.tm_min) + "-" + twoDigits(local.tm_sec);
    return dataFolder + "/../screenshots/screen_" + pf::TextNumbers::format(width) + "x" +
           pf::TextNumbers::format(height) + "_" + stamp + ".png";
}

std::string ScreenShot::ScreenShotName(int width, int height) {
    const Context* context = Context::getContext();
    // An empty data path counts as no context, because "" + "/../screenshots" would start at the
    // file system root.
    const std::string folder = context != nullptr && !context->apath.empty() ? context->apath : ".";
    return ScreenShotName(folder, width, height, localNow());
}

fs::path ScreenShot::freeName(const fs::path& name) {
    // The error_code overload of exists does not throw and returns false when the status cannot be
    // read, so such a name counts as free and the loop below ends.
    std::error_code error;
    if (!fs::exists(name, error)) return name;
    // Splits off the extension so the number lands before it: "a/s.png" becomes "a/s_2.png", then
    // "a/s_3.png".
    const fs::path stem = name.parent_path() / name.stem();
    const std::string extension = name.extension().string();
    for (int n = 2;; ++n) {
        fs::path candidate = stem.string() + "_" + pf::TextNumbers::format(n) + extension;
        if (!fs::exists(candidate, error)) return candidate;
    }
}

bool ScreenShot::capture() {
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (camera == nullptr) {
        pf::Log::warning("ScreenShot: no camera on " + node().name());
        return false;
    }
    if (resWidth < 1 || resHeight < 1 || resWidth > kLargestSide || resHeight > kLargestSide) {
        pf::Log::warning("ScreenShot: a still of " + pf::TextNumbers::format(resWidth) + " x " +
                         pf::TextNumbers::format(resHeight) + " pixels cannot be taken");
        return false;
    }
    std::shared_ptr<pf::RenderTarget> target = pf::RenderTarget::create(resWidth, resHeight);
    if (!target) return false;
    // Holds the former target alive while the camera points elsewhere; it may be null.
    std::shared_ptr<pf::RenderTarget> screen = camera->targetTexture();
    camera->setTargetTexture(target);
    const bool drawn = camera->render();
    // Comes before the test of drawn, so that a failed draw also leaves the camera on its former
    // target.
    camera->setTargetTexture(std::move(screen));
    if (!drawn) return false;
    const std::optional<std::vector<std::uint8_t>> png =
        pf::ImageCodec::encodePng(opaque(target->pixels()), target->width(), target->height());
    if (!png) return false;
    try {
        // lexically_normal folds "data/../screenshots" into "screenshots" by text alone, so the
        // path no longer runs through the data folder. freeName may run before the folder exists,
        // since a missing folder just means the name is free.
        const fs::path name = freeName(fs::path(ScreenShotName(resWidth, resHeight)).lexically_normal());
        std::error_code error;
        fs::create_directories(name.parent_path(), error);
        FileUtils::WriteAllBytes("", "", name.string(), *png);
        if (Context::debugFlag) pf::Log::debug("Took screenshot to: " + name.string());
        return true;
    } catch (const std::exception& failure) {
        pf::Log::warning(std::string("ScreenShot: ") + failure.what());
        return false;
    }
}

void ScreenShot::onEndOfFrame() {
    const pf::Input* input = engine().module<pf::Input>();
    if (input != nullptr && input->getKeyDown(pf::KeyCode::L)) takeHiResShot = true;
    if (!takeHiResShot) return;
    takeHiResShot = false;
    capture();
}

}  // namespace rcsim
