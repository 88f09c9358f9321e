#pragma once
// An engine with a RenderWorld and a Resources module rooted at "root" in a
// fresh temporary folder, the platform's component types registered; write()
// puts resource files below that root.

#include "platform/io/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace rcsim::test {

/// PNG bytes of a width × height image of one colour.
inline std::string pngBytes(int width, int height, pf::Rgba8 colour) {
    const std::vector<pf::Rgba8> pixels(static_cast<std::size_t>(width * height), colour);
    const auto bytes = pf::ImageCodec::encodePng(pixels, width, height);
    if (!bytes) throw std::runtime_error("cannot encode a test PNG");
    return std::string(bytes->begin(), bytes->end());
}

/// A triangle and a quad in two material groups.
inline constexpr std::string_view kTwoGroupObj =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
    "usemtl red\nf 1 2 3\n"
    "usemtl blue\nf 1 2 4 3\n";

class ResourcesFixture : public ::testing::Test {
protected:
    ResourcesFixture() {
        engine.addModule<pf::RenderWorld>();
        resources = &engine.addModule<pf::Resources>(root());
        pf::registerPlatformComponents(resources->components());
    }

    std::filesystem::path root() const { return dir / "root"; }
    void write(std::string_view relative, std::string_view content) const {
        dir.write("root/" + std::string(relative), content);
    }

    TempDir dir;  // outlives the engine
    pf::Engine engine;
    pf::Resources* resources = nullptr;
    pf::LogCapture log;
};

}  // namespace rcsim::test
